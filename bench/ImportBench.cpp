// Importing 9,000 generated Flipper files of 30 raw keys each into an empty
// library, then the start-up scan of that library against reading its files
// once; and lircd.conf files whose buttons or remotes share one name against
// the same with names of their own.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "import/Import.h"
#include "shell/Corvale.h"

namespace {

using namespace corvale;
namespace fs = std::filesystem;

constexpr int kFiles = 9000;
constexpr int kKeys = 30;

const fs::path& Root() {
    static const fs::path root = fs::temp_directory_path() / "corvale-import-bench";
    return root;
}

std::vector<std::string> FlipperFiles() {
    fs::remove_all(Root());
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        const fs::path folder = Root() / "flipper" / "TVs" / ("Maker" + std::to_string(i % 100));
        fs::create_directories(folder);
        const fs::path file = folder / ("Model_" + std::to_string(i) + ".ir");
        std::ofstream out(file, std::ios::binary);
        out << "Filetype: IR signals file\nVersion: 1\n";
        for (int k = 0; k < kKeys; ++k) {
            // An NEC frame as a learning remote takes it: 67 durations.
            out << "# \nname: Key_" << k << "\ntype: raw\nfrequency: 38000\nduty_cycle: 0.330000\ndata: 9024 4512";
            for (int b = 0; b < 32; ++b) out << ' ' << 560 + (b % 7) << ' ' << (((i + k) >> (b % 16)) & 1 ? 1690 : 560);
            out << " 560\n";
        }
        files.push_back(file.string());
    }
    fs::create_directories(Root() / "library");
    return files;
}

void ImportFlipperFiles(benchmark::State& bench) {
    const std::vector<std::string> files = FlipperFiles();
    size_t written = 0;
    for (auto _ : bench) {
        ImportOptions options;
        options.Library = (Root() / "library").string();
        written = ImportFiles(options, files).Written.size();
    }
    bench.counters["files written"] = static_cast<double>(written);
}
BENCHMARK(ImportFlipperFiles)->Unit(benchmark::kSecond)->Iterations(1);

void StartUpScanOfTheImport(benchmark::State& bench) {
    for (auto _ : bench) {
        ProgramState state;
        state.DeviceLibraryPath = (Root() / "library").string();
        ListProtocolFiles(state);
        ListDeviceFiles(state);
        benchmark::DoNotOptimize(state.F.Lex.List.size());
    }
}
BENCHMARK(StartUpScanOfTheImport)->Unit(benchmark::kMillisecond);

void ReadingItsFilesOnce(benchmark::State& bench) {
    for (auto _ : bench) {
        size_t bytes = 0;
        for (const auto& entry : fs::directory_iterator(Root() / "library")) {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes += std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()).size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(ReadingItsFilesOnce)->Unit(benchmark::kMillisecond);

// A lircd.conf of `remotes` remotes of `buttons` buttons, each remote on a
// header of its own (a protocol each); `alike`: every remote named TV and
// every button P, else each its own name.
std::string LircConf(int remotes, int buttons, bool alike) {
    std::string text;
    for (int r = 0; r < remotes; ++r) {
        text += "begin remote\n  name " + (alike ? std::string("TV") : "TV" + std::to_string(r)) +
                "\n  bits 8\n  flags SPACE_ENC\n  header " + std::to_string(9000 + r) +
                " 4500\n  one 560 1690\n  zero 560 560\n  ptrail 560\n  gap 40000\n  begin codes\n";
        for (int b = 0; b < buttons; ++b)
            text +=
                "    " + (alike ? std::string("P") : "P" + std::to_string(b)) + " 0x" + std::to_string(b % 10) + "\n";
        text += "  end codes\nend remote\n";
    }
    return text;
}

// Args: remotes, buttons, whether their names are alike.
void ImportLircNames(benchmark::State& bench) {
    const fs::path folder = Root() / "lirc";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string file = (folder / "remotes.conf").string();
    std::ofstream(file, std::ios::binary)
        << LircConf(static_cast<int>(bench.range(0)), static_cast<int>(bench.range(1)), bench.range(2) != 0);
    size_t written = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        fs::remove_all(folder / "library");
        fs::create_directories(folder / "library");
        bench.ResumeTiming();
        ImportOptions options;
        options.Library = (folder / "library").string();
        written = ImportFiles(options, {file}).Written.size();
    }
    bench.counters["files written"] = static_cast<double>(written);
}
BENCHMARK(ImportLircNames)
    ->ArgNames({"remotes", "buttons", "alike"})
    ->Args({4, 10000, 0})
    ->Args({4, 10000, 1})
    ->Args({4000, 1, 0})
    ->Args({4000, 1, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
