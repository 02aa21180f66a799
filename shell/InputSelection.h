// The device choice, the Auto Generate switch and the output choice.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "generate/CodeTarget.h"

namespace corvale {

class Host;
struct Frame;
struct F;
struct ProgramState;

// The target of the output chosen's run in progress, or of its last run;
// else a fresh target of that output, which the state then holds.
std::shared_ptr<CodeTarget> RunTarget(ProgramState& state);
// Shows the frame of the output chosen and hides the others.
void ShowTargetFrame(F& f, Frame& frame);

// Reads the device `name` as choosing it in the device list does; false
// when no device was read.
bool ChooseDevice(ProgramState& state, Host& host, const std::string& name);
// Makes entry `entry` of "Generate For" the output chosen.
void SelectOutput(ProgramState& state, int entry);

void Lex_Click(ProgramState& state, Host& host);
// Lists the library's devices and protocols afresh, keeping the device and
// the protocol chosen.
void ListLibraryAfresh(ProgramState& state);
// A file of the library's folder was added, removed or changed.
void LibraryFolder_Change(ProgramState& state, Host& host);
// Asks the names of the devices, imports `files` into the library under
// them, lists the library afresh, shows the first device written and tells
// what was written and what was not.
void ImportIntoLibrary(ProgramState& state, Host& host, const std::vector<std::string>& files);
void cmdImport_Click(ProgramState& state, Host& host);
void Autogen_Click(ProgramState& state, Host& host);
void Output_Click(ProgramState& state, Host& host);

// Problems of the start and stop raw texts are told through `host`.
void ShowDeviceInfo(ProgramState& state, Host& host);
// Whether a run has its input: a device chosen, or a protocol for Auto
// Generate; shows why not otherwise.
bool InputChosen(ProgramState& state, Host& host);

}  // namespace corvale
