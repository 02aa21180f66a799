// A host for tests: records every message, answers questions and dialogs from
// a script, and runs scripted actions (button presses) while the core waits.
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/Host.h"

namespace corvale::test {

class ScriptedHost : public Host {
public:
    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons) override {
        messages.push_back(text);
        if (buttons == MsgButtons::OK) return MsgAnswer::OK;
        if (answers.empty()) return MsgAnswer::Cancel;
        MsgAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override {
        return NextFile(request);
    }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override {
        return NextFile(request);
    }
    void ProcessEvents() override {
        ++eventPumps;
        if (actions.empty()) {
            // A wait that nothing in the script ends would never return.
            if (++idlePumps > 100000) throw std::runtime_error("the script has nothing left to press");
            return;
        }
        idlePumps = 0;
        auto action = std::move(actions.front());
        actions.pop_front();
        action();
    }
    void SetWaitPointer(bool wait) override { waitPointer = wait; }
    void EndProgram() override { ended = true; }
    ScreenSize Screen() override { return screen; }

    std::vector<std::string> messages;
    std::deque<MsgAnswer> answers;
    std::deque<std::optional<std::string>> files;  // nullopt: the user cancels
    std::vector<FileDialogRequest> dialogs;
    std::deque<std::function<void()>> actions;
    ScreenSize screen{19200, 14400};
    int eventPumps = 0;
    int idlePumps = 0;
    bool waitPointer = false;
    bool ended = false;

private:
    std::optional<std::string> NextFile(const FileDialogRequest& request) {
        dialogs.push_back(request);
        if (files.empty()) return std::nullopt;
        auto file = files.front();
        files.pop_front();
        return file;
    }
};

}  // namespace corvale::test
