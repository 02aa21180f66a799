// Times a run of the real window against the same run as a command, by
// turns (bench/window_vs_command.sh runs it under the offscreen platform):
//
//   corvale_window_bench LIBRARY DEVICE export|pronto FILE PAIRS -- COMMAND...
//
// The window starts on LIBRARY as the program does, chooses "Export File"
// (the frame's first format) or "Philips Pronto", and the device DEVICE; then
// each pair removes FILE, presses Process (for Pronto: New first, which makes
// FILE from the template, and Close after) and runs COMMAND with its output
// to /dev/null. Only the press of Process is timed in the window: the start-up
// and the device's load are not; the command is timed from its start to its
// end. Prints the medians (seconds) of the window's runs and of the command's,
// the median of the pairs' ratios, and the window's last status line.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "details/DBGView.h"
#include "shell/Corvale.h"
#include "shell/FView.h"
#include "shell/QtHost.h"

namespace corvale {
namespace {

// Answers every file dialog with the bench's file and every question with
// Yes; messages go to standard error.
class BenchHost : public QtHost {
public:
    MsgAnswer MsgBox(const std::string& text, MsgButtons buttons) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        ++messages;
        return buttons == MsgButtons::OK ? MsgAnswer::OK : MsgAnswer::Yes;
    }
    std::optional<std::string> OpenFileDialog(const FileDialogRequest&) override { return file; }
    std::optional<std::string> SaveFileDialog(const FileDialogRequest&) override { return file; }

    std::string file;
    int messages = 0;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The command's time from its start to its end; false when it fails.
bool TimeCommand(const std::vector<char*>& args, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
    seconds = Seconds(std::chrono::steady_clock::now() - start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QListWidgetItem* Entry(FView& view, const char* list, const std::string& entry) {
    auto* widget = view.findChild<QListWidget*>(list);
    const auto items = widget->findItems(QString::fromStdString(entry), Qt::MatchExactly);
    if (items.isEmpty()) std::fprintf(stderr, "%s: no entry %s\n", list, entry.c_str());
    return items.isEmpty() ? nullptr : items.front();
}

bool Click(FView& view, const char* name) {
    auto* button = view.findChild<QAbstractButton*>(name);
    if (!button->isEnabled()) return std::fprintf(stderr, "%s cannot be pressed\n", name), false;
    button->click();
    return true;
}

int Main(int argc, char** argv) {
    int split = 1;
    while (split < argc && std::string(argv[split]) != "--") ++split;
    if (split != 6 || split + 1 >= argc || (std::string(argv[3]) != "export" && std::string(argv[3]) != "pronto")) {
        std::fprintf(stderr, "usage: %s LIBRARY DEVICE export|pronto FILE PAIRS -- COMMAND...\n", argv[0]);
        return 2;
    }
    const bool pronto = std::string(argv[3]) == "pronto";
    const std::string file = argv[4];
    const int pairs = std::max(1, std::atoi(argv[5]));
    std::vector<char*> command(argv + split + 1, argv + argc);
    command.push_back(nullptr);

    ProgramState state;
    state.ProgramFolder = RunningProgramFolder();
    state.DeviceLibraryPath = argv[1];
    BenchHost host;
    host.file = file;
    FView view(state, host);
    DBGView details(state, host);
    if (!StartProgram(state, host)) return 1;
    host.RefreshViews();
    QApplication::processEvents();
    // Chosen as a click in the lists chooses.
    for (auto [list, entry] :
         {std::pair<const char*, std::string>{"Output", pronto ? "Philips Pronto" : "Export File"}, {"Lex", argv[2]}}) {
        QListWidgetItem* item = Entry(view, list, entry);
        if (!item) return 1;
        item->listWidget()->setCurrentItem(item);
    }
    if (!pronto && !Click(view, "cmdExportFile")) return 1;
    auto runWindow = [&](double& seconds) {
        std::filesystem::remove(file);
        std::filesystem::remove(file + ".bak");
        if (pronto && !Click(view, "NewDB")) return false;
        const auto start = std::chrono::steady_clock::now();
        if (!Click(view, pronto ? "xqtcmd" : "cmdExportXqt")) return false;
        seconds = Seconds(std::chrono::steady_clock::now() - start);
        return !pronto || Click(view, "LoadDB");
    };
    // One of each first, unmeasured: the command's library cache is made.
    double seconds = 0;
    if (!runWindow(seconds) || !TimeCommand(command, seconds)) return 1;
    std::vector<double> windowTimes, commandTimes, ratios;
    for (int i = 0; i < pairs; ++i) {
        double w = 0, c = 0;
        if (!runWindow(w)) return 1;
        if (!TimeCommand(command, c)) return std::fprintf(stderr, "the command failed\n"), 1;
        windowTimes.push_back(w);
        commandTimes.push_back(c);
        ratios.push_back(w / c);
    }
    const auto* status = view.findChild<QPlainTextEdit*>("status");
    std::printf("%.4f %.4f %.2f %s\n", Median(windowTimes), Median(commandTimes), Median(ratios),
                status->toPlainText().toStdString().c_str());
    return host.messages == 0 ? 0 : 1;
}

}  // namespace
}  // namespace corvale

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return corvale::Main(argc, argv);
}
