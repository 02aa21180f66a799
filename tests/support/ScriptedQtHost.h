// The Qt host with its dialogs and questions answered from a script, for
// tests that drive the real widgets.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "shell/QtHost.h"

namespace corvale::test {

class ScriptedQtHost : public QtHost {
public:
    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons) override {
        messages.push_back(text);
        if (buttons == MsgButtons::OK) return MsgAnswer::OK;
        if (answers.empty()) return MsgAnswer::Cancel;
        MsgAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return Next(); }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return Next(); }

    std::vector<std::string> messages;
    std::deque<MsgAnswer> answers;
    std::deque<std::optional<std::string>> files;

private:
    std::optional<std::string> Next() {
        if (files.empty()) return std::nullopt;
        auto file = files.front();
        files.pop_front();
        return file;
    }
};

}  // namespace corvale::test
