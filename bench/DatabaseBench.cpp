// Stores 10,000 codes into an empty IR-code database and into one that
// already holds 100,000 IR Codes rows; the second should cost little more.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "pronto/DBaccess.h"
#include "pronto/Database.h"
#include "shell/Corvale.h"

namespace {

using namespace corvale;

class QuietHost : public HeadlessHost {
public:
    MsgAnswer MsgBox(const std::string&, MsgButtons) override { return MsgAnswer::OK; }
};

void Fill(Database& db, int rows) {
    db.Execute("BEGIN");
    Statement device = db.Prepare(
        "INSERT INTO \"Devices\" (DeviceID, DeviceTypeid, IManufacturerID, ManufacturerID, Model, RecordType) "
        "VALUES (?1, 1, 0, 1, ?2, 300)");
    Statement code = db.Prepare(
        "INSERT INTO \"IR Codes\" (DeviceID, ButtonID, FunctionID, Label, FullText, Details, Carrier, OnceCounter, "
        "RepeatCounter, IRcode, RecordType) VALUES (?1, ?2, ?3, ?4, 'x', '0x0000', 106, 34, 2, ?5, 300)");
    const std::string irCode(300, '1');
    for (int i = 0; i < rows; ++i) {
        if (i % 100 == 0) {
            device.Reset();
            device.Bind(1, 1000 + i / 100).Bind(2, "OLD" + std::to_string(i / 100)).Run();
        }
        code.Reset();
        code.Bind(1, 1000 + i / 100).Bind(2, i % 256).Bind(3, i % 100 + 1).Bind(4, "KEY" + std::to_string(i % 100));
        code.Bind(5, irCode).Run();
    }
    db.Execute("COMMIT");
}

void StoreCodes(benchmark::State& bench) {
    const int existing = static_cast<int>(bench.range(0));
    constexpr int kCodes = 10000;
    for (auto _ : bench) {
        bench.PauseTiming();
        const auto path = std::filesystem::temp_directory_path() / "corvale-bench.mdb";
        std::filesystem::remove(path);
        std::filesystem::copy_file(CORVALE_TEMPLATE, path);
        ProgramState state;
        QuietHost host;
        OpenCodeDatabase(state, path.string());
        Fill(*state.CodeDatabase, existing);
        IRCodeRecord record;
        record.Details = "0x0000";
        record.IRcode = std::string(300, '2');
        bench.ResumeTiming();
        for (int i = 0; i < kCodes; ++i) {
            record.Label = "NEW" + std::to_string(i);
            record.ButtonID = 4;
            record.FunctionID = i;
            SaveIRCode(state, host, record, "BENCH MODEL", "TV", "MAKER");
        }
        bench.PauseTiming();
        state.CodeDatabase.reset();
        std::filesystem::remove(path);
        bench.ResumeTiming();
    }
    bench.SetItemsProcessed(bench.iterations() * kCodes);
}
BENCHMARK(StoreCodes)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
