// The window is a library of its own, loaded by the program only when no
// command is given, so that a command starts without Qt.
#pragma once

namespace corvale {

inline constexpr const char* kWindowLibrary = "libcorvale_window.so";
inline constexpr const char* kWindowEntry = "CorvaleWindowMain";

}  // namespace corvale

// Opens the main window and runs it until it closes; returns the exit status.
extern "C" int CorvaleWindowMain(int argc, char** argv);
