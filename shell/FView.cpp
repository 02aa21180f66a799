#include "shell/FView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QFileSystemWatcher>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "pronto/Database.h"
#include "shell/InputSelection.h"
#include "shell/runs/ProntoRun.h"
#include "shell/views/OutputFrames.h"

namespace corvale {

namespace {

// A small drawing of a remote control sending, in place of an image file.
QIcon ProgramIcon() {
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // Everything is drawn on a grid of 16 units, so one set of coordinates serves all three
        // sizes. At 64 pixels u is 4 and the body of the remote measures 28 by 40 pixels.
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
            // Qt counts arc angles in sixteenths of a degree, from three o'clock and
            // counterclockwise. Each arc therefore starts at 10 degrees and spans 70, towards the
            // upper right, with radii of 3, 5.5 and 8 units around one centre.
            painter.drawArc(QRectF(4.5 * u - r, 5.5 * u - r, 2 * r, 2 * r), 10 * 16, 70 * 16);
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

// QSettings cannot be copied; returning it works because the object is built directly in the
// caller's variable. Loading and saving both come through here, so they use the same store.
QSettings UserSettings() { return QSettings("Corvale", "Corvale"); }

// Rows as wide as the list, so that a long name is cut in its middle, where
// two devices of one file share their beginning, and the list needs no
// scroll bar across.
class ListWideRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {1, QStyledItemDelegate::sizeHint(option, index).height()};
    }
};

}  // namespace

FView::FView(ProgramState& state, QtHost& host) : state_(state), host_(host), binding_(*this, state, host) {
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
    middle_ = BuildMiddleColumn();
    columns->addWidget(middle_, 1);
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

void FView::WatchLibrary() {
    if (libraryWatch_ || state_.DeviceLibraryPath.empty()) return;
    // A device or protocol file added, removed or changed in the library is
    // listed soon after; a burst of changes (an import) is read once, and
    // none while a run goes on or a box waits inside a handler.
    libraryWatch_ = new QFileSystemWatcher(this);
    libraryWatch_->addPath(FromPath(state_.DeviceLibraryPath));
    auto* settle = new QTimer(this);
    settle->setSingleShot(true);
    settle->setInterval(200);
    connect(libraryWatch_, &QFileSystemWatcher::directoryChanged, settle, [settle] { settle->start(); });
    connect(settle, &QTimer::timeout, this, [this, settle] {
        if (!state_.F.cmdImport.Enabled || QApplication::activeModalWidget())
            settle->start();
        else
            binding_.Call(LibraryFolder_Change);
    });
}

QMenuBar* FView::BuildMenuBar() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName("menuBar");
    QMenu* file = bar->addMenu("&File");
    file->setObjectName("menuFile");
    QAction* newDb = file->addAction("&New Database...", this, [this] { binding_.Call(NewDB_Click); });
    newDb->setObjectName("actionNewDatabase");
    newDb->setShortcut(QKeySequence::New);
    QAction* openDb = file->addAction("&Open Database...", this, [this] {
        if (!state_.DatabaseOpen) binding_.Call(LoadDB_Click);
    });
    openDb->setObjectName("actionOpenDatabase");
    openDb->setShortcut(QKeySequence::Open);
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
    about->setShortcut(QKeySequence::HelpContents);
    // Both database actions need the Pronto frame's buttons free, as during no run.
    binding_.OnRefresh([this, newDb, openDb] {
        const F& f = state_.F;
        newDb->setEnabled(f.NewDB.Enabled && !state_.DatabaseOpen);
        openDb->setEnabled(f.LoadDB.Enabled && !state_.DatabaseOpen);
        // An empty submenu would open on nothing.
        recentMenu_->setEnabled(f.LoadDB.Enabled && !state_.RecentDatabases.empty());
        FillRecentMenu();
    });
    return bar;
}

// Runs at every refresh, so it first compares the paths kept in the actions' data with the list
// wanted and returns when they agree. The order counts too: a database that moves to the front of
// the list causes a rebuild.
void FView::FillRecentMenu() {
    QStringList wanted;
    for (const auto& path : state_.RecentDatabases) wanted << FromPath(path);
    QStringList shown;
    for (QAction* action : recentMenu_->actions()) shown << action->data().toString();
    if (shown == wanted) return;
    recentMenu_->clear();
    for (int i = 0; i < wanted.size(); ++i) {
        // The path is copied into the action, not looked up by index later, because the recent
        // list may have changed by the time the action is chosen.
        const std::string path = state_.RecentDatabases[static_cast<size_t>(i)];
        QAction* action = recentMenu_->addAction(QString("&%1 %2").arg(i + 1).arg(wanted[i]).replace("&&", "&"));
        action->setData(wanted[i]);
        connect(action, &QAction::triggered, this, [this, path] {
            // OpenRecentDatabase takes a path and so does not fit Handler; the refresh that Call
            // would have made is made here.
            OpenRecentDatabase(state_, host_, path);
            host_.RefreshViews();
        });
    }
}

void FView::MarkOutputOnly() {
    for (const char* name : {"dbname", "AdiNewKey", "ADIdescr", "ADIFileName", "ADIFileDevice", "AdiFileKey"})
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
    state_.ImportNamesGiven.Manufacturer = FromQt(settings.value("Import/Manufacturer").toString());
    state_.ImportNamesGiven.Type = FromQt(settings.value("Import/Type").toString());
}

void FView::SaveSettings() {
    QSettings settings = UserSettings();
    settings.setValue("MainWindow/Geometry", saveGeometry());
    QStringList recent;
    for (const auto& path : state_.RecentDatabases) recent << FromPath(path);
    settings.setValue("Databases/Recent", recent);
    settings.setValue("Folders/Database", FromPath(state_.DatabaseFolderUsed));
    settings.setValue("Folders/Import", FromPath(state_.ImportFolder));
    settings.setValue("Import/Manufacturer", ToQt(state_.ImportNamesGiven.Manufacturer));
    settings.setValue("Import/Type", ToQt(state_.ImportNamesGiven.Type));
    settings.sync();
}

QWidget* FView::BuildLeftColumn() {
    F& f = state_.F;
    auto* column = new QWidget;
    auto* layout = Column();
    layout->setContentsMargins(0, 0, 0, 0);
    column->setLayout(layout);

    auto* generate = Column();
    auto* output = binding_.MakeList(f.Output, "Output", nullptr, "Generate For", Output_Click);
    output->setMaximumHeight(95);
    generate->addWidget(output);
    layout->addWidget(binding_.MakeFrame(f.Frame1, "Frame1", generate));

    auto* input = Column();
    // As wide as their text: a click beside it is no click on the box.
    input->addWidget(binding_.MakeCheck(f.Autogen, "Autogen", Autogen_Click), 0, Qt::AlignLeft);
    input->addWidget(binding_.MakeCheck(f.Check1, "Check1", Check1_Click), 0, Qt::AlignLeft);
    QLabel* selectDevice = binding_.MakeLabel(f.Label5, "Label5");
    input->addWidget(selectDevice);
    auto* filter = static_cast<QLineEdit*>(
        binding_.MakeText(f.txtFilter, "txtFilter", nullptr, "Filter devices", txtFilter_Change));
    filter->setPlaceholderText("Filter");
    filter->setClearButtonEnabled(true);
    input->addWidget(filter);
    auto* lex = static_cast<QListWidget*>(binding_.MakeList(f.Lex, "Lex", selectDevice, nullptr, Lex_Click));
    lex->setItemDelegate(new ListWideRows(lex));
    lex->setTextElideMode(Qt::ElideMiddle);
    lex->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    input->addWidget(lex);
    // Files dropped on the device list are imported as Import... does; a
    // name cut short shows whole in its tooltip.
    auto* viewport = lex->viewport();
    lex->setAcceptDrops(true);
    viewport->setAcceptDrops(true);
    viewport->installEventFilter(this);
    dropTarget_ = viewport;
    input->addWidget(binding_.MakeButton(f.cmdImport, "cmdImport", cmdImport_Click,
                                         {'I', "Import device files of other formats into the library"}));
    layout->addWidget(binding_.MakeFrame(f.Input, "Input", input), 1);
    // The device list keeps three rows at the least: on a short screen it
    // gives way, and the status and Stop below it stay in view.
    lex->setMinimumHeight(3 * lex->fontMetrics().lineSpacing() + 8);

    auto* status = Column();
    // The status line wraps, a long path anywhere, so that a message shows
    // whole; it can be selected to copy from but takes no Tab.
    auto* line = static_cast<QPlainTextEdit*>(binding_.MakeMultiText(f.status, "status", nullptr, "Status"));
    line->setReadOnly(true);
    line->setFocusPolicy(Qt::ClickFocus);
    line->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    line->setFixedHeight(3 * line->fontMetrics().lineSpacing() + 2 * line->frameWidth() +
                         static_cast<int>(2 * line->document()->documentMargin()));
    status->addWidget(line);
    auto* progress = new QHBoxLayout;
    QLabel* count = binding_.MakeLabel(f.RunCount, "RunCount");
    count->setMinimumWidth(count->fontMetrics().horizontalAdvance("00000 of 00000"));
    progress->addWidget(count);
    progress->addWidget(binding_.MakeProgress(f.RunProgress, "RunProgress", "Run progress"), 1);
    status->addLayout(progress);
    auto* actions = new QHBoxLayout;
    actions->addWidget(binding_.MakeButton(f.cmdStop, "cmdStop", cmdStop_Click,
                                           {'S', "Stop the run after the current code; what was written stays"}));
    actions->addWidget(binding_.MakeButton(f.cmdOpenFolder, "cmdOpenFolder", cmdOpenFolder_Click,
                                           {'n', "Show the folder of what the last run wrote"}));
    status->addLayout(actions);
    layout->addWidget(binding_.MakeFrame(f.Frame5, "Frame5", status));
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
        QLabel* label = binding_.MakeCaption(row.caption, (std::string("lbl") + row.name).c_str());
        device->addWidget(label);
        device->addWidget(binding_.MakeText(row.box, row.name, label));
    }
    QLabel* certified = binding_.MakeCaption("Certified", "lbltxtcertify");
    device->addWidget(certified);
    QWidget* certifiedText = binding_.MakeMultiText(f.txtcertify, "txtcertify", certified);
    // Two lines at the least, for the Auto Generate fields below on a short screen.
    certifiedText->setMinimumHeight(2 * certifiedText->fontMetrics().lineSpacing() + 12);
    device->addWidget(certifiedText, 1);
    layout->addWidget(binding_.MakeFrame(f.DVC, "DVC", device), 1);

    auto* autogen = new QFormLayout;
    autogen->addRow(binding_.MakeOption(f.RPT, "RPT"));
    autogen->addRow(binding_.MakeOption(f.Ot, "Ot"));
    struct Field {
        TextBox& box;
        const char* name;
        const char* caption;
    };
    for (const Field& field : {Field{f.DC, "DC", "Device Code"}, Field{f.FFC, "FFC", "First Function Code"},
                               Field{f.LFC, "LFC", "Last Function Code"}}) {
        QLabel* label = binding_.MakeCaption(field.caption, (std::string("lbl") + field.name).c_str());
        QWidget* edit = binding_.MakeText(field.box, field.name, label);
        // Room for the longest value the field takes.
        const char* longest = field.name == std::string("DC") ? "-2147483648" : "-32768";
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(longest) + "00"));
        autogen->addRow(label, edit);
    }
    frame2_ = binding_.MakeFrame(f.Frame2, "Frame2", autogen);
    layout->addWidget(frame2_);
    // The format of Auto Generate beside its range: the first column keeps
    // room for the status and Stop on a short screen.
    auto* formatSelect = Column();
    formatSelect->addWidget(binding_.MakeCombo(f.format, "format", nullptr, "Format Select"));
    layout->addWidget(binding_.MakeFrame(f.Frame4, "Frame4", formatSelect));
    layout->addStretch();
    return column;
}

QWidget* FView::BuildRightColumn() {
    // The four target frames share one place; the target shows one of them.
    auto* column = new QWidget;
    auto* stack = new QGridLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    F& f = state_.F;
    targets_ = {{BuildProntoFrame(binding_, f), &f.DBI},
                {BuildSlinkeFrame(binding_, f), &f.Slnk},
                {BuildAdiFrame(binding_, f), &f.ADI},
                {BuildExportFrame(binding_, f), &f.Exp}};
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

void FView::Refresh() {
    if (windowTitle() != ToQt(state_.F.Caption)) setWindowTitle(ToQt(state_.F.Caption));
    WatchLibrary();
    bool targetChanges = false;
    for (const auto& [frame, model] : targets_) targetChanges |= frame->isHidden() == model->Visible;
    binding_.Refresh();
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

// Works out the window's place from the size wanted, the size its frame adds and the free area of
// the screen. With 1920 by 1040 free, a frame of 10 by 40 and 600 by 520 wanted, the size grows to
// 960 by 832 and the corner comes to 475, 84.
QRect FitWindow(QSize wanted, QSize frame, const QRect& available) {
    // A large screen gets a larger window: half its width, most of its height.
    wanted = wanted.expandedTo(QSize(available.width() / 2, available.height() * 4 / 5));
    // The limit leaves room for the frame: with 800 by 600 free and a frame of 10 by 40, the
    // inside gets at most 790 by 560. At least one pixel is kept each way, should the frame exceed
    // the free area.
    const QSize size = wanted.boundedTo((available.size() - frame).expandedTo(QSize(1, 1)));
    QRect outer(QPoint(), size + frame);
    outer.moveCenter(available.center());
    // The corner is that of the frame and the size that of the inside, because move places the
    // frame while resize sets the inside.
    return QRect(outer.topLeft(), size);
}

void FView::Remeasure() {
    // Layouts under a hidden frame keep the sizes from before its contents
    // changed, and a layout those of its hidden frames: all are measured
    // afresh, the inner frames first, as the outer hold them.
    body_->ensurePolished();
    for (QLayout* each : body_->findChildren<QLayout*>()) each->invalidate();
    const QList<QWidget*> widgets = body_->findChildren<QWidget*>();
    // findChildren lists a parent before its children, so going backwards reaches the inner frames
    // first.
    for (auto widget = widgets.rbegin(); widget != widgets.rend(); ++widget)
        if ((*widget)->layout()) (*widget)->updateGeometry();
}

void FView::KeepOnScreen() {
    // A place kept from a larger screen is brought onto this one.
    Remeasure();
    corvale::KeepOnScreen(*this);
}

void FView::ApplyGeometry() {
    Remeasure();
    const F& f = state_.F;
    const double tpp = TwipsPerPixel();
    QSize wanted(static_cast<int>(f.Width / tpp), static_cast<int>(f.Height / tpp));
    // The columns' least width beside a scroll bar, their wished height, and
    // the menu bar above them.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Room across for the Auto Generate fields too, hidden or not.
    const int autogen =
        frame2_->isHidden() ? std::max(0, frame2_->minimumSizeHint().width() - middle_->minimumSizeHint().width()) : 0;
    wanted = wanted.expandedTo(QSize(body_->minimumSizeHint().width() + autogen + bar,
                                     body_->sizeHint().height() + layout()->menuBar()->sizeHint().height()));
    QScreen* screen = this->screen();
    if (!screen) {
        resize(wanted);
        move(static_cast<int>(f.Left / tpp), static_cast<int>(f.Top / tpp));
        return;
    }
    const QRect place = FitWindow(wanted, WindowFrame(*this), screen->availableGeometry());
    resize(place.size());
    move(place.topLeft());
}

bool FView::eventFilter(QObject* watched, QEvent* event) {
    if (watched != dropTarget_) return QWidget::eventFilter(watched, event);
    const auto type = event->type();
    if (type == QEvent::ToolTip) {
        auto* list = static_cast<QListWidget*>(watched->parent());
        auto* help = static_cast<QHelpEvent*>(event);
        const QListWidgetItem* item = list->itemAt(help->pos());
        const QRect row = item ? list->visualItemRect(item) : QRect();
        // The style leaves a margin each side of the text.
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        if (item && list->fontMetrics().horizontalAdvance(item->text()) + margins > row.width())
            QToolTip::showText(help->globalPos(), item->text(), list->viewport(), row);
        else
            QToolTip::hideText();
        return true;
    }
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
    // The import asks the names and tells its result in boxes: those wait
    // until the drag has ended.
    if (type == QEvent::Drop)
        QTimer::singleShot(0, this, [this, files] {
            Guarded(host_, [&] { ImportIntoLibrary(state_, host_, files); });
            host_.RefreshViews();
        });
    return true;
}

void FView::closeEvent(QCloseEvent* event) {
    // Set before the question is asked, because a message box may let a refresh run while the
    // window is closing.
    closing_ = true;
    // A program that has already ended is not asked again. When the user keeps the window, the
    // flag is taken back so that Refresh can show it as before.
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
