// The engine against SQLite, side by side in one run:
//  - durable store: a register store (AddRec + PutRec + AddKey in save mode,
//    one record, one key) as one journal cycle (the access layer's
//    JournalCycle), and, for reference, as three cycles of their own, against
//    one INSERT per transaction into a table with a text primary key,
//    rollback journal, synchronous=FULL;
//  - lookup: FindKey on a 2000-record fileblock against a prepared point query.
// Both sides count their fsync-class calls (ours in the file layer, SQLite's
// through a counting VFS over the default one). After the benchmarks the
// program prints operations per second, the ratios and fsyncs per operation.
//
// Run it on a real disk (the working folder, or BOLVIKEN_BENCH_DIR): on tmpfs
// a flush costs nothing and the durable figures say little.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "isam/access.h"
#include "isam/engine.h"
#include "isam/file_io.h"

namespace {

namespace fs = std::filesystem;

// Builds the folder name once per process and caches it in a static. The process id in the name
// keeps two concurrent runs apart, and main removes the whole folder at the end.
std::string BenchDir() {
  static std::string dir = [] {
    const char* env = std::getenv("BOLVIKEN_BENCH_DIR");
    fs::path base = env ? fs::path(env) : fs::current_path();
    fs::path d = base / ("bench-isam-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d.string();
  }();
  return dir;
}

// Scatters the keys so that inserts do not arrive in key order. For example, i = 1 gives
// "kund-00007919", and i = 127 gives 1005713 % 1000003 = 5710, so "kund-00005710". Every key is 13
// characters, which fits the engine's 20-character key.
std::string Key(int i) {
  char b[32];
  std::snprintf(b, sizeof b, "kund-%08d", (i * 7919) % 1000003);
  return b;
}

// Both engines store the same zero-filled record of this many bytes.
constexpr int kRecLength = 64;
constexpr int kLookupRecords = 2000;

// ---- SQLite with a VFS that counts xSync ------------------------------------

std::int64_t g_sqlite_syncs = 0;
// Holds the default VFS captured at registration. While it is null, RegisterCountingVfs has not
// run yet.
sqlite3_vfs* g_base_vfs = nullptr;

// SQLite allocates szOsFile bytes (set to sizeof(CountingFile)) for each file and hands that block
// to COpen. `real` points to a second block, which the default VFS opens and which xClose frees.
struct CountingFile {
  sqlite3_file base;  // must be first: SQLite sees this struct as the file
  sqlite3_file* real;
};
sqlite3_io_methods g_methods;

// Counts every sync on any file opened through the counting VFS, so both the database file and its
// rollback journal add to the figure.
int CSync(sqlite3_file* f, int flags) {
  ++g_sqlite_syncs;
  auto* c = reinterpret_cast<CountingFile*>(f);
  return c->real->pMethods->xSync(c->real, flags);
}

// Opens the real file first and wraps it only if that succeeds. On failure the real block is freed
// and pMethods is left null, so SQLite does not call xClose on a half-made file.
int COpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* out) {
  auto* c = reinterpret_cast<CountingFile*>(file);
  c->real = static_cast<sqlite3_file*>(sqlite3_malloc(g_base_vfs->szOsFile));
  int rc = g_base_vfs->xOpen(g_base_vfs, name, c->real, flags, out);
  if (rc != SQLITE_OK || c->real->pMethods == nullptr) {
    sqlite3_free(c->real);
    c->base.pMethods = nullptr;
    return rc;
  }
  // The forwarding table is copied from the first file that opens successfully. Every later file
  // shares that one table.
  static bool made = false;
  if (!made) {
    // Every method forwards to the real file; xSync counts first.
    g_methods = *c->real->pMethods;
    g_methods.xClose = [](sqlite3_file* f) {
      auto* x = reinterpret_cast<CountingFile*>(f);
      int r = x->real->pMethods->xClose(x->real);
      sqlite3_free(x->real);
      return r;
    };
    g_methods.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
      auto* x = reinterpret_cast<CountingFile*>(f);
      return x->real->pMethods->xRead(x->real, b, n, o);
    };
    g_methods.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
      auto* x = reinterpret_cast<CountingFile*>(f);
      return x->real->pMethods->xWrite(x->real, b, n, o);
    };
    g_methods.xTruncate = [](sqlite3_file* f, sqlite3_int64 s) {
      auto* x = reinterpret_cast<CountingFile*>(f);
      return x->real->pMethods->xTruncate(x->real, s);
    };
    g_methods.xSync = CSync;
    g_methods.xFileSize = [](sqlite3_file* f, sqlite3_int64* s) {
      auto* x = reinterpret_cast<CountingFile*>(f);
      return x->real->pMethods->xFileSize(x->real, s);
    };
    g_methods.xLock = [](sqlite3_file* f, int l) {
      auto* x = reinterpret_cast<CountingFile*>(f);
      return x->real->pMethods->xLock(x->real, l);
    };
    g_methods.xUnlock = [](sqlite3_file* f, int l) {
      auto* x = reinterpret_cast<CountingFile*>(f);
      return x->real->pMethods->xUnlock(x->real, l);
    };
    g_methods.xCheckReservedLock = [](sqlite3_file* f, int* r) {
      auto* x = reinterpret_cast<CountingFile*>(f);
      return x->real->pMethods->xCheckReservedLock(x->real, r);
    };
    g_methods.xFileControl = [](sqlite3_file* f, int op, void* a) {
      auto* x = reinterpret_cast<CountingFile*>(f);
      return x->real->pMethods->xFileControl(x->real, op, a);
    };
    g_methods.xSectorSize = [](sqlite3_file* f) {
      auto* x = reinterpret_cast<CountingFile*>(f);
      return x->real->pMethods->xSectorSize(x->real);
    };
    g_methods.xDeviceCharacteristics = [](sqlite3_file* f) {
      auto* x = reinterpret_cast<CountingFile*>(f);
      return x->real->pMethods->xDeviceCharacteristics(x->real);
    };
    // No shared memory or memory mapping: a rollback journal needs neither.
    g_methods.iVersion = 1;
    made = true;
  }
  (void)vfs;
  c->base.pMethods = &g_methods;
  return SQLITE_OK;
}

// The second argument, 0, keeps the default VFS unchanged. Only connections that name "counting"
// go through the counter. The static `vfs` must outlive its registration.
void RegisterCountingVfs() {
  static sqlite3_vfs vfs;
  if (g_base_vfs) return;
  g_base_vfs = sqlite3_vfs_find(nullptr);
  vfs = *g_base_vfs;
  vfs.zName = "counting";
  vfs.szOsFile = sizeof(CountingFile);
  vfs.xOpen = COpen;
  sqlite3_vfs_register(&vfs, 0);
}

struct Sqlite {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  sqlite3_stmt* select = nullptr;
  explicit Sqlite(const std::string& path) {
    RegisterCountingVfs();
    // Removes the files of an earlier run, so that CREATE TABLE succeeds and each benchmark starts
    // from an empty table.
    fs::remove(path);
    fs::remove(path + "-journal");
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, "counting");
    // A rollback journal with synchronous=FULL makes each committed transaction sync before it
    // returns.
    Exec("PRAGMA journal_mode=DELETE");
    Exec("PRAGMA synchronous=FULL");
    Exec("CREATE TABLE t(k TEXT PRIMARY KEY, rec BLOB)");
    sqlite3_prepare_v2(db, "INSERT INTO t(k, rec) VALUES(?, ?)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "SELECT rowid FROM t WHERE k = ?", -1, &select, nullptr);
  }
  ~Sqlite() {
    sqlite3_finalize(insert);
    sqlite3_finalize(select);
    sqlite3_close(db);
  }
  void Exec(const char* sql) { sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }
  // Outside BEGIN each step is its own autocommit transaction, so every call pays a full durable
  // commit. The parameters are bound again on each call before the step.
  bool Insert(const std::string& k, const std::string& rec) {
    sqlite3_bind_text(insert, 1, k.data(), int(k.size()), SQLITE_STATIC);
    sqlite3_bind_blob(insert, 2, rec.data(), int(rec.size()), SQLITE_STATIC);
    int rc = sqlite3_step(insert);
    sqlite3_reset(insert);
    return rc == SQLITE_DONE;
  }
  // Returns 0 for a miss. The rowids of this table start at 1, so BM_Lookup_Sqlite treats 0 as
  // "not found".
  std::int64_t Find(const std::string& k) {
    sqlite3_bind_text(select, 1, k.data(), int(k.size()), SQLITE_STATIC);
    std::int64_t r = sqlite3_step(select) == SQLITE_ROW ? sqlite3_column_int64(select, 0) : 0;
    sqlite3_reset(select);
    return r;
  }
};

// ---- the engine ---------------------------------------------------------------

struct Isam {
  // OpenFileBlock sets this pointer; the code here uses it from then on.
  isam::FileBlock* fb = nullptr;
  explicit Isam(const std::string& name) {
    // The engine is started once per process, and both engine benchmarks share it.
    if (!isam::IsamStarted()) isam::InitIsam(0, 200);
    isam::KeyDescriptions kd{};
    // Key number 1 is the one used by AddKey and FindKey below, and it is 20 characters long.
    kd[1].KeyLength = 20;
    isam::MakeFileBlock(name, kRecLength, 1, kd);
    isam::OpenFileBlock(fb, name, false, false, true, false);
  }
  ~Isam() { isam::CloseFileBlock(fb); }
  // A store as a register makes it: `grouped` in one journal cycle, else
  // each operation its own.
  bool Add(const std::string& k, const std::string& rec, bool grouped = true) {
    isam::JournalCycle cycle(grouped ? fb : nullptr);
    std::int32_t no = 0;
    isam::AddRec(fb, no, rec.data());
    if (!isam::IsamSuccess) return false;
    isam::PutRec(fb, no, rec.data());
    if (!isam::IsamSuccess) return false;
    isam::AddKey(fb, 1, no, k);
    if (!isam::IsamSuccess) return false;
    // The cycle is ended before the status is read, so the returned value also covers closing the
    // cycle.
    cycle.End();
    return isam::IsamSuccess;
  }
};

// Each run gets a fresh fileblock under its own name. The fsync figure is the flush-count
// difference over the timed loop divided by the number of iterations.
void DurableAdd(benchmark::State& state, const char* name, bool grouped) {
  Isam db(BenchDir() + "/" + name);
  std::string rec(kRecLength, '\0');
  int i = 0;
  // The baseline is taken after the fileblock is made and opened, so flushes during setup are not
  // counted.
  std::int64_t syncs0 = isam::fileio::FlushCount();
  for (auto _ : state) {
    if (!db.Add(Key(i++), rec, grouped)) state.SkipWithError("AddRec/PutRec/AddKey failed");
  }
  state.counters["fsync_per_op"] =
      double(isam::fileio::FlushCount() - syncs0) / double(state.iterations());
}

void BM_DurableAdd_Isam(benchmark::State& state) {
  DurableAdd(state, "add", true);
}

void BM_DurableAdd_IsamUngrouped(benchmark::State& state) {
  DurableAdd(state, "add-ungrouped", false);
}

// Each Insert here is a separate autocommit transaction, which matches one durable store on the
// engine side.
void BM_DurableAdd_Sqlite(benchmark::State& state) {
  Sqlite db(BenchDir() + "/add.sqlite");
  std::string rec(kRecLength, '\0');
  int i = 0;
  std::int64_t syncs0 = g_sqlite_syncs;
  for (auto _ : state) {
    if (!db.Insert(Key(i++), rec)) state.SkipWithError("INSERT failed");
  }
  state.counters["fsync_per_op"] = double(g_sqlite_syncs - syncs0) / double(state.iterations());
}

void BM_Lookup_Isam(benchmark::State& state) {
  Isam db(BenchDir() + "/find");
  std::string rec(kRecLength, '\0');
  // The fill happens before the baseline, so its flushes do not count towards the lookup figure.
  for (int i = 0; i < kLookupRecords; ++i) db.Add(Key(i), rec);
  int i = 0;
  std::int64_t syncs0 = isam::fileio::FlushCount();
  for (auto _ : state) {
    std::int32_t ref = 0;
    // The modulo keeps cycling through the 2000 keys stored above, so every lookup should hit.
    isam::FindKey(db.fb, 1, ref, Key(i++ % kLookupRecords));
    benchmark::DoNotOptimize(ref);
    if (!isam::IsamSuccess) state.SkipWithError("FindKey failed");
  }
  state.counters["fsync_per_op"] =
      double(isam::fileio::FlushCount() - syncs0) / double(state.iterations());
}

void BM_Lookup_Sqlite(benchmark::State& state) {
  Sqlite db(BenchDir() + "/find.sqlite");
  std::string rec(kRecLength, '\0');
  // Filling inside one transaction commits once, which keeps setup short; it is not timed.
  db.Exec("BEGIN");
  for (int i = 0; i < kLookupRecords; ++i) db.Insert(Key(i), rec);
  db.Exec("COMMIT");
  int i = 0;
  std::int64_t syncs0 = g_sqlite_syncs;
  for (auto _ : state) {
    std::int64_t r = db.Find(Key(i++ % kLookupRecords));
    benchmark::DoNotOptimize(r);
    if (r == 0) state.SkipWithError("SELECT found nothing");
  }
  state.counters["fsync_per_op"] = double(g_sqlite_syncs - syncs0) / double(state.iterations());
}

// Wall-clock time is used because waiting on fsync uses little CPU. MinTime and UseRealTime add
// "/min_time:2.000/real_time" to the run names, and main looks those names up.
BENCHMARK(BM_DurableAdd_IsamUngrouped)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DurableAdd_Isam)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_DurableAdd_Sqlite)->MinTime(2.0)->UseRealTime();
// The lookups are measured with the library's default timing and names.
BENCHMARK(BM_Lookup_Isam);
BENCHMARK(BM_Lookup_Sqlite);

// Keeps each run's rate and fsync count for the closing table.
class Collect : public benchmark::ConsoleReporter {
 public:
  // Stores operations per second and fsyncs per operation for one run.
  struct Figures {
    double perSecond = 0, fsyncs = 0;
  };
  std::map<std::string, Figures> runs;
  // The adjusted real time is in the run's time unit, which is nanoseconds unless set otherwise.
  // For example, 250000 ns per iteration gives 4000 ops/s. Runs are stored under their full names,
  // then the console output proceeds as usual.
  void ReportRuns(const std::vector<Run>& reports) override {
    for (const Run& r : reports) {
      double secs = r.GetAdjustedRealTime() * 1e-9;  // ns per iteration by default
      Figures f;
      f.perSecond = secs > 0 ? 1.0 / secs : 0;
      auto it = r.counters.find("fsync_per_op");
      if (it != r.counters.end()) f.fsyncs = it->second.value;
      runs[r.benchmark_name()] = f;
    }
    ConsoleReporter::ReportRuns(reports);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Prints nothing when either run is absent, for instance when a benchmark filter left it out.
  // The ratio is engine over SQLite. The goal is only printed and not checked.
  auto pair = [&](const char* what, const std::string& a, const std::string& b, double goal) {
    if (!reporter.runs.count(a) || !reporter.runs.count(b)) return;
    const auto& x = reporter.runs[a];
    const auto& y = reporter.runs[b];
    double ratio = y.perSecond > 0 ? x.perSecond / y.perSecond : 0;
    std::printf(
        "%-14s engine %10.0f ops/s  SQLite %10.0f ops/s  ratio %.2f (goal >= %.1f)  "
        "fsync/op engine %.2f, SQLite %.2f\n",
        what, x.perSecond, y.perSecond, ratio, goal, x.fsyncs, y.fsyncs);
  };
  std::printf("\n");
  // These keys must match the names built by the BENCHMARK registrations, suffixes included.
  pair("durable store", "BM_DurableAdd_Isam/min_time:2.000/real_time",
       "BM_DurableAdd_Sqlite/min_time:2.000/real_time", 1.0);
  pair("(ungrouped)", "BM_DurableAdd_IsamUngrouped/min_time:2.000/real_time",
       "BM_DurableAdd_Sqlite/min_time:2.000/real_time", 0.5);
  pair("lookup", "BM_Lookup_Isam", "BM_Lookup_Sqlite", 2.0);
  std::error_code ec;
  // The error_code overload reports a failed removal in `ec` instead of throwing.
  fs::remove_all(BenchDir(), ec);
  benchmark::Shutdown();
  return 0;
}
