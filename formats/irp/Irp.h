// IRP notation, the community's one-line form of a protocol
// ({38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,(16,-4,1,^108m)*)
// [D:0..255,S:0..255=255-D,F:0..255]), read and made a library protocol; and
// the two files that hold many of them: lines of "NAME: IRP" and the XML
// shape of the community's protocol database (protocol elements, each with
// a name and an irp element).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace corvale {

struct IrpProtocol {
    std::string Name, Irp;
    int Line = 0;  // where the protocol starts in its file
};

// The protocol file (.irp) of one IRP text, or, when the library's language
// cannot say it, nothing and why, in a few words.
struct IrpTranslation {
    std::string Text;
    std::string Problem;
};
IrpTranslation ProtocolFromIrp(const std::string& name, const std::string& irp);

// Whether a file's text is one of the two files of IRP texts.
bool IsIrpFile(const std::string& text);
// The protocols of such a file; a line or element that is not one goes to
// `problems` with its line.
using IrpProblems = std::vector<std::pair<int, std::string>>;
std::vector<IrpProtocol> ReadIrpFile(const std::string& text, IrpProblems& problems);

}  // namespace corvale
