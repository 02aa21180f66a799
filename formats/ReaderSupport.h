// Pieces the three readers share.
#pragma once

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

// The header a file gives by its place: model the file's name, manufacturer
// its folder, type the folder above.
inline void HeaderFromPath(const std::string& path, KeyRemote& remote) {
    const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path)).lexically_normal();
    remote.Model = p.stem().string();
    remote.Manufacturer = p.parent_path().filename().string();
    remote.Type = p.parent_path().parent_path().filename().string();
}

inline std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A line shown in a message, cut short when long.
inline std::string Shown(const std::string& line) { return line.size() > 60 ? line.substr(0, 57) + "..." : line; }

}  // namespace corvale::formats
