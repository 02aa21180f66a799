// The program state's side of the library: the protocol in force and the
// device chosen are read through the readers and copied into the state and
// the form models here.
#pragma once

#include <string>

#include "defs/Protocol.h"

namespace corvale {

class Host;
struct ComboBox;
struct ProgramState;

// The library of the program: its folder and its protocol index.
ProtocolLibrary LibraryOf(ProgramState& state);

// Reads the protocol called `name` into the protocol in force and selects
// it in the format list; false, changing nothing, when no file matches.
bool LoadProtocol(ProgramState& state, Host& host, const std::string& name);

// Reads the device file `name` into the key table, the protocol in force
// and the device fields; false when there is no such file or its load was
// aborted.
bool LoadDeviceFile(ProgramState& state, Host& host, const std::string& name);

void SelectFormat(ComboBox& format, const std::string& name);

// Where the program's files are. A build folder (or an unpacked copy) keeps
// its library and outputs beside the program; an installed program reads the
// library installed in share/corvale/ beside its bin/ folder and writes into
// the user's data folder.

// The library to use: `named` (from --library) when given, else
// $CORVALE_LIBRARY, else a "Device Library" at or above the program folder,
// else the user's own copy (made from the installed one on first use), else
// the installed one. Empty when there is none (or `named` is no folder).
std::string FindLibrary(const std::string& named, const std::string& programFolder);

// $XDG_DATA_HOME/corvale, else ~/.local/share/corvale; empty without a home.
std::string UserDataFolder();

// The folder that holds the outputs' folders (Generated Corvales, Slinke
// Library, ADI Library): the program folder, or the user's data folder when
// the program is installed or its folder cannot be written.
std::string OutputFolder(const std::string& programFolder);

// A file the program comes with (the empty database template): beside the
// program, else among the installed data.
std::string ProgramDataFile(const std::string& programFolder, const std::string& name);

}  // namespace corvale
