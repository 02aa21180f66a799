// The command-line front end: a second view over the same core, with no
// logic of its own.
#pragma once

namespace corvale::cli {

// Whether the arguments ask for a command rather than the window.
bool IsCommand(int argc, char** argv);
int Run(int argc, char** argv);

}  // namespace corvale::cli
