// Importing 9,000 generated Flipper files of 30 raw keys each into an empty
// library, then the start-up scan of that library against reading its files
// once; and lircd.conf files whose buttons or remotes share one name against
// the same with names of their own; a file of the shape of the community's
// IrpProtocols.xml (219 protocols) read and said in the library's language,
// and imported.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "formats/irp/Irp.h"
#include "import/Import.h"
#include "shell/Corvale.h"

namespace {

using namespace corvale;
namespace fs = std::filesystem;

// The maker folder is i % 100, so the files spread over 100 folders of 90 each.
constexpr int kFiles = 9000;
constexpr int kKeys = 30;

const fs::path& Root() {
    static const fs::path root = fs::temp_directory_path() / "corvale-import-bench";
    return root;
}

// Wipes everything under Root first, so no source or library file of an earlier run remains. The
// library folder is made again afterwards, empty, because the wipe took it too.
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
            // Marks run from 560 to 566, and a space is long where bit b % 16 of i + k is set, so
            // the same 16 bits go out twice. With i = 1 and k = 2 the sum is 3: b = 0, 1, 16 and
            // 17 get 1690, the other spaces 560.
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
// Held to one iteration, since a second would import into the library the first has filled.
BENCHMARK(ImportFlipperFiles)->Unit(benchmark::kSecond)->Iterations(1);

// Scans what ImportFlipperFiles left on disk, so that benchmark has to run before this one;
// registration order sees to it.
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

// The baseline for the scan: the same folder's files are read whole into strings, with no parsing.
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

// 219 protocol elements as the community's file holds them (parameters,
// documentation, the IRP text in CDATA), about its 110 KB, made of IRP
// texts the language says and ones it refuses.
std::string IrpProtocolsXml() {
    static const char* const kIrp[] = {
        "{38.4k,564}<1,-1|1,-3>(16,-8,D:8,S:8,F:8,~F:8,1,^108m,(16,-4,1,^108m)*) [D:0..255,S:0..255=255-D,F:0..255]",
        "{36k,msb,889}<1,-1|-1,1>((1,~F:1:6,T:1,D:5,F:6,^114m)*,T=1-T)[D:0..31,F:0..127,T@:0..1=0]",
        "{36k,444,msb}<-1,1|1,-1>((6,-2,1:1,0:3,<-2,2|2,-2>(T:1),D:8,F:8,^107m)*,T=1-T) [D:0..255,F:0..255,T@:0..1=0]",
        "{40k,600}<1,-1|2,-1>(4,-1,F:7,D:5,S:8,^45m)*[D:0..31,S:0..255,F:0..127]",
        "{37k,432}<1,-1|1,-3>(8,-4,2:8,32:8,D:8,S:8,F:8,(D^S^F):8,1,-173)* [D:0..255,S:0..255,F:0..255]",
        "{38k,264}<1,-3|1,-7>(D:5,F:8,1:2,1,-165,D:5,~F:8,2:2,1,-165)*[D:0..31,F:0..255]",
        "{36k,1p,msb}<6,-10|6,-16|6,-22|6,-28>(15,-10,D:8,S:8,F:8,6,^100m)* [D:0..255,S:0..255,F:0..255]",
        "{37k,432}<1,-1|1,-3>(8,-4,84:8,50:8,0:4,D:4,S:4,F:12,((D*16)^S^(F*16)^(F:8:4)):8,1,-173)* "
        "[D:0..15,S:0..15,F:0..4095]",
        "{38k,400}<1,-1|1,-3>(8,-4,170:8,90:8,15:4,D:4,S:8,F:8,E:4,C:4,1,-48)*{C = D ^ S:4:0 ^ S:4:4 ^ F:4:0 ^ F:4:4 ^ "
        "E:4}[D:0..15,S:0..255,F:0..255,E:0..15=1]",
        "{58k,460,msb}<1,-2|1,-4>([40][8],-8,D:4,F:8,~D:4,~F:8,2,-16)[D:0..15,F:0..255]",
    };
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<irp:protocols "
        "xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:irp=\"http://www.harctoolbox.org/irp-protocols\">\n";
    for (int i = 0; i < 219; ++i) {
        const std::string name = "Protocol" + std::to_string(i);
        xml += "    <irp:protocol c-name=\"" + name + "\" name=\"" + name + "\">\n";
        xml += "        <irp:parameter name=\"uei-executor\">00" + std::to_string(10 + i % 90) + "</irp:parameter>\n";
        xml += "        <!--irp:parameter name=\"prefer-over\">NEC1</irp:parameter-->\n";
        xml += std::string("        <irp:irp><![CDATA[") + kIrp[i % std::size(kIrp)] + "]]></irp:irp>\n";
        xml += "        <irp:documentation>" + std::string(280, 'x') +
               " <a href=\"#NEC1\">NEC1</a>.</irp:documentation>\n";
        xml += "    </irp:protocol>\n";
    }
    return xml + "</irp:protocols>\n";
}

void ReadIrpProtocolsXml(benchmark::State& bench) {
    const std::string xml = IrpProtocolsXml();
    size_t said = 0;
    for (auto _ : bench) {
        IrpProblems problems;
        said = 0;
        for (const IrpProtocol& p : ReadIrpFile(xml, problems))
            said += ProtocolFromIrp(p.Name, p.Irp).Text.empty() ? 0 : 1;
    }
    bench.counters["protocols said"] = static_cast<double>(said);
    bench.counters["bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(ReadIrpProtocolsXml)->Unit(benchmark::kMillisecond);

void ImportIrpProtocolsXml(benchmark::State& bench) {
    const fs::path folder = Root() / "irp";
    size_t written = 0;
    for (auto _ : bench) {
        bench.PauseTiming();
        fs::remove_all(folder);
        fs::create_directories(folder / "library");
        const std::string file = (folder / "IrpProtocols.xml").string();
        std::ofstream(file, std::ios::binary) << IrpProtocolsXml();
        bench.ResumeTiming();
        ImportOptions options;
        options.Library = (folder / "library").string();
        written = ImportFiles(options, {file}).Written.size();
    }
    bench.counters["files written"] = static_cast<double>(written);
}
BENCHMARK(ImportIrpProtocolsXml)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
