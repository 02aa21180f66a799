#include <QApplication>

#include "shell/Corvale.h"
#include "shell/FView.h"
#include "shell/QtHost.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    corvale::ProgramState state;
    state.ProgramFolder = corvale::RunningProgramFolder();
    corvale::QtHost host;
    corvale::FView view(state, host);
    if (!corvale::StartProgram(state, host)) return 0;
    host.RefreshViews();
    return app.exec();
}
