// Replays every input that once made a fuzz target fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fuzz/FuzzTargets.h"

namespace corvale {
namespace {

void Replay(const char* folder, void (*target)(const uint8_t*, size_t)) {
    const auto path = std::filesystem::path(CORVALE_SOURCE_DIR) / "tests/fuzz/regressions" / folder;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (!entry.is_regular_file() || entry.path().filename() == ".keep") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
}

TEST(FuzzRegressions, ProtocolReader) { Replay("protocol", fuzz::ProtocolReader); }
TEST(FuzzRegressions, DeviceReader) { Replay("device", fuzz::DeviceReader); }
TEST(FuzzRegressions, Importers) { Replay("import", fuzz::Importers); }

}  // namespace
}  // namespace corvale
