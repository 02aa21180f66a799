// The command-line front end: a second view over the same core, with no
// logic of its own.
#pragma once

#include <string>
#include <string_view>

namespace corvale::cli {

// Whether the arguments are for the command line (a command, or a usage
// error) rather than the window, which takes none or the toolkit's own options.
bool IsCommand(int argc, char** argv);
int Run(int argc, char** argv);

}  // namespace corvale::cli
