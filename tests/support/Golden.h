// Golden files: a text compared with a file under tests/fixtures/, or written
// there when CORVALE_UPDATE_GOLDEN is set (after a deliberate change; the diff
// of the fixtures then shows what changed).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/RunCommand.h"

namespace corvale::test {

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    if (from.empty()) return text;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A command's standard output, then its exit status and standard error when
// it failed or complained, so that a change in either shows in the file.
// `tempPath` (a folder of the test) becomes <TMP>.
inline std::string Recorded(const CommandResult& result, const std::string& tempPath = "") {
    std::string text = result.out;
    if (result.status != 0 || !result.err.empty()) {
        if (!text.empty() && text.back() != '\n') text += '\n';
        text += "[exit status " + std::to_string(result.status) + "]\n[stderr]\n" + result.err;
    }
    return ReplaceAll(text, tempPath, "<TMP>");
}

namespace golden_detail {

// The part of a line around `at`, with carriage returns shown: long lines
// (a code's durations) would hide the difference.
inline std::string Excerpt(const std::string& text, size_t lineStart, size_t at) {
    if (lineStart >= text.size()) return "<end>";
    const size_t from = at > lineStart + 40 ? at - 40 : lineStart;
    const size_t end = std::min(text.find('\n', from), from + 100);
    return (from > lineStart ? "..." : "") + ReplaceAll(text.substr(from, end - from), "\r", "\\r");
}

}  // namespace golden_detail

// Compares `actual` with tests/fixtures/`relative`; reports the first line
// that differs rather than two whole texts.
inline void ExpectGolden(const std::string& actual, const std::string& relative) {
    const auto path = std::filesystem::path(CORVALE_SOURCE_DIR) / "tests/fixtures" / relative;
    if (std::getenv("CORVALE_UPDATE_GOLDEN") != nullptr) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    if (!std::filesystem::exists(path)) {
        ADD_FAILURE() << "no golden file " << path << " (run with CORVALE_UPDATE_GOLDEN=1 to make it)";
        return;
    }
    const std::string expected = ReadWholeFile(path.string());
    if (actual == expected) return;
    size_t at = 0, lineStart = 0, line = 1;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) {
        if (actual[at++] == '\n') {
            lineStart = at;
            ++line;
        }
    }
    ADD_FAILURE() << "differs from golden file " << path << " at line " << line << ", column " << at - lineStart + 1
                  << " (" << expected.size() << " bytes expected, " << actual.size() << " bytes now)\n"
                  << "  golden: " << golden_detail::Excerpt(expected, lineStart, at) << "\n"
                  << "  now:    " << golden_detail::Excerpt(actual, lineStart, at)
                  << "\nIf the change is deliberate, rerun with CORVALE_UPDATE_GOLDEN=1 and review the diff.";
}

}  // namespace corvale::test
