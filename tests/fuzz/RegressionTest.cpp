// Replays every input that once made a fuzz target fail, or that shows a
// fault it must keep finding. An error that is not one of the program's own
// aborts the replay, as it aborts the fuzzer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/fuzz/FuzzTargets.h"

namespace corvale {
namespace {

void Replay(const char* folder, void (*target)(const uint8_t*, size_t)) {
    const auto path = std::filesystem::path(CORVALE_SOURCE_DIR) / "tests/fuzz/regressions" / folder;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path)) {
        if (!entry.is_regular_file() || entry.path().filename() == ".keep") continue;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        target(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        ++replayed;
    }
    EXPECT_GT(replayed, 0) << "no inputs in " << path;
}

TEST(FuzzRegressions, ProtocolReader) { Replay("protocol", fuzz::ProtocolReader); }
TEST(FuzzRegressions, DeviceReader) { Replay("device", fuzz::DeviceReader); }
TEST(FuzzRegressions, Importers) { Replay("import", fuzz::Importers); }
TEST(FuzzRegressions, Writers) { Replay("writers", fuzz::Writers); }
TEST(FuzzRegressions, Expression) { Replay("expression", fuzz::Expression); }
TEST(FuzzRegressions, Expansion) { Replay("expansion", fuzz::Expansion); }
TEST(FuzzRegressions, IrpReader) { Replay("irp", fuzz::IrpReader); }
TEST(FuzzRegressions, LirReader) { Replay("lir", fuzz::LirReader); }
TEST(FuzzRegressions, Decode) { Replay("decode", fuzz::Decode); }
TEST(FuzzRegressions, Mode2Reader) { Replay("mode2", fuzz::Mode2Reader); }

}  // namespace
}  // namespace corvale
