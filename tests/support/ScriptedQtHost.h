// The Qt host with its dialogs and questions answered from a script, for
// tests that drive the real widgets.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "shell/QtHost.h"
#include "tests/support/Script.h"

namespace corvale::test {

class ScriptedQtHost : public QtHost, public Script {
public:
    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons) override { return Answer(text, buttons); }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override { return NextFile(request); }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override { return NextFile(request); }
    // One answer of the queue names several files, one a line.
    std::vector<std::string> OpenFilesDialog(const FileDialogRequest& request) override {
        std::vector<std::string> chosen;
        std::optional<std::string> answer = NextFile(request);
        for (size_t start = 0; answer && start <= answer->size();) {
            const size_t end = std::min(answer->find('\n', start), answer->size());
            if (end > start) chosen.push_back(answer->substr(start, end - start));
            start = end + 1;
        }
        return chosen;
    }
    bool OpenFolder(const std::string& folder) override {
        folders.push_back(folder);
        return folderShown;
    }
    void CopyText(const std::string& text) override { copied.push_back(text); }
    // The import's names come from the script, or from the real dialog.
    bool AskImportNames(ImportNames& names) override {
        return realImportDialog ? QtHost::AskImportNames(names) : AnswerImportNames(names);
    }
    bool realImportDialog = false;

    std::vector<std::string> copied;   // put on the clipboard
    std::vector<std::string> folders;  // shown in the file manager
    bool folderShown = true;           // false: no file manager could show them
};

}  // namespace corvale::test
