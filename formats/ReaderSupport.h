// Pieces the three readers share.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "formats/Formats.h"

namespace corvale::formats {

// A whole unsigned number of at most `max`, decimal or (hex) hexadecimal.
inline bool ParseUnsigned(std::string_view text, uint64_t max, uint64_t& value, int base = 10) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    return ec == std::errc() && ptr == end && value <= max;
}

inline std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A folder of an index by first letter ("S", "0-9"), as large collections
// sort their makers: it names the maker's first character, not a type.
inline bool IndexFolder(const std::string& folder, const std::string& maker) {
    if (maker.empty()) return false;
    const char first = maker[0];
    if (folder == "0-9") return first >= '0' && first <= '9';
    return folder.size() == 1 && Lower(folder) == Lower(std::string(1, first));
}

// The header a file gives by its place: model the file's name, manufacturer
// its folder, type the folder above (`TVs/Samsung/UE40.ir`). Below an index
// folder the path names no type (`S/Sony/RM-U25.ir`), or the maker's folder
// holds one of the kind of device whose code the file's name gives
// (`A/Arcam/Receiver/16_-1.ir`: the model "Receiver 16_-1"; a kind
// "Unknown_X" names no type, only X).
inline void HeaderFromPath(const std::string& path, KeyRemote& remote) {
    const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path)).lexically_normal();
    const std::filesystem::path up = p.parent_path(), upper = up.parent_path(), top = upper.parent_path();
    const std::string folder = up.filename().string(), above = upper.filename().string();
    remote.Model = p.stem().string();
    remote.Manufacturer = folder;
    remote.Type = above;
    if (IndexFolder(above, folder)) {
        remote.Type.clear();
    } else if (IndexFolder(top.filename().string(), above)) {
        constexpr std::string_view kUnknown = "Unknown_";
        remote.Manufacturer = above;
        remote.Type = folder.starts_with(kUnknown) ? std::string() : folder;
        const std::string kind = folder.starts_with(kUnknown) ? folder.substr(kUnknown.size()) : folder;
        if (!kind.empty()) remote.Model = kind + " " + remote.Model;
    }
}

// A line shown in a message, cut short when long.
inline std::string Shown(std::string_view line) {
    return line.size() > 60 ? std::string(line.substr(0, 57)) + "..." : std::string(line);
}

// The lines of a text held whole, as views of it: a line of megabytes is
// not copied. Lines end as SourceFile's do, at CR LF, a lone CR or a lone LF.
class LineViews {
public:
    explicit LineViews(std::string_view text) : text_(text) {}
    bool AtEnd() const { return pos_ >= text_.size(); }
    int LineNumber() const { return line_; }
    std::string_view Next() {
        const size_t end = std::min(text_.find_first_of("\r\n", pos_), text_.size());
        const std::string_view line = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        if (end < text_.size() && text_[end] == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
        ++line_;
        return line;
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
    int line_ = 0;
};

// The words of a line, split at white space as a stream splits them, taken
// one at a time: a line of millions of words is never held as a list.
class WordViews {
public:
    explicit WordViews(std::string_view line) : rest_(line) {}
    // The next word; empty after the last.
    std::string_view Next() {
        constexpr std::string_view kBlanks = " \t\n\v\f\r";
        const size_t start = std::min(rest_.find_first_not_of(kBlanks), rest_.size());
        const size_t end = std::min(rest_.find_first_of(kBlanks, start), rest_.size());
        const std::string_view word = rest_.substr(start, end - start);
        rest_.remove_prefix(end);
        return word;
    }
    // What follows the words taken.
    std::string_view Rest() const { return rest_; }

private:
    std::string_view rest_;
};

}  // namespace corvale::formats
