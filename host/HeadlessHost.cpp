#include <iostream>

#include "host/Host.h"

namespace corvale {

MsgAnswer HeadlessHost::MsgBox(const std::string& text, MsgButtons buttons) {
    // One line per message: a multi-line text keeps its lines apart with " / ".
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        line += (text[i] == '\r' || text[i] == '\n') ? std::string(" / ") : std::string(1, text[i]);
    }
    std::cerr << line << '\n';
    return buttons == MsgButtons::OK ? MsgAnswer::OK : questionAnswer;
}

}  // namespace corvale
