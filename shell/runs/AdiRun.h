// The ADI frame: its set-up, the ADI encoder and the ADI run.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "adi/LirFile.h"
#include "generate/CodeTarget.h"
#include "shell/Generation.h"

namespace corvale {

class Host;
struct ProgramState;

// The ADI key file output.
std::shared_ptr<CodeTarget> MakeAdiTarget(ProgramState& state);
// The record of the key the ADI output generated last, which Add and
// Replace put in the set: the last ADI run's, which the other outputs'
// runs leave as it is (all zero before the first).
LirRecord& AdiRecord(ProgramState& state);

void ShowAdiOptions(ProgramState& state);
// Builds the record of the current code and adds it, or not, as the user
// answers.
void EncodeAdiKey(ProgramState& state, Host& host, const std::string& label, const std::string& formatName,
                  const std::function<void()>& showDetails = {});
// A run over the Auto Generate fields given, as its Process button starts it.
void RunAdi(ProgramState& state, Host& host, const AutoGenerateFields& fields);
void cmdADIxqt_Click(ProgramState& state, Host& host);

}  // namespace corvale
