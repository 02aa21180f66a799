#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/CommandLine.h"
#include "shell/Corvale.h"
#include "shell/Window.h"

int main(int argc, char** argv) {
    // A command runs without a display, and without loading Qt at all.
    if (corvale::cli::IsCommand(argc, argv)) return corvale::cli::Run(argc, argv);
    // Beside the program in a build folder; in lib/corvale/ when installed.
    const std::string folder = corvale::RunningProgramFolder();
    std::string library = folder + "/" + corvale::kWindowLibrary;
    if (access(library.c_str(), F_OK) != 0) library = folder + "/../lib/corvale/" + corvale::kWindowLibrary;
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = handle ? dlsym(handle, corvale::kWindowEntry) : nullptr;
    if (!entry) {
        std::fprintf(stderr, "The window cannot be opened: %s\n", dlerror());
        return 1;
    }
    return reinterpret_cast<decltype(&CorvaleWindowMain)>(entry)(argc, argv);
}
