// Start-up scan, protocol look-up and device load on a large generated
// library: 2,000 protocol files and 5,000 device files.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "defs/Protocol.h"
#include "defs/Subroutines.h"
#include "shell/Corvale.h"

namespace {

using namespace corvale;

constexpr int kProtocols = 2000;
constexpr int kDevices = 5000;

// The protocols differ only in their names, P0 up to P(count - 1), so a look-up can't gain from
// one being simpler than another. Binary mode keeps each \r\n as written on every platform.
void WriteProtocols(const std::filesystem::path& path, int count) {
    for (int i = 0; i < count; ++i) {
        std::ofstream(path / ("protocol" + std::to_string(i) + ".irp"), std::ios::binary)
            << "' generated protocol\r\nPROTOCOL=P" << i << "\r\nFREQUENCY=38000\r\nTIMEBASE=560\r\n"
            << "ONE=1,3\r\nZERO=1,1\r\nDEFINE S = [16 -8]\r\nDEFINE E = ^108000\r\n"
            << "FORM=S,D:8,~D:8,F:8,~F:8,[1],E\r\n";
    }
}

// Five of the same protocols and nothing else: a look-up by name must cost
// the same as in the large library.
const std::string& SmallLibrary() {
    // The static initializer runs once per process, at the first call; later calls return the same
    // folder without writing again.
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / "corvale-bench-small-library";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        WriteProtocols(path, 5);
        return path.string();
    }();
    return folder;
}

// Built at the first call and then shared by the benchmarks. They call it before their timed
// loops, so writing 7,000 files is not measured.
const std::string& Library() {
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / "corvale-bench-library";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        WriteProtocols(path, kProtocols);
        for (int i = 0; i < kDevices; ++i) {
            std::ofstream out(path / ("device" + std::to_string(i) + ".dvc"), std::ios::binary);
            // Since 7 and 2000 have no common factor, the devices reach every protocol, and
            // neighbours name protocols seven apart. Device 300 gives 2100 % 2000, so its format
            // is P100.
            out << "MANUFACTURER=Maker" << i % 50 << "\r\nDEVICE=TV\r\nMODEL=M" << i << "\r\nFORMAT=P"
                << (i * 7) % kProtocols << "\r\nDEVICECODE=" << i % 256 << "\r\n[KEYCODES]\r\n";
            for (int k = 0; k < 40; ++k) out << "KEY" << k << "=" << k << "\r\n";
        }
        return path.string();
    }();
    return folder;
}

void StartUpScan(benchmark::State& bench) {
    const std::string& library = Library();
    for (auto _ : bench) {
        // A new state for each iteration makes every scan start with nothing listed; building and
        // destroying it is part of the time.
        ProgramState state;
        state.DeviceLibraryPath = library;
        ListProtocolFiles(state);
        ListDeviceFiles(state);
        benchmark::DoNotOptimize(state.F.Lex.List.size());
    }
}
BENCHMARK(StartUpScan)->Unit(benchmark::kMillisecond);

// The argument is the number of protocol files of the library.
void LoadProtocolByName(benchmark::State& bench) {
    // One state serves all iterations: the protocol files are listed once, outside the timing, and
    // the loop measures look-ups alone.
    ProgramState state;
    QuietHost host;
    const int protocols = static_cast<int>(bench.range(0));
    // Any argument other than kProtocols selects the small library, which has only P0 to P4, so
    // such an argument must not exceed 5.
    state.DeviceLibraryPath = protocols == kProtocols ? Library() : SmallLibrary();
    ListProtocolFiles(state);
    int i = 0;
    for (auto _ : bench) {
        bool found = LoadProtocol(state, host, "P" + std::to_string(i++ % protocols));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(LoadProtocolByName)->Arg(5)->Arg(kProtocols)->Unit(benchmark::kMicrosecond);

// Protocols are listed beforehand because each device names one in its FORMAT line. The loop goes
// through all 5,000 devices before it loads the same one again.
void LoadDevice(benchmark::State& bench) {
    ProgramState state;
    QuietHost host;
    state.DeviceLibraryPath = Library();
    ListProtocolFiles(state);
    int i = 0;
    for (auto _ : bench) {
        LoadDeviceFile(state, host, "device" + std::to_string(i++ % kDevices));
        benchmark::DoNotOptimize(state.KeyTable.size());
    }
}
BENCHMARK(LoadDevice)->Unit(benchmark::kMicrosecond);

// A protocol whose form is one line of a megabyte: the time grows with the
// line's length, not with its square.
void MegabyteFormLine(benchmark::State& bench) {
    std::string text = "PROTOCOL=LONG\r\nONE=1,3\r\nZERO=1,1\r\nFORM=D:8";
    // Each pass adds two characters without a line break, a million in all, so the form stays a
    // single line.
    for (int i = 0; i < 500000; ++i) text += ",X";
    text += "\r\n";
    QuietHost host;
    for (auto _ : bench) {
        ProtocolDef protocol = ReadProtocol(text, "long.irp", host);
        benchmark::DoNotOptimize(protocol.OnceForm.size());
    }
    // Reported as bytes per second, a figure that would fall as the line grows if the time rose
    // with its square.
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(MegabyteFormLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
