/*
 * Builds the application, the state, the host and both views in the order they depend on each
 * other, then runs Qt's event loop.
 */
#include "shell/Window.h"

#include <QApplication>

#include "details/DBGView.h"
#include "shell/Corvale.h"
#include "shell/FView.h"
#include "shell/QtHost.h"

extern "C" int CorvaleWindowMain(int argc, char** argv) {
    QApplication app(argc, argv);
    corvale::ProgramState state;
    state.ProgramFolder = corvale::RunningProgramFolder();
    corvale::QtHost host;
    corvale::FView view(state, host);
    corvale::DBGView details(state, host);
    // A start that returns false ends with status 0 and no event loop.
    if (!corvale::StartProgram(state, host)) return 0;
    host.RefreshViews();
    return app.exec();
}
