#include "host/MessageBatch.h"

namespace corvale {

MessageBatch::~MessageBatch() {
    try {
        Flush();
    } catch (...) {
        // A box that cannot be shown on the way out is passed over.
    }
}

MsgAnswer MessageBatch::MsgBox(const std::string& text, MsgButtons buttons) {
    // A question is answered at once, after what was told before it.
    if (buttons != MsgButtons::OK || !inner_.GathersMessages()) {
        Flush();
        return inner_.MsgBox(text, buttons);
    }
    told_.push_back({file_, line_, text});
    return MsgAnswer::OK;
}

void MessageBatch::MessagePlace(const std::string& file, int line) {
    if (loaded_.empty()) loaded_ = file;
    file_ = file;
    line_ = line;
    inner_.MessagePlace(file, line);
}

void MessageBatch::Flush() {
    std::vector<Told> told;
    told.swap(told_);
    if (told.empty()) return;
    if (told.size() == 1) {
        inner_.MsgBox(told.front().Text, MsgButtons::OK);
        return;
    }
    std::string text = std::to_string(told.size()) + " messages while reading " + loaded_ + ":\n";
    for (const Told& each : told) {
        text += "\n";
        // A message that names its line and file already is listed as it is.
        const std::string place = "line " + std::to_string(each.Line) + " of " + each.File;
        if (!each.File.empty() && each.Text.find(place) == std::string::npos)
            text += each.File + (each.Line > 0 ? ", line " + std::to_string(each.Line) : std::string()) + ": ";
        text += each.Text;
    }
    inner_.MsgBox(text, MsgButtons::OK);
}

}  // namespace corvale
