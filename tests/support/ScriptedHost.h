// A host for tests: records every message, answers questions and dialogs from
// a script, and runs scripted actions (button presses) while the core waits.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Host.h"
#include "tests/support/Script.h"

namespace corvale::test {

class ScriptedHost : public Host, public Script {
public:
    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons) override { return Answer(text, buttons); }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) override { return NextFile(request); }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) override { return NextFile(request); }
    bool AskImportNames(ImportNames& names) override { return AnswerImportNames(names); }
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
    void InternalError(const std::string& what) override {
        ADD_FAILURE() << "internal error: " << what;
        messages.push_back("internal error: " + what);
    }

    std::deque<std::function<void()>> actions;  // run one at each event pump
    ScreenSize screen{19200, 14400};
    int eventPumps = 0;
    int idlePumps = 0;
    bool waitPointer = false;
    bool ended = false;
};

}  // namespace corvale::test
