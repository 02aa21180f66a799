#include "shell/FView.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QSignalBlocker>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "pronto/Database.h"
#include "shell/InputSelection.h"
#include "shell/runs/AdiRun.h"
#include "shell/runs/ExportRun.h"
#include "shell/runs/LirEditor.h"
#include "shell/runs/ProntoRun.h"
#include "shell/runs/SlinkeRun.h"

namespace corvale {

namespace {

// Captions are shown as written: an "&" is a character, not a mnemonic.
QString Caption(const std::string& text) { return ToQt(text).replace("&", "&&"); }

std::string CrLfToLf(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out += text[i];
    return out;
}

std::string LfToCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

QStringList ToQtList(const std::vector<std::string>& list) {
    QStringList out;
    for (const auto& item : list) out << ToQt(item);
    return out;
}

// The mnemonic letter and tooltip of each button, by its name.
struct ButtonHelp {
    const char* name;
    char letter;
    const char* tip;
};
constexpr ButtonHelp kButtonHelp[] = {
    {"cmdImport", 'I', "Import device files of other formats into the library"},
    {"cmdStop", 'S', "Stop the run after the current code; what was written stays"},
    {"cmdOpenFolder", 'F', "Show the folder of what the last run wrote"},
    {"LoadDB", 'O', "Open a Pronto code database, or close the one open"},
    {"NewDB", 'N', "Make a new, empty code database"},
    {"xqtcmd", 'P', "Generate the codes and store them in the open database"},
    {"cmdCopyCodes", 'C', "Copy the stored codes of the chosen model"},
    {"DBmfgDEL", 'M', "Delete the chosen manufacturer and all its devices"},
    {"DBtypDEL", 'T', "Delete the chosen device type and all its devices"},
    {"DBdvcDel", 'L', "Delete the chosen model and all its codes"},
    {"quit", 'D', "End the program"},
    {"cmdSlinkXqt", 'P', "Generate the codes and write the Slink-e code file"},
    {"CmdSlinkDone", 'D', "End the program"},
    {"cmdADIxqt", 'P', "Generate the keys, asking for each"},
    {"cmdadiall", 'A', "Add this key and every following key"},
    {"cmdADInxtKey", 'K', "Go on to the next key without adding this one"},
    {"cmdAdiNew", 'N', "Start a new, empty key set"},
    {"cmdADIOpen", 'O', "Open an ADI key file"},
    {"cmdADIsave", 'S', "Save the key set"},
    {"CmdADIadd", 'd', "Add the key generated last to the set"},
    {"cmdadiDelete", 'e', "Delete the record on show"},
    {"cmdADIrpl", 'R', "Replace the record on show with the key generated last"},
    {"cmdADIprior", 'r', "Show the record before"},
    {"cmdADINext", 'x', "Show the record after"},
    {"cmdADIdone", 'D', "End the program"},
    {"cmdExportFile", 'A', "Choose the file to export to"},
    {"cmdExportXqt", 'P', "Generate the codes and write the export file"},
    {"CmdExportDone", 'D', "End the program"},
};

const ButtonHelp* HelpFor(const char* name) {
    for (const ButtonHelp& help : kButtonHelp)
        if (std::string_view(help.name) == name) return &help;
    return nullptr;
}

// The caption with its mnemonic marked at the first `letter` it holds.
QString WithMnemonic(const std::string& text, char letter) {
    QString caption = Caption(text);
    const qsizetype at = caption.indexOf(QChar(letter), 0, Qt::CaseInsensitive);
    if (letter && at >= 0) caption.insert(at, '&');
    return caption;
}

// A small drawing of a remote control sending, in place of an image file.
QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const double u = size / 16.0;
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(60, 70, 90));
        painter.drawRoundedRect(QRectF(1 * u, 5 * u, 7 * u, 10 * u), 1.5 * u, 1.5 * u);
        painter.setBrush(QColor(220, 40, 40));
        painter.drawEllipse(QPointF(4.5 * u, 7.5 * u), 1.3 * u, 1.3 * u);
        painter.setPen(QPen(QColor(220, 40, 40), 1.2 * u, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        for (int arc = 0; arc < 3; ++arc) {
            const double r = (3 + 2.5 * arc) * u;
            painter.drawArc(QRectF(4.5 * u - r, 5.5 * u - r, 2 * r, 2 * r), 10 * 16, 70 * 16);
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

QSettings UserSettings() { return QSettings("Corvale", "Corvale"); }

QVBoxLayout* Column() {
    auto* layout = new QVBoxLayout;
    layout->setSpacing(4);
    return layout;
}

}  // namespace

FView::FView(ProgramState& state, QtHost& host) : state_(state), host_(host) {
    setObjectName("F");
    state_.AskBeforeReplacing = true;
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setMenuBar(BuildMenuBar());
    body_ = new QWidget;
    auto* columns = new QHBoxLayout(body_);
    columns->setContentsMargins(6, 6, 6, 6);
    columns->setSpacing(6);
    columns->addWidget(BuildLeftColumn(), 1);
    columns->addWidget(BuildMiddleColumn(), 1);
    columns->addWidget(BuildRightColumn(), 1);
    // On a screen too small for the columns they scroll, rather than the
    // window reaching past the screen.
    auto* scroll = new QScrollArea;
    scroll->setObjectName("Body");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(body_);
    window->addWidget(scroll);
    setWindowIcon(ProgramIcon());
    MarkOutputOnly();
    LoadSettings();
    host_.AddRefresher([this] { Refresh(); });
    Refresh();
}

QMenuBar* FView::BuildMenuBar() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName("menuBar");
    QMenu* file = bar->addMenu("&File");
    file->setObjectName("menuFile");
    QAction* newDb = file->addAction("&New Database...", this, [this] { Call(NewDB_Click); });
    newDb->setObjectName("actionNewDatabase");
    QAction* openDb = file->addAction("&Open Database...", this, [this] {
        if (!state_.DatabaseOpen) Call(LoadDB_Click);
    });
    openDb->setObjectName("actionOpenDatabase");
    recentMenu_ = file->addMenu("&Recent Databases");
    recentMenu_->setObjectName("menuRecent");
    file->addSeparator();
    QAction* quitAction = file->addAction("&Quit", this, [this] { close(); });
    quitAction->setObjectName("actionQuit");
    quitAction->setShortcut(QKeySequence::Quit);
    QMenu* help = bar->addMenu("&Help");
    help->setObjectName("menuHelp");
    QAction* about = help->addAction("&About Corvale", this, [this] {
        static_cast<Host&>(host_).MsgBox(VersionCaption() + "\r\n\r\nBuilt with Qt " + qVersion() + " and " +
                                         DatabaseLibraryVersion());
    });
    about->setObjectName("actionAbout");
    // Both database actions need the Pronto frame's buttons free, as during no run.
    refreshers_.push_back([this, newDb, openDb] {
        const F& f = state_.F;
        newDb->setEnabled(f.NewDB.Enabled && !state_.DatabaseOpen);
        openDb->setEnabled(f.LoadDB.Enabled && !state_.DatabaseOpen);
        recentMenu_->setEnabled(f.LoadDB.Enabled);
        FillRecentMenu();
    });
    return bar;
}

void FView::FillRecentMenu() {
    QStringList wanted;
    for (const auto& path : state_.RecentDatabases) wanted << FromPath(path);
    QStringList shown;
    for (QAction* action : recentMenu_->actions()) shown << action->data().toString();
    if (shown == wanted) return;
    recentMenu_->clear();
    for (int i = 0; i < wanted.size(); ++i) {
        const std::string path = state_.RecentDatabases[static_cast<size_t>(i)];
        QAction* action = recentMenu_->addAction(QString("&%1 %2").arg(i + 1).arg(wanted[i]).replace("&&", "&"));
        action->setData(wanted[i]);
        connect(action, &QAction::triggered, this, [this, path] {
            OpenRecentDatabase(state_, host_, path);
            host_.RefreshViews();
        });
    }
}

void FView::MarkOutputOnly() {
    for (const char* name : {"status", "dbname", "AdiNewKey", "ADIdescr", "ADIFileName", "ADIFileDevice", "AdiFileKey"})
        if (auto* edit = findChild<QLineEdit*>(name)) {
            edit->setReadOnly(true);
            // Still selectable with the pointer, to copy from.
            edit->setFocusPolicy(Qt::ClickFocus);
        }
}

void FView::LoadSettings() {
    QSettings settings = UserSettings();
    savedGeometry_ = settings.value("MainWindow/Geometry").toByteArray();
    for (const QString& path : settings.value("Databases/Recent").toStringList())
        state_.RecentDatabases.push_back(LocalPath(path));
    state_.DatabaseFolderUsed = LocalPath(settings.value("Folders/Database").toString());
    state_.ImportFolder = LocalPath(settings.value("Folders/Import").toString());
}

void FView::SaveSettings() {
    QSettings settings = UserSettings();
    settings.setValue("MainWindow/Geometry", saveGeometry());
    QStringList recent;
    for (const auto& path : state_.RecentDatabases) recent << FromPath(path);
    settings.setValue("Databases/Recent", recent);
    settings.setValue("Folders/Database", FromPath(state_.DatabaseFolderUsed));
    settings.setValue("Folders/Import", FromPath(state_.ImportFolder));
    settings.sync();
}

QWidget* FView::BuildLeftColumn() {
    F& f = state_.F;
    auto* column = new QWidget;
    auto* layout = Column();
    layout->setContentsMargins(0, 0, 0, 0);
    column->setLayout(layout);

    auto* generate = Column();
    auto* output = MakeList(f.Output, "Output", nullptr, "Generate For", Output_Click);
    output->setMaximumHeight(95);
    generate->addWidget(output);
    layout->addWidget(MakeFrame(f.Frame1, "Frame1", generate));

    auto* input = Column();
    input->addWidget(MakeCheck(f.Autogen, "Autogen", Autogen_Click));
    input->addWidget(MakeCheck(f.Check1, "Check1", Check1_Click));
    QLabel* selectDevice = MakeLabel(f.Label5, "Label5");
    input->addWidget(selectDevice);
    auto* filter =
        static_cast<QLineEdit*>(MakeText(f.txtFilter, "txtFilter", nullptr, "Filter devices", txtFilter_Change));
    filter->setPlaceholderText("Filter");
    filter->setClearButtonEnabled(true);
    input->addWidget(filter);
    QWidget* lex = MakeList(f.Lex, "Lex", selectDevice, nullptr, Lex_Click);
    input->addWidget(lex);
    // Files dropped on the device list are imported as Import... does.
    auto* viewport = static_cast<QListWidget*>(lex)->viewport();
    lex->setAcceptDrops(true);
    viewport->setAcceptDrops(true);
    viewport->installEventFilter(this);
    dropTarget_ = viewport;
    input->addWidget(MakeButton(f.cmdImport, "cmdImport", cmdImport_Click));
    layout->addWidget(MakeFrame(f.Input, "Input", input), 1);

    auto* formatSelect = Column();
    formatSelect->addWidget(MakeCombo(f.format, "format", nullptr, "Format Select"));
    layout->addWidget(MakeFrame(f.Frame4, "Frame4", formatSelect));

    auto* status = Column();
    status->addWidget(MakeText(f.status, "status", nullptr, "Status"));
    auto* progress = new QHBoxLayout;
    QLabel* count = MakeLabel(f.RunCount, "RunCount");
    count->setMinimumWidth(count->fontMetrics().horizontalAdvance("00000 of 00000"));
    progress->addWidget(count);
    progress->addWidget(MakeProgress(f.RunProgress, "RunProgress", "Run progress"), 1);
    status->addLayout(progress);
    auto* actions = new QHBoxLayout;
    actions->addWidget(MakeButton(f.cmdStop, "cmdStop", cmdStop_Click));
    actions->addWidget(MakeButton(f.cmdOpenFolder, "cmdOpenFolder", cmdOpenFolder_Click));
    status->addLayout(actions);
    layout->addWidget(MakeFrame(f.Frame5, "Frame5", status));
    return column;
}

QWidget* FView::BuildMiddleColumn() {
    F& f = state_.F;
    auto* column = new QWidget;
    auto* layout = Column();
    layout->setContentsMargins(0, 0, 0, 0);
    column->setLayout(layout);

    auto* device = Column();
    struct Row {
        TextBox& box;
        const char* name;
        const char* caption;
    };
    for (const Row& row : {Row{f.MFG, "MFG", "Manufacturer"}, Row{f.Model, "Model", "Device Model"},
                           Row{f.Device, "Device", "Device Type"}}) {
        QLabel* label = MakeCaption(row.caption, (std::string("lbl") + row.name).c_str());
        device->addWidget(label);
        device->addWidget(MakeText(row.box, row.name, label));
    }
    QLabel* certified = MakeCaption("Certified", "lbltxtcertify");
    device->addWidget(certified);
    device->addWidget(MakeMultiText(f.txtcertify, "txtcertify", certified), 1);
    layout->addWidget(MakeFrame(f.DVC, "DVC", device), 1);

    auto* autogen = new QFormLayout;
    autogen->addRow(MakeOption(f.RPT, "RPT"));
    autogen->addRow(MakeOption(f.Ot, "Ot"));
    struct Field {
        TextBox& box;
        const char* name;
        const char* caption;
    };
    for (const Field& field : {Field{f.DC, "DC", "Device Code"}, Field{f.FFC, "FFC", "First Function Code"},
                               Field{f.LFC, "LFC", "Last Function Code"}}) {
        QLabel* label = MakeCaption(field.caption, (std::string("lbl") + field.name).c_str());
        autogen->addRow(label, MakeText(field.box, field.name, label));
    }
    layout->addWidget(MakeFrame(f.Frame2, "Frame2", autogen));
    layout->addStretch();
    return column;
}

QWidget* FView::BuildRightColumn() {
    // The three target frames share one place; the target shows one of them.
    auto* column = new QWidget;
    auto* stack = new QGridLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    F& f = state_.F;
    targets_ = {{BuildProntoFrame(), &f.DBI},
                {BuildSlinkFrame(), &f.Slnk},
                {BuildAdiFrame(), &f.ADI},
                {BuildExportFrame(), &f.Exp}};
    for (const auto& [frame, model] : targets_) {
        // The hidden frames keep their room: the window and the other
        // columns stay put when the target changes.
        QSizePolicy policy = frame->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        frame->setSizePolicy(policy);
        stack->addWidget(frame, 0, 0);
    }
    return column;
}

QWidget* FView::BuildProntoFrame() {
    F& f = state_.F;
    auto* layout = Column();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(MakeButton(f.LoadDB, "LoadDB", LoadDB_Click));
    buttons->addWidget(MakeButton(f.NewDB, "NewDB", NewDB_Click));
    layout->addLayout(buttons);
    layout->addWidget(MakeButton(f.xqtcmd, "xqtcmd", xqtcmd_Click));
    struct Row {
        ComboBox& box;
        const char* name;
        const char* caption;
        Handler click;
    };
    for (const Row& row : {Row{f.DvcMfglist, "DvcMfglist", "Manufacturers", nullptr},
                           Row{f.DvcTypeList, "DvcTypeList", "Device Types", nullptr},
                           Row{f.DvcModelList, "DvcModelList", "Device Models", DvcModelList_Click}}) {
        QLabel* label = MakeCaption(row.caption, (std::string("lbl") + row.name).c_str());
        layout->addWidget(label);
        layout->addWidget(MakeCombo(row.box, row.name, label, nullptr, row.click));
    }
    auto* codesRow = new QHBoxLayout;
    QLabel* codesLabel = MakeCaption("Stored Codes", "lblDBCodes");
    codesRow->addWidget(codesLabel, 1);
    codesRow->addWidget(MakeButton(f.cmdCopyCodes, "cmdCopyCodes", cmdCopyCodes_Click));
    layout->addLayout(codesRow);
    layout->addWidget(MakeTable(f.DBCodes, "DBCodes", codesLabel), 1);
    layout->addWidget(MakeButton(f.DBmfgDEL, "DBmfgDEL", DBmfgDEL_Click));
    layout->addWidget(MakeButton(f.DBtypDEL, "DBtypDEL", DBtypDEL_Click));
    layout->addWidget(MakeButton(f.DBdvcDel, "DBdvcDel", DBdvcDel_Click));
    QLabel* name = MakeLabel(f.dbnlbl, "dbnlbl");
    layout->addWidget(name);
    layout->addWidget(MakeText(f.dbname, "dbname", name));
    layout->addWidget(MakeButton(f.quit, "quit", quit_Click));
    return MakeFrame(f.DBI, "DBI", layout);
}

QWidget* FView::BuildSlinkFrame() {
    F& f = state_.F;
    auto* form = new QFormLayout;
    form->setVerticalSpacing(3);
    struct Row {
        TextBox& box;
        const char* name;
        const char* caption;
    };
    for (const Row& row :
         {Row{f.txtdescr, "txtdescr", "Description"}, Row{f.txtcarrier, "txtcarrier", "Carrier"},
          Row{f.TxtZero, "TxtZero", "Zero"}, Row{f.TxtOne, "TxtOne", "One"}, Row{f.TxtStart, "TxtStart", "Start"},
          Row{f.TxtRpt, "TxtRpt", "Repeat"}, Row{f.txtStop, "txtStop", "Stop"},
          Row{f.slinkkeyname, "slinkkeyname", "Key Name"}, Row{f.SlinkEntryCount, "SlinkEntryCount", "Entry Count"}}) {
        QLabel* label = MakeCaption(row.caption, (std::string("lbl") + row.name).c_str());
        form->addRow(label, MakeText(row.box, row.name, label));
    }
    auto* options = new QHBoxLayout;
    options->addWidget(MakeOption(f.Opttxonly, "Opttxonly"));
    options->addWidget(MakeOption(f.OptTxRx, "OptTxRx"));
    form->addRow(options);
    form->addRow(MakeButton(f.cmdSlinkXqt, "cmdSlinkXqt", cmdSlinkXqt_Click));
    form->addRow(MakeButton(f.CmdSlinkDone, "CmdSlinkDone", CmdSlinkDone_Click));
    return MakeFrame(f.Slnk, "Slnk", form);
}

QWidget* FView::BuildAdiFrame() {
    F& f = state_.F;
    auto* layout = Column();
    layout->addWidget(MakeButton(f.cmdADIxqt, "cmdADIxqt", cmdADIxqt_Click));
    auto* answers = new QHBoxLayout;
    answers->addWidget(MakeButton(f.cmdadiall, "cmdadiall", cmdadiall_Click));
    answers->addWidget(MakeButton(f.cmdADInxtKey, "cmdADInxtKey", cmdADInxtKey_Click));
    layout->addLayout(answers);
    auto* key = new QFormLayout;
    QLabel* keyLabel = MakeCaption("Key", "lblAdiNewKey");
    key->addRow(keyLabel, MakeText(f.AdiNewKey, "AdiNewKey", keyLabel));
    QLabel* deviceLabel = MakeCaption("Device", "lblADIdescr");
    key->addRow(deviceLabel, MakeText(f.ADIdescr, "ADIdescr", deviceLabel));
    layout->addLayout(key);
    auto* options = new QHBoxLayout;
    options->addWidget(MakeOption(f.ADIoptRX, "ADIoptRX"));
    options->addWidget(MakeOption(f.ADIoptTX, "ADIoptTX"));
    layout->addLayout(options);

    auto* file = Column();
    auto* grid = new QGridLayout;
    grid->setSpacing(3);
    Button* buttons[] = {&f.cmdAdiNew, &f.cmdADIOpen,  &f.cmdADIsave, &f.CmdADIadd, &f.cmdadiDelete,
                         &f.cmdADIrpl, &f.cmdADIprior, &f.cmdADINext, &f.cmdADIdone};
    const char* names[] = {"cmdAdiNew", "cmdADIOpen",  "cmdADIsave", "CmdADIadd", "cmdadiDelete",
                           "cmdADIrpl", "cmdADIprior", "cmdADINext", "cmdADIdone"};
    const Handler clicks[] = {cmdAdiNew_Click, cmdADIOpen_Click,  cmdADIsave_Click, CmdADIadd_Click, cmdadiDelete_Click,
                              cmdADIrpl_Click, cmdADIprior_Click, cmdADINext_Click, cmdADIdone_Click};
    for (int i = 0; i < 9; ++i) grid->addWidget(MakeButton(*buttons[i], names[i], clicks[i]), i / 3, i % 3);
    file->addLayout(grid);
    auto* fields = new QFormLayout;
    QLabel* fileLabel = MakeCaption("File", "lblADIFileName");
    fields->addRow(fileLabel, MakeText(f.ADIFileName, "ADIFileName", fileLabel));
    auto* record = new QHBoxLayout;
    QLabel* recordLabel = MakeCaption("Record", "lblADIRecnmb");
    auto* number = static_cast<QLineEdit*>(MakeText(f.ADIRecnmb, "ADIRecnmb", recordLabel));
    connect(number, &QLineEdit::returnPressed, this, [this] { Call(ADIRecnmb_Enter); });
    record->addWidget(number);
    record->addWidget(MakeCaption("Of", "lblOf"));
    record->addWidget(MakeLabel(f.adiFsize, "adiFsize"));
    fields->addRow(recordLabel, record);
    QLabel* fileDevice = MakeCaption("Device", "lblADIFileDevice");
    fields->addRow(fileDevice, MakeText(f.ADIFileDevice, "ADIFileDevice", fileDevice));
    QLabel* fileKey = MakeCaption("Key", "lblAdiFileKey");
    fields->addRow(fileKey, MakeText(f.AdiFileKey, "AdiFileKey", fileKey));
    file->addLayout(fields);
    layout->addWidget(MakeFrame(f.Frame3, "Frame3", file));
    layout->addStretch();
    return MakeFrame(f.ADI, "ADI", layout);
}

QWidget* FView::BuildExportFrame() {
    F& f = state_.F;
    auto* layout = Column();
    QLabel* formatLabel = MakeCaption("Format", "lblExportFormat");
    layout->addWidget(formatLabel);
    layout->addWidget(MakeList(f.ExportFormat, "ExportFormat", formatLabel, nullptr));
    QLabel* fileLabel = MakeCaption("File", "lblExportFile");
    layout->addWidget(fileLabel);
    auto* file = new QHBoxLayout;
    file->addWidget(MakeText(f.ExportFile, "ExportFile", fileLabel));
    file->addWidget(MakeButton(f.cmdExportFile, "cmdExportFile", cmdExportFile_Click));
    layout->addLayout(file);
    layout->addWidget(MakeButton(f.cmdExportXqt, "cmdExportXqt", cmdExportXqt_Click));
    layout->addStretch();
    layout->addWidget(MakeButton(f.CmdExportDone, "CmdExportDone", CmdExportDone_Click));
    return MakeFrame(f.Exp, "Exp", layout);
}

void FView::Track(Control& model, QWidget* widget) {
    refreshers_.push_back([&model, widget] {
        if (widget->isEnabled() != model.Enabled) widget->setEnabled(model.Enabled);
        // A widget is shown or hidden explicitly: it is visible on screen
        // only while its frame and the window are shown too.
        if (widget->isHidden() == model.Visible) widget->setVisible(model.Visible);
    });
}

QWidget* FView::MakeFrame(Frame& model, const char* name, QLayout* layout) {
    auto* box = new QGroupBox;
    box->setObjectName(name);
    box->setLayout(layout);
    box->setAccessibleName(ToQt(model.Caption));
    refreshers_.push_back([&model, box] {
        if (box->title() != Caption(model.Caption)) box->setTitle(Caption(model.Caption));
    });
    Track(model, box);
    return box;
}

QWidget* FView::MakeButton(Button& model, const char* name, Handler click) {
    auto* button = new QPushButton;
    button->setObjectName(name);
    const ButtonHelp* help = HelpFor(name);
    if (help) button->setToolTip(help->tip);
    const char letter = help ? help->letter : 0;
    refreshers_.push_back([&model, button, letter] {
        const QString text = WithMnemonic(model.Caption, letter);
        if (button->text() != text) button->setText(text);
        button->setAccessibleName(ToQt(model.Caption));
    });
    Track(model, button);
    connect(button, &QPushButton::clicked, this, [this, click] { Call(click); });
    return button;
}

QWidget* FView::MakeCheck(CheckBox& model, const char* name, Handler click) {
    auto* box = new QCheckBox;
    box->setObjectName(name);
    refreshers_.push_back([&model, box] {
        QSignalBlocker block(box);
        if (box->text() != Caption(model.Caption)) box->setText(Caption(model.Caption));
        box->setAccessibleName(ToQt(model.Caption));
        box->setChecked(model.Value);
    });
    Track(model, box);
    connect(box, &QCheckBox::clicked, this, [this, &model, click](bool checked) {
        model.Value = checked;
        Call(click);
    });
    return box;
}

QWidget* FView::MakeOption(OptionButton& model, const char* name) {
    auto* option = new QRadioButton;
    option->setObjectName(name);
    refreshers_.push_back([&model, option] {
        QSignalBlocker block(option);
        if (option->text() != Caption(model.Caption)) option->setText(Caption(model.Caption));
        option->setAccessibleName(ToQt(model.Caption));
        // Checking one button of a group clears the others.
        if (model.Value && !option->isChecked()) option->setChecked(true);
    });
    Track(model, option);
    connect(option, &QRadioButton::toggled, this, [&model](bool checked) { model.Value = checked; });
    return option;
}

QWidget* FView::MakeTable(Table& model, const char* name, QLabel* buddy) {
    auto* table = new QTableWidget(0, static_cast<int>(model.Columns.size()));
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(ToQtList(model.Columns));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setWordWrap(false);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->setMinimumHeight(table->horizontalHeader()->sizeHint().height() * 4);
    auto shown = std::make_shared<std::vector<std::vector<std::string>>>();
    refreshers_.push_back([&model, table, shown] {
        if (*shown == model.Rows) return;
        table->setRowCount(static_cast<int>(model.Rows.size()));
        for (int r = 0; r < table->rowCount(); ++r)
            for (int c = 0; c < table->columnCount(); ++c) {
                const auto& row = model.Rows[static_cast<size_t>(r)];
                table->setItem(r, c, new QTableWidgetItem(c < static_cast<int>(row.size()) ? ToQt(row[c]) : QString()));
            }
        table->resizeColumnsToContents();
        *shown = model.Rows;
    });
    Track(model, table);
    Speak(table, buddy, nullptr);
    return table;
}

QWidget* FView::MakeProgress(ProgressBar& model, const char* name, const char* spoken) {
    auto* bar = new QProgressBar;
    bar->setObjectName(name);
    bar->setAccessibleName(spoken);
    bar->setTextVisible(false);
    refreshers_.push_back([&model, bar] {
        // A run of no codes shows an empty bar, not a busy one.
        const int maximum = std::max(1, model.Maximum);
        if (bar->maximum() != maximum) bar->setMaximum(maximum);
        if (bar->value() != model.Value) bar->setValue(std::min(model.Value, maximum));
    });
    Track(model, bar);
    return bar;
}

QLabel* FView::MakeLabel(Label& model, const char* name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    refreshers_.push_back([&model, label] {
        if (label->text() != ToQt(model.Caption)) label->setText(ToQt(model.Caption));
    });
    label->setTextFormat(Qt::PlainText);
    Track(model, label);
    return label;
}

QLabel* FView::MakeCaption(const char* caption, const char* name) {
    auto* label = new QLabel(caption);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void FView::Speak(QWidget* widget, QLabel* buddy, const char* spoken) {
    if (buddy) {
        buddy->setBuddy(widget);
        refreshers_.push_back([widget, buddy] { widget->setAccessibleName(buddy->text()); });
    } else if (spoken) {
        widget->setAccessibleName(spoken);
    }
}

QWidget* FView::MakeText(TextBox& model, const char* name, QLabel* buddy, const char* spoken, Handler change) {
    auto* edit = new QLineEdit;
    edit->setObjectName(name);
    refreshers_.push_back([&model, edit] {
        QString text = ToQt(model.Text);
        if (edit->text() != text) edit->setText(text);
    });
    Track(model, edit);
    Speak(edit, buddy, spoken);
    connect(edit, &QLineEdit::textEdited, this, [this, &model, change](const QString& text) {
        model.Text = FromQt(text);
        if (change) Call(change);
    });
    return edit;
}

QWidget* FView::MakeMultiText(TextBox& model, const char* name, QLabel* buddy) {
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(name);
    edit->setTabChangesFocus(true);
    refreshers_.push_back([&model, edit] {
        QString text = ToQt(CrLfToLf(model.Text));
        if (edit->toPlainText() != text) {
            QSignalBlocker block(edit);
            edit->setPlainText(text);
        }
    });
    Track(model, edit);
    Speak(edit, buddy, nullptr);
    connect(edit, &QPlainTextEdit::textChanged, this,
            [&model, edit] { model.Text = LfToCrLf(FromQt(edit->toPlainText())); });
    return edit;
}

QWidget* FView::MakeList(ListBox& model, const char* name, QLabel* buddy, const char* spoken, Handler click) {
    auto* list = new QListWidget;
    // Rows of one height: a list of thousands lays out at once.
    list->setUniformItemSizes(true);
    list->setObjectName(name);
    // The entries are rebuilt only when the model's list changed: a run
    // refreshes the window at every key, and a library may list thousands.
    auto shown = std::make_shared<std::vector<std::string>>();
    refreshers_.push_back([&model, list, shown] {
        QSignalBlocker block(list);
        if (*shown != model.List) {
            list->clear();
            list->addItems(ToQtList(model.List));
            *shown = model.List;
        }
        int index = model.ListIndex < list->count() ? model.ListIndex : -1;
        if (list->currentRow() != index) list->setCurrentRow(index);
        if (index < 0) list->clearSelection();
    });
    Track(model, list);
    Speak(list, buddy, spoken);
    connect(list, &QListWidget::currentRowChanged, this, [this, &model, click](int row) {
        model.ListIndex = row;
        Call(click);
    });
    return list;
}

QWidget* FView::MakeCombo(ComboBox& model, const char* name, QLabel* buddy, const char* spoken, Handler click) {
    auto* combo = new QComboBox;
    combo->setObjectName(name);
    combo->setEditable(model.Editable);
    combo->setInsertPolicy(QComboBox::NoInsert);
    auto shown = std::make_shared<std::vector<std::string>>();
    refreshers_.push_back([&model, combo, shown] {
        QSignalBlocker block(combo);
        if (*shown != model.List) {
            combo->clear();
            combo->addItems(ToQtList(model.List));
            *shown = model.List;
        }
        int index = model.ListIndex < combo->count() ? model.ListIndex : -1;
        if (combo->currentIndex() != index) combo->setCurrentIndex(index);
        if (model.Editable && combo->currentText() != ToQt(model.Text)) combo->setEditText(ToQt(model.Text));
    });
    Track(model, combo);
    Speak(combo, buddy, spoken);
    connect(combo, &QComboBox::activated, this, [this, &model, click](int index) {
        model.Select(index);
        Call(click);
    });
    if (model.Editable)
        connect(combo, &QComboBox::editTextChanged, this, [&model](const QString& text) { model.Text = FromQt(text); });
    return combo;
}

void FView::Call(Handler handler) {
    if (handler) handler(state_, host_);
    host_.RefreshViews();
}

void FView::Refresh() {
    if (windowTitle() != ToQt(state_.F.Caption)) setWindowTitle(ToQt(state_.F.Caption));
    bool targetChanges = false;
    for (const auto& [frame, model] : targets_) targetChanges |= frame->isHidden() == model->Visible;
    for (auto& refresh : refreshers_) refresh();
    if (targetChanges) Remeasure();
    if (state_.F.Visible && !isVisible() && !closing_) {
        if (!placed_) {
            if (savedGeometry_.size() && restoreGeometry(savedGeometry_))
                KeepOnScreen();
            else
                ApplyGeometry();
        }
        placed_ = true;
        show();
    }
    if (!state_.F.Visible && isVisible()) {
        SaveSettings();
        hide();
    }
}

QRect FitWindow(QSize wanted, QSize frame, const QRect& available) {
    // A large screen gets a larger window: half its width, most of its height.
    wanted = wanted.expandedTo(QSize(available.width() / 2, available.height() * 4 / 5));
    const QSize size = wanted.boundedTo((available.size() - frame).expandedTo(QSize(1, 1)));
    QRect outer(QPoint(), size + frame);
    outer.moveCenter(available.center());
    return QRect(outer.topLeft(), size);
}

void FView::Remeasure() {
    // Layouts under a hidden frame keep the sizes from before its contents
    // changed, and a layout those of its hidden frames: all are measured
    // afresh, the inner frames first, as the outer hold them.
    body_->ensurePolished();
    for (QLayout* each : body_->findChildren<QLayout*>()) each->invalidate();
    const QList<QWidget*> widgets = body_->findChildren<QWidget*>();
    for (auto widget = widgets.rbegin(); widget != widgets.rend(); ++widget)
        if ((*widget)->layout()) (*widget)->updateGeometry();
}

void FView::KeepOnScreen() {
    // A place kept from a larger screen is brought onto this one.
    Remeasure();
    const QScreen* screen = this->screen();
    if (!screen) return;
    create();
    const QRect available = screen->availableGeometry();
    const QSize frame = frameGeometry().size() - size();
    resize(size().boundedTo((available.size() - frame).expandedTo(QSize(1, 1))));
    const QSize outer = size() + frame;
    move(std::clamp(x(), available.left(), std::max(available.left(), available.right() + 1 - outer.width())),
         std::clamp(y(), available.top(), std::max(available.top(), available.bottom() + 1 - outer.height())));
}

void FView::ApplyGeometry() {
    Remeasure();
    const F& f = state_.F;
    const double tpp = TwipsPerPixel();
    QSize wanted(static_cast<int>(f.Width / tpp), static_cast<int>(f.Height / tpp));
    // The columns' least width beside a scroll bar, their wished height, and
    // the menu bar above them.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    wanted = wanted.expandedTo(QSize(body_->minimumSizeHint().width() + bar,
                                     body_->sizeHint().height() + layout()->menuBar()->sizeHint().height()));
    QScreen* screen = this->screen();
    if (!screen) {
        resize(wanted);
        move(static_cast<int>(f.Left / tpp), static_cast<int>(f.Top / tpp));
        return;
    }
    // The frame is known once the window exists on the platform.
    create();
    const QRect place = FitWindow(wanted, frameGeometry().size() - size(), screen->availableGeometry());
    resize(place.size());
    move(place.topLeft());
}

bool FView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != dropTarget_) return QWidget::eventFilter(watched, event);
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    auto* drop = static_cast<QDropEvent*>(event);
    std::vector<std::string> files;
    for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(LocalPath(url.toLocalFile()));
    if (files.empty() || !state_.F.cmdImport.Enabled) {
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    // The import asks nothing, but tells its result in a box: that waits
    // until the drag has ended.
    if (type == QEvent::Drop)
        QTimer::singleShot(0, this, [this, files] {
            Guarded(host_, [&] { ImportIntoLibrary(state_, host_, files); });
            host_.RefreshViews();
        });
    return true;
}

void FView::closeEvent(QCloseEvent* event) {
    closing_ = true;
    if (!state_.Ended && !F_QueryUnload(state_, host_)) {
        closing_ = false;
        event->ignore();
        host_.RefreshViews();
        return;
    }
    SaveSettings();
    event->accept();
}

}  // namespace corvale
