// Gathers the messages told while one file loads into one box, for hosts
// that gather them; the others (the command line) are told each at once.
#pragma once

#include <string>
#include <vector>

#include "host/Host.h"

namespace corvale {

class MessageBatch : public Host {
public:
    explicit MessageBatch(Host& inner) : inner_(inner) {}
    ~MessageBatch() override;
    MessageBatch(const MessageBatch&) = delete;
    MessageBatch& operator=(const MessageBatch&) = delete;

    // Shows what was gathered: one message as it is, more as a list, each
    // with its file and line.
    void Flush();

    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons) override;
    void MessagePlace(const std::string& file, int line) override;
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override {
        return inner_.OpenFileDialog(request);
    }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override {
        return inner_.SaveFileDialog(request);
    }
    std::vector<std::string> OpenFilesDialog(const FileDialogRequest& request) override {
        return inner_.OpenFilesDialog(request);
    }
    void ProcessEvents() override { inner_.ProcessEvents(); }
    void ShowProgress() override { inner_.ShowProgress(); }
    void SetWaitPointer(bool wait) override { inner_.SetWaitPointer(wait); }
    void EndProgram() override { inner_.EndProgram(); }
    ScreenSize Screen() override { return inner_.Screen(); }
    void CopyText(const std::string& text) override { inner_.CopyText(text); }
    bool OpenFolder(const std::string& folder) override { return inner_.OpenFolder(folder); }
    bool AskImportNames(ImportNames& names) override { return inner_.AskImportNames(names); }
    void InternalError(const std::string& what) override { inner_.InternalError(what); }
    bool GathersMessages() const override { return inner_.GathersMessages(); }

private:
    struct Told {
        std::string File;
        int Line;
        std::string Text;
    };
    Host& inner_;
    std::string loaded_;  // the file whose load this is
    std::string file_;
    int line_ = 0;
    std::vector<Told> told_;
};

}  // namespace corvale
