#include <QApplication>

#include "cli/CommandLine.h"
#include "details/DBGView.h"
#include "shell/Corvale.h"
#include "shell/FView.h"
#include "shell/QtHost.h"

int main(int argc, char** argv) {
    // A command runs without a display.
    if (corvale::cli::IsCommand(argc, argv)) return corvale::cli::Run(argc, argv);
    QApplication app(argc, argv);
    corvale::ProgramState state;
    state.ProgramFolder = corvale::RunningProgramFolder();
    corvale::QtHost host;
    corvale::FView view(state, host);
    corvale::DBGView details(state, host);
    if (!corvale::StartProgram(state, host)) return 0;
    host.RefreshViews();
    return app.exec();
}
