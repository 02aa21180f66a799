#include "cli/DecodeCommand.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string_view>

#include "decode/Decode.h"
#include "decode/Mode2.h"
#include "defs/Subroutines.h"
#include "formats/Formats.h"
#include "host/Files.h"
#include "host/Host.h"
#include "shell/Corvale.h"

namespace corvale::cli {

namespace {

using Json = nlohmann::ordered_json;

// One capture of an input file, with where it stands.
struct Learned {
    int Line = 0;
    Json Name;  // null when the file names none
    Capture Signal;
};

// The line of each key's name, looked for in file order: the readers give
// the keys in the order of the file, not their lines.
std::vector<int> NameLines(const std::string& text, const std::vector<const KeySignal*>& keys) {
    std::vector<std::string_view> lines;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    std::vector<int> found;
    size_t from = 0;
    for (const KeySignal* key : keys) {
        int line = 0;
        for (size_t i = from; !key->Name.empty() && i < lines.size(); ++i)
            if (lines[i].find(key->Name) != std::string_view::npos) {
                line = static_cast<int>(i) + 1;
                from = i + 1;
                break;
            }
        found.push_back(line);
    }
    return found;
}

std::string Place(const std::string& file, int line) { return line > 0 ? file + ":" + std::to_string(line) : file; }

// The captures of one input; false when it could not be read whole (its
// problems are told on standard error).
bool ReadCaptures(const std::string& path, std::vector<Learned>& out) {
    std::string text;
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else if (!ReadTextFile(path, text)) {
        std::cerr << "Can not read " << path << '\n';
        return false;
    }
    bool whole = true;
    if (LooksLikeMode2(text)) {
        std::vector<Mode2Problem> problems;
        for (Mode2Capture& c : ReadMode2(text, problems)) out.push_back({c.Line, nullptr, {0, std::move(c.Durations)}});
        for (const Mode2Problem& p : problems) std::cerr << Place(path, p.Line) << ": " << p.Text << '\n';
        return problems.empty();
    }
    if (!RecogniseFormat(text)) {
        std::cerr
            << path
            << ": not a file decode reads (Flipper .ir, lircd.conf, Pronto hex or mode2 text: pulse N / space N)\n";
        return false;
    }
    ImportMessages messages;
    messages.File = path;
    const std::vector<KeyRemote> remotes = ReadImportFile(text, path, messages);
    for (const std::string& line : messages.Lines) std::cerr << line << '\n';
    if (!messages.Lines.empty()) whole = false;
    std::vector<const KeySignal*> keys;
    for (const KeyRemote& remote : remotes)
        for (const KeySignal& key : remote.Keys)
            if (!key.Once.empty() || !key.Repeat.empty()) keys.push_back(&key);
    const std::vector<int> lines = NameLines(text, keys);
    size_t k = 0;
    for (const KeyRemote& remote : remotes)
        for (const KeySignal& key : remote.Keys) {
            if (key.Once.empty() && key.Repeat.empty()) continue;
            Learned learned{lines[k++], Utf8(key.Name), {key.Frequency ? key.Frequency : remote.Frequency, key.Once}};
            learned.Signal.Durations.insert(learned.Signal.Durations.end(), key.Repeat.begin(), key.Repeat.end());
            out.push_back(std::move(learned));
        }
    return whole;
}

Json Answer(const std::string& source, const Learned& learned, const DecodeResult& result) {
    Json line;
    line["source"] = Utf8(source);
    line["name"] = learned.Name;
    line["frequency"] = learned.Signal.Frequency > 0 ? Json(learned.Signal.Frequency) : Json(nullptr);
    if (result.Matches.empty()) {
        line["protocol"] = nullptr;
        line["reason"] = result.Reason;
        return line;
    }
    const DecodeMatch& best = result.Matches.front();
    line["protocol"] = best.Protocol;
    line["device"] = best.Device;
    line["function"] = best.Function;
    Json values = Json::object();
    for (const auto& [name, value] : best.Values) values[name] = value;
    line["values"] = values;
    line["repeats"] = best.Repeats;
    Json alternatives = Json::array();
    for (size_t i = 1; i < result.Matches.size(); ++i) alternatives.push_back(result.Matches[i].Protocol);
    line["alternatives"] = alternatives;
    return line;
}

}  // namespace

int DecodeFiles(std::string library, const std::vector<std::string>& files) {
    if (library.empty()) library = FindDeviceLibrary(RunningProgramFolder());
    if (!FolderExists(library)) {
        std::cerr << "Can not locate Device Library" << (library.empty() ? "" : " " + library) << '\n';
        return 1;
    }
    HeadlessHost host;
    const Decoder decoder(ReadLibraryProtocols(library, host));
    int status = 0;
    for (const std::string& path : files) {
        std::vector<Learned> captures;
        if (!ReadCaptures(path, captures)) status = 1;
        for (const Learned& learned : captures) {
            const std::string source = Place(path, learned.Line);
            const DecodeResult result = decoder.Decode(learned.Signal);
            if (result.Refused) {
                std::cerr << source << ": " << result.Reason << '\n';
                status = 1;
                continue;
            }
            const std::string text = Answer(source, learned, result).dump() + '\n';
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
    }
    return status;
}

}  // namespace corvale::cli
