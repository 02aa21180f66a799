#include "shell/QtHost.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QUrl>

namespace corvale {

namespace {

const char* const kTitle = "Corvale";

// A run lets events through and shows its progress at most this often (ms):
// a round trip to the display at every key would cost more than the run.
constexpr qint64 kProgressInterval = 40;

// "MDB Files (*.mdb)|*.mdb" becomes the toolkit's "MDB Files (*.mdb)".
QString QtFilter(const std::string& filter) {
    QStringList parts = ToQt(filter).split('|');
    QStringList entries;
    // Parts come in pairs of description and pattern; a last part without a partner is ignored.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // "All Files|*" becomes "All Files (*)", as Qt reads the patterns from the parentheses.
        if (!description.contains('(')) description += " (" + parts[i + 1] + ")";
        entries << description;
    }
    return entries.join(";;");
}

}  // namespace

QString ToQt(const std::string& text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// Characters outside Latin-1 are lost here, so file names go through LocalPath instead.
std::string FromQt(const QString& text) { return text.toLatin1().toStdString(); }

std::string LocalPath(const QString& name) { return QFile::encodeName(name).toStdString(); }

QString FromPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// An inch has 1440 twips: 120 dots per inch give 12, and with no screen 96 is assumed, giving 15.
double TwipsPerPixel() {
    QScreen* screen = QGuiApplication::primaryScreen();
    double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

MsgAnswer QtHost::MsgBox(const std::string& text, MsgButtons buttons) {
    RefreshViews();
    QMessageBox box(QMessageBox::NoIcon, kTitle, ToQt(text), QMessageBox::NoButton, QApplication::activeWindow());
    switch (buttons) {
        case MsgButtons::OK:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MsgButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MsgButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    // The wait cursor is lifted while the box is open and set again afterwards. `waiting_` does
    // not change, so SetWaitPointer still finds the cursor as it left it.
    if (waiting_) QApplication::restoreOverrideCursor();
    int answer = box.exec();
    if (waiting_) QApplication::setOverrideCursor(Qt::WaitCursor);
    switch (answer) {
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        case QMessageBox::Cancel:
            return MsgAnswer::Cancel;
        default:
            // The OK button arrives here, having no case of its own; an unlisted result from the
            // other boxes counts as Cancel.
            return buttons == MsgButtons::OK ? MsgAnswer::OK : MsgAnswer::Cancel;
    }
}

std::optional<std::string> QtHost::OpenFileDialog(const FileDialogRequest& request) {
    RefreshViews();
    QString name = QFileDialog::getOpenFileName(QApplication::activeWindow(), kTitle, FromPath(request.InitialName),
                                                QtFilter(request.Filter));
    // Qt gives an empty name when the dialog is cancelled.
    if (name.isEmpty()) return std::nullopt;
    return LocalPath(name);
}

std::vector<std::string> QtHost::OpenFilesDialog(const FileDialogRequest& request) {
    RefreshViews();
    std::vector<std::string> files;
    for (const QString& name : QFileDialog::getOpenFileNames(QApplication::activeWindow(), kTitle,
                                                             FromPath(request.InitialName), QtFilter(request.Filter)))
        files.push_back(LocalPath(name));
    return files;
}

std::optional<std::string> QtHost::SaveFileDialog(const FileDialogRequest& request) {
    RefreshViews();
    QFileDialog dialog(QApplication::activeWindow(), kTitle, FromPath(request.InitialName), QtFilter(request.Filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The dialog asks about replacing the file the name with its suffix names.
    const QString suffix = ToQt(WithFilterSuffix("x", request.Filter)).mid(2);
    // A suffix of ".mdb" turns "x" into "x.mdb", of which "mdb" is left. Qt adds it to a typed
    // name that has no suffix.
    if (!suffix.isEmpty()) dialog.setDefaultSuffix(suffix);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString name = dialog.selectedFiles().front();
    if (name.isEmpty()) return std::nullopt;
    return LocalPath(name);
}

bool QtHost::AskImportNames(ImportNames& names) {
    RefreshViews();
    QDialog dialog(QApplication::activeWindow());
    dialog.setObjectName("ImportNames");
    dialog.setWindowTitle(kTitle);
    auto* form = new QFormLayout(&dialog);
    auto* told = new QLabel("The devices of " + ToQt(names.Files) + " are written to the library under these names.");
    told->setWordWrap(true);
    form->addRow(told);
    struct Field {
        std::string& value;
        const char* name;
        const char* caption;
    };
    std::vector<std::pair<QLineEdit*, std::string*>> edits;
    for (const Field& field :
         {Field{names.Manufacturer, "ImportManufacturer", "&Manufacturer:"}, Field{names.Type, "ImportType", "&Type:"},
          Field{names.Model, "ImportModel", "M&odel:"}}) {
        auto* edit = new QLineEdit(ToQt(field.value));
        edit->setObjectName(field.name);
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QString(32, 'M')));
        // A name left empty is taken from each file, as the import does without one.
        edit->setPlaceholderText("as each file gives it");
        form->addRow(field.caption, edit);
        edits.emplace_back(edit, &field.value);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText("&Import");
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (waiting_) QApplication::restoreOverrideCursor();
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (waiting_) QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!accepted) return false;
    for (const auto& [edit, value] : edits) *value = FromQt(edit->text());
    return true;
}

void QtHost::ProcessEvents() {
    RefreshViews();
    QCoreApplication::processEvents();
    caughtUp_.start();
}

void QtHost::ShowProgress() {
    // What the last steps left is shown when the run's handler returns.
    if (caughtUp_.isValid() && caughtUp_.elapsed() < kProgressInterval) return;
    ProcessEvents();
}

void QtHost::SetWaitPointer(bool wait) {
    if (wait == waiting_) return;
    waiting_ = wait;
    if (wait) {
        // A command starts: its first step is shown at once.
        caughtUp_.invalidate();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void QtHost::EndProgram() {
    RefreshViews();
    // This only asks the event loop to end; the caller carries on after it.
    QCoreApplication::quit();
}

ScreenSize QtHost::Screen() {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return {};
    QRect geometry = screen->geometry();
    double tpp = TwipsPerPixel();
    // In twips: 1920 by 1080 pixels at 96 dots per inch give 28800 by 16200.
    return {static_cast<int>(geometry.width() * tpp), static_cast<int>(geometry.height() * tpp)};
}

bool QtHost::OpenFolder(const std::string& folder) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(FromPath(folder)));
}

void QtHost::CopyText(const std::string& text) {
    QGuiApplication::clipboard()->setText(ToQt(text).replace("\r\n", "\n"));
}

void QtHost::RefreshViews() {
    // A refresher must not open a message or dialog through this host, as that would call
    // RefreshViews again.
    for (auto& refresh : refreshers_) refresh();
}

}  // namespace corvale
