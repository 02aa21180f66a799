#include "formats/lircd/LircdRemote.h"

#include <algorithm>

namespace corvale::lircd {

const std::vector<std::string>* Remote::Parameter(const std::string& key) const {
    for (const auto& [given, words] : parameters)
        if (given == key) return &words;
    return nullptr;
}

void Remote::Set(const std::string& key, std::vector<std::string> words) {
    for (auto& [given, old] : parameters)
        if (given == key) {
            old = std::move(words);
            return;
        }
    parameters.emplace_back(key, std::move(words));
}

void Remote::AddFlags(std::string_view text) {
    for (size_t start = 0; start <= text.size();) {
        const size_t end = std::min(text.find('|', start), text.size());
        // A flag's words are joined: "CONST_ LENGTH" is no flag either way.
        std::string given;
        for (const char c : text.substr(start, end - start))
            if (std::string_view(" \t\n\v\f\r").find(c) == std::string_view::npos)
                given += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        start = end + 1;
        if (given.empty()) continue;
        bool known = false;
        for (const FlagName& f : kFlags)
            if (given == f.name) {
                flags |= f.flag;
                known = true;
            }
        if (!known && unknownFlag.empty()) unknownFlag = std::move(given);
    }
}

std::string RemoteHead(const Remote& remote) {
    std::string out = "begin remote\n  name " + remote.name + "\n";
    auto line = [&](const std::string& key, const std::vector<std::string>& words) {
        out += "  " + key;
        for (const std::string& word : words) out += " " + word;
        out += "\n";
    };
    // As lircd's own files have it: the flags after the bits.
    if (const auto* bits = remote.Parameter("bits")) line("bits", *bits);
    std::string flags;
    for (const FlagName& f : kFlags)
        if (remote.Has(f.flag)) flags += (flags.empty() ? "" : "|") + std::string(f.name);
    out += "  flags " + flags + "\n";
    for (const auto& [key, words] : remote.parameters)
        if (key != "bits") line(key, words);
    return out;
}

}  // namespace corvale::lircd
