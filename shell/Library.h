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

}  // namespace corvale
