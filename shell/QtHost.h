// The host for the windows: real message boxes, file dialogs and events.
#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <vector>

#include "host/Host.h"

class QWidget;

namespace corvale {

// Texts are 8-bit bytes in the core; Latin-1 maps each byte to one character
// and back without loss.
QString ToQt(const std::string& text);
std::string FromQt(const QString& text);
// A file name as the file system spells it, to hand to the core's readers,
// and back to the name Qt shows and opens.
std::string LocalPath(const QString& name);
QString FromPath(const std::string& path);

// Twips per screen pixel (15 at 96 dots per inch).
double TwipsPerPixel();

class QtHost : public Host {
public:
    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons) override;
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override;
    std::vector<std::string> OpenFilesDialog(const FileDialogRequest& request) override;
    void ProcessEvents() override;
    void ShowProgress() override;
    void SetWaitPointer(bool wait) override;
    void EndProgram() override;
    ScreenSize Screen() override;
    bool OpenFolder(const std::string& folder) override;
    void CopyText(const std::string& text) override;
    // A small dialog of the three names, with Import and Cancel.
    bool AskImportNames(ImportNames& names) override;
    bool GathersMessages() const override { return true; }

    // The views to bring up to date before events are let through.
    void AddRefresher(std::function<void()> refresh) { refreshers_.push_back(std::move(refresh)); }
    void RefreshViews();

private:
    std::vector<std::function<void()>> refreshers_;
    bool waiting_ = false;
    QElapsedTimer caughtUp_;  // since the views last caught up and events ran
};

}  // namespace corvale
