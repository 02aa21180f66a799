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
    void OpenFolder(const std::string& folder) override { folders.push_back(folder); }
    void CopyText(const std::string& text) override { copied.push_back(text); }

    std::vector<std::string> copied;   // put on the clipboard
    std::vector<std::string> folders;  // shown in the file manager
};

}  // namespace corvale::test
