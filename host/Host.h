// Everything the core needs from the platform. The Qt host serves the
// windows, the headless host the command line, a scripted host the tests.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace corvale {

enum class MsgButtons { OK, YesNo, YesNoCancel };
enum class MsgAnswer { OK, Yes, No, Cancel };

struct FileDialogRequest {
    std::string Filter;       // "MDB Files (*.mdb)|*.mdb"
    std::string InitialName;  // a folder, or a folder and a file name pattern
};

// `path` with the suffix of the filter's pattern ("*.mdb") added when its
// file name has no suffix of its own.
inline std::string WithFilterSuffix(const std::string& path, const std::string& filter) {
    const size_t bar = filter.rfind('|');
    const std::string pattern = bar == std::string::npos ? filter : filter.substr(bar + 1);
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0 || pattern.find_first_of("*?;", 2) != std::string::npos)
        return path;
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty() || name.find('.', 1) != std::string::npos) return path;
    return path + pattern.substr(1);
}

// The names the devices of an import are written under.
struct ImportNames {
    std::string Manufacturer, Type, Model;
    std::string Files;  // what is imported, for the question: a file's name, or "3 files"
    bool operator==(const ImportNames&) const = default;
};

struct ScreenSize {
    int Width = 0, Height = 0;  // twips
};

class Host {
public:
    virtual ~Host() = default;
    // A modal message box with the program's title.
    virtual MsgAnswer MsgBox(const std::string& text, MsgButtons buttons = MsgButtons::OK) = 0;
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<std::string> OpenFileDialog(const FileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFileDialog(const FileDialogRequest& request) = 0;
    // Several files at once; none when the user cancels.
    virtual std::vector<std::string> OpenFilesDialog(const FileDialogRequest&) { return {}; }
    // Lets pending user-interface events run (and the view catch up).
    virtual void ProcessEvents() = 0;
    // A run's step after each code: lets events run and the view catch up as
    // ProcessEvents does, though a window does so only at the screen's rate.
    // A wait for the user calls ProcessEvents instead.
    virtual void ShowProgress() { ProcessEvents(); }
    virtual void SetWaitPointer(bool wait) = 0;
    // Ends the program once the current handler returns.
    virtual void EndProgram() = 0;
    virtual ScreenSize Screen() = 0;
    // Puts text on the clipboard.
    virtual void CopyText(const std::string&) {}
    // Shows a folder in the desktop's file manager; false when nothing could.
    virtual bool OpenFolder(const std::string&) { return false; }
    // Asks the names of the devices an import writes, shown as `names` holds
    // them; false when the user cancels. A host that asks nobody keeps them.
    virtual bool AskImportNames(ImportNames&) { return true; }
    // The file being read and its line (0: the file as a whole), for the
    // messages told meanwhile.
    virtual void MessagePlace(const std::string&, int) {}
    // Whether the messages of one file load are shown in one box.
    virtual bool GathersMessages() const { return false; }
    // A failure that is not one of the program's own reached an event
    // handler or a command: a fault of the program. The user is told; the
    // test hosts fail instead.
    virtual void InternalError(const std::string& what) { MsgBox("Unexpected error: " + what); }
};

// The hourglass while a command runs; the arrow comes back however it ends.
class WaitPointer {
public:
    explicit WaitPointer(Host& host) : host_(host) { host_.SetWaitPointer(true); }
    ~WaitPointer() { host_.SetWaitPointer(false); }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;

private:
    Host& host_;
};

// Tells nobody and asks nobody, for work whose messages are no answer: a
// protocol file with a fault is simply no protocol to recognise.
class QuietHost : public Host {
public:
    MsgAnswer MsgBox(const std::string&, MsgButtons) override { return MsgAnswer::OK; }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return {}; }
    void ProcessEvents() override {}
    void SetWaitPointer(bool) override {}
    void EndProgram() override {}
    ScreenSize Screen() override { return {}; }
};

// Serves the command line: messages go to standard error, nothing waits.
class HeadlessHost : public Host {
public:
    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons) override;
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return {}; }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return {}; }
    // Nothing waits for a user here; a command may answer for one.
    void ProcessEvents() override {
        if (answer) answer();
    }
    void SetWaitPointer(bool) override {}
    void EndProgram() override { ended = true; }
    ScreenSize Screen() override { return {19200, 14400}; }

    MsgAnswer questionAnswer = MsgAnswer::Yes;  // given to Yes/No questions
    std::function<void()> answer;               // run whenever events would be processed
    bool ended = false;
};

}  // namespace corvale
