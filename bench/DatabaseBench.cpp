// The insert rate of SaveIRCode against a plain SQLCipher loop that writes
// the same rows with the same durability, and of SaveIRCode into a database
// that already holds 100,000 IR Codes rows against an empty one; each in
// paired alternating runs, reported as medians; and a run of 10,000 rows
// with the open of the file, into such a database and into an empty one.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "pronto/Database.h"
#include "shell/Corvale.h"
#include "shell/runs/DatabaseCommands.h"

namespace {

using namespace corvale;
using Clock = std::chrono::steady_clock;

constexpr int kCodes = 10000;

// A fresh copy of the empty template.
std::filesystem::path FreshDatabase() {
    const auto path = std::filesystem::temp_directory_path() / "corvale-bench.mdb";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
    std::filesystem::copy_file(CORVALE_TEMPLATE, path);
    return path;
}

void RemoveDatabase(const std::filesystem::path& path) {
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path.string() + suffix);
}

// The code every row carries; its text is about as long as an NEC code's.
IRCodeRecord BenchRecord() {
    IRCodeRecord record;
    record.ButtonID = 4;
    record.FullText = "NEC1 Device 4 Function 12";
    record.Details = "0x0000";
    record.Carrier = 106;
    record.OnceCounter = 34;
    record.RepeatCounter = 2;
    record.IRcode = std::string(300, '2');
    return record;
}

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
    // Its rows are folded into the file now, not by the first timed save.
    db.Execute("PRAGMA wal_checkpoint(TRUNCATE)");
}

void Check(sqlite3* db, int code) {
    if (code != SQLITE_OK && code != SQLITE_ROW && code != SQLITE_DONE) throw std::runtime_error(sqlite3_errmsg(db));
}

void Exec(sqlite3* db, const char* sql) { Check(db, sqlite3_exec(db, sql, nullptr, nullptr, nullptr)); }

// A loop that lost rows would be timed for nothing.
void ExpectRows(sqlite3* db, int rows) {
    sqlite3_stmt* count = nullptr;
    Check(db, sqlite3_prepare_v2(db, "SELECT count(*) FROM \"IR Codes\"", -1, &count, nullptr));
    const bool all = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) == rows;
    sqlite3_finalize(count);
    if (!all) throw std::runtime_error("the loop did not store every row");
}

// Seconds for SaveIRCode to store kCodes new rows into `state`'s database.
[[gnu::noinline]] double TimeSaveIRCode(ProgramState& state) {
    QuietHost host;
    IRCodeRecord record = BenchRecord();
    const auto start = Clock::now();
    for (int i = 0; i < kCodes; ++i) {
        record.Label = "NEW" + std::to_string(i);
        record.FunctionID = i;
        SaveIRCode(state, host, record, "BENCH MODEL", "TV", "MAKER");
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The same into a fresh database that already holds `existing` rows.
double TimeSaveIRCodeOnce(int existing) {
    const auto path = FreshDatabase();
    ProgramState state;
    OpenCodeDatabase(state, path.string());
    Fill(*state.CodeDatabase, existing);
    const double seconds = TimeSaveIRCode(state);
    ExpectRows(state.CodeDatabase->Handle(), existing + kCodes);
    state.CodeDatabase.reset();
    RemoveDatabase(path);
    return seconds;
}

// A file that holds `existing` rows, made once and copied for each run.
std::filesystem::path FilledDatabase(int existing) {
    const auto path = std::filesystem::temp_directory_path() / ("corvale-bench-" + std::to_string(existing) + ".mdb");
    if (!std::filesystem::exists(path)) {
        const auto fresh = FreshDatabase();
        {
            ProgramState state;
            OpenCodeDatabase(state, fresh.string());
            Fill(*state.CodeDatabase, existing);
        }
        std::filesystem::rename(fresh, path);
    }
    return path;
}

// Seconds for a run of kCodes rows into a copy of a file of `existing` rows,
// its open (and the open's check) included.
double TimeOpenAndSaveOnce(int existing) {
    const auto path = std::filesystem::temp_directory_path() / "corvale-bench-run.mdb";
    RemoveDatabase(path);
    std::filesystem::copy_file(FilledDatabase(existing), path);
    ProgramState state;
    const auto start = Clock::now();
    OpenCodeDatabase(state, path.string());
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count() + TimeSaveIRCode(state);
    ExpectRows(state.CodeDatabase->Handle(), existing + kCodes);
    state.CodeDatabase.reset();
    RemoveDatabase(path);
    return seconds;
}

// Seconds for the plain loop to insert kCodes rows with `insert`.
[[gnu::noinline]] double TimePlainLoop(sqlite3* db, sqlite3_stmt* insert) {
    const IRCodeRecord record = BenchRecord();
    const auto start = Clock::now();
    for (int i = 0; i < kCodes; ++i) {
        const std::string label = "NEW" + std::to_string(i);
        sqlite3_bind_int(insert, 1, 1000);
        sqlite3_bind_int(insert, 2, record.ButtonID);
        sqlite3_bind_int(insert, 3, i + 1);
        sqlite3_bind_text(insert, 4, label.data(), static_cast<int>(label.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 5, record.FullText.data(), static_cast<int>(record.FullText.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 6, record.Details.data(), static_cast<int>(record.Details.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 7, record.Carrier);
        sqlite3_bind_int(insert, 8, record.OnceCounter);
        sqlite3_bind_int(insert, 9, record.RepeatCounter);
        sqlite3_bind_text(insert, 10, record.IRcode.data(), static_cast<int>(record.IRcode.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 11, 300);
        Check(db, sqlite3_step(insert));
        sqlite3_reset(insert);
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds for a plain SQLCipher program to insert the same kCodes rows with
// the same key and durability: write-ahead journal, each row committed alone.
double TimePlainLoopOnce() {
    const auto path = FreshDatabase();
    sqlite3* db = nullptr;
    Check(db, sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr));
    const std::string key = DatabasePassword();
    Check(db, sqlite3_key(db, key.data(), static_cast<int>(key.size())));
    Exec(db, "PRAGMA cipher_compatibility = 3");
    Exec(db, "PRAGMA locking_mode = EXCLUSIVE");
    Exec(db, "PRAGMA journal_mode = WAL");
    Exec(db, "PRAGMA synchronous = NORMAL");
    sqlite3_stmt* insert = nullptr;
    Check(db, sqlite3_prepare_v2(db,
                                 "INSERT INTO \"IR Codes\" (DeviceID, ButtonID, FunctionID, Label, FullText, Details, "
                                 "Carrier, OnceCounter, RepeatCounter, IRcode, RecordType) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)",
                                 -1, &insert, nullptr));
    const double seconds = TimePlainLoop(db, insert);
    sqlite3_finalize(insert);
    ExpectRows(db, kCodes);
    sqlite3_close(db);
    RemoveDatabase(path);
    return seconds;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Times `a` and `b` once each per iteration, the first of the pair taking
// turns; gives their median rates and the median of the pairs' time ratios.
void Paired(benchmark::State& bench, double (*a)(), double (*b)(), const std::string& aName, const std::string& bName) {
    std::vector<double> as, bs, ratios;
    bool aFirst = true;
    for (auto _ : bench) {
        double ta = 0, tb = 0;
        if (aFirst) {
            ta = a();
            tb = b();
        } else {
            tb = b();
            ta = a();
        }
        aFirst = !aFirst;
        as.push_back(ta);
        bs.push_back(tb);
        ratios.push_back(ta / tb);
        bench.SetIterationTime(ta + tb);
    }
    bench.counters[aName + "_rows_per_s"] = kCodes / Median(as);
    bench.counters[bName + "_rows_per_s"] = kCodes / Median(bs);
    bench.counters["ratio"] = Median(ratios);
}

double SaveIntoEmpty() { return TimeSaveIRCodeOnce(0); }
double SaveIntoFull() { return TimeSaveIRCodeOnce(100000); }
double OpenAndSaveIntoEmpty() { return TimeOpenAndSaveOnce(0); }
double OpenAndSaveIntoFull() { return TimeOpenAndSaveOnce(100000); }

// CORVALE_BENCH_PAIRS sets the number of pairs (one under callgrind).
const int kPairs = [] {
    const char* setting = std::getenv("CORVALE_BENCH_PAIRS");
    return setting ? std::max(1, std::atoi(setting)) : 11;
}();
BENCHMARK_CAPTURE(Paired, SaveIRCodeAgainstPlainLoop, SaveIntoEmpty, TimePlainLoopOnce, "SaveIRCode", "plain")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kPairs);
// 100,000 IR Codes rows already stored should cost little.
BENCHMARK_CAPTURE(Paired, FullAgainstEmptyDatabase, SaveIntoFull, SaveIntoEmpty, "full", "empty")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kPairs);
// The same with the open of the file: its check should not read the whole.
BENCHMARK_CAPTURE(Paired, OpenAndRunFullAgainstEmpty, OpenAndSaveIntoFull, OpenAndSaveIntoEmpty, "full", "empty")
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kPairs);

}  // namespace

BENCHMARK_MAIN();
