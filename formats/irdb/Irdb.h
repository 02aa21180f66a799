// IRDB's CSV files: one device of one code set a file, each row a key
// `functionname,protocol,device,subdevice,function` naming its protocol by
// its IRP name, the file under `codes/Manufacturer/Type/`.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/Formats.h"

namespace corvale {

// 2 when the first line is IRDB's header, else 0.
int RecogniseIrdb(const std::string& text);

// The text of the library's protocol of a name, looked up without case;
// nothing when the library has none of that name.
using ProtocolLookup = std::function<std::optional<std::string>(const std::string& name)>;

// The remote of a file: its keys are key lines of the protocol each row
// names (device,function and S=subdevice where the protocol's form has S).
// A row whose protocol the library lacks, or whose subdevice its protocol
// cannot send, is told with its line and left out.
std::vector<KeyRemote> ReadIrdbCsv(const std::string& text, const std::string& path, ImportMessages& messages,
                                   const ProtocolLookup& lookup);

}  // namespace corvale
