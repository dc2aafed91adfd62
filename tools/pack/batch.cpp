#include "batch.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/codepage.h"
#include "base/messages.h"
#include "isam/access.h"
#include "packing/records.h"

namespace tool_pack {

namespace {

using json = nlohmann::ordered_json;

constexpr int kExitOk = 0;
constexpr int kExitSomeErrors = 1;
constexpr int kExitUsage = 2;
constexpr long long kMaxSide = 100000;  // cm, as the carton register takes
constexpr long long kMaxCount = 32767;  // a shipment's count is 16-bit

struct OrderError {
  std::string text;
};

std::string Utf8(Win1252View win) {
  return platform::Win1252ToUtf8(win);
}

// The register's cartons and, beyond its last slot, the boxes the current
// order gives by size: those are read as inner cartons but are never among
// the candidates, which the search takes from slots 1..FileLen()-1 only.
class OrderCartons : public packing::CartonSelect {
 public:
  explicit OrderCartons(packing::CartonList& reg) : reg_(reg) {}
  packing::FixtAnswer PaketFixt(std::int32_t rec) override {
    const std::int32_t first = reg_.FileLen();
    if (rec < first) return reg_.PaketFixt(rec);
    const std::size_t i = std::size_t(rec - first);
    if (i >= own_.size()) return {false, true};
    packing::PaketBuf = own_[i];
    return {true, false};
  }
  std::int32_t FileLen() override { return reg_.FileLen(); }
  // Adds a box of the order; answers the record number it is read under.
  std::int32_t Add(const packing::PaketRec& p) {
    own_.push_back(p);
    return reg_.FileLen() + std::int32_t(own_.size()) - 1;
  }
  void Clear() { own_.clear(); }

 private:
  packing::CartonList& reg_;
  std::vector<packing::PaketRec> own_;
};

long long WholeNumber(const json& v, const char* what, long long lo, long long hi) {
  if (!v.is_number_integer() && !v.is_number_unsigned()) {
    throw OrderError{std::string(what) + " must be a whole number"};
  }
  if (v.is_number_unsigned() && v.get<unsigned long long>() > (unsigned long long)hi) {
    throw OrderError{std::string(what) + " must be " + std::to_string(lo) + ".." +
                     std::to_string(hi)};
  }
  const long long n = v.get<long long>();
  if (n < lo || n > hi) {
    throw OrderError{std::string(what) + " must be " + std::to_string(lo) + ".." +
                     std::to_string(hi)};
  }
  return n;
}

struct Order {
  std::vector<std::int32_t> recs;  // per item, the record it is read under
  std::vector<long long> counts;
};

// The carton an item names: its number, or its name (the first of that name
// in number order).
std::int32_t NamedCarton(packing::CartonList& reg, const json& c) {
  if (c.is_string()) {
    const std::string name = platform::Utf8ToWin1252(c.get<std::string>()).bytes();
    for (std::size_t r = 0; r < reg.records.size(); ++r) {
      const auto& p = reg.records[r];
      if (p && p->DataStatus == 0 && p->pnamn.view() == name) return std::int32_t(r + 1);
    }
    throw OrderError{"unknown carton \"" + c.get<std::string>() + "\""};
  }
  const long long nr = WholeNumber(c, "carton", 1, 9999);
  if (!reg.PaketFixt(std::int32_t(nr)).exists) {
    throw OrderError{"unknown carton " + std::to_string(nr)};
  }
  return std::int32_t(nr);
}

Order ReadOrder(const json& j, packing::CartonList& reg, OrderCartons& cartons) {
  if (!j.is_object()) throw OrderError{"an order must be a JSON object"};
  const auto items = j.find("items");
  if (items == j.end() || !items->is_array()) throw OrderError{"\"items\" must be a list"};
  if (items->empty()) throw OrderError{"\"items\" is empty"};
  if (items->size() > std::size_t(packing::kInPaketEntries - 1)) {
    throw OrderError{"at most 999 items"};
  }
  Order o;
  long long total = 0;
  for (std::size_t i = 0; i < items->size(); ++i) {
    const json& it = (*items)[i];
    const std::string where = "item " + std::to_string(i + 1) + ": ";
    try {
      if (!it.is_object()) throw OrderError{"must be an object"};
      const auto count = it.find("count");
      if (count == it.end()) throw OrderError{"\"count\" is missing"};
      const long long n = WholeNumber(*count, "count", 1, kMaxCount);
      total += n;
      if (total > kMaxCount) throw OrderError{"more than 32767 boxes in one order"};
      std::int32_t rec = 0;
      if (const auto c = it.find("carton"); c != it.end()) {
        rec = NamedCarton(reg, *c);
      } else if (it.contains("l") || it.contains("w") || it.contains("h")) {
        packing::PaketRec p;
        std::memset(&p, 0, sizeof p);
        for (const char* side : {"l", "w", "h"}) {
          if (!it.contains(side)) throw OrderError{std::string("\"") + side + "\" is missing"};
        }
        p.box.len = std::int32_t(WholeNumber(it["l"], "l", 1, kMaxSide));
        p.box.width = std::int32_t(WholeNumber(it["w"], "w", 1, kMaxSide));
        p.box.height = std::int32_t(WholeNumber(it["h"], "h", 1, kMaxSide));
        if (!packing::DeriveBox(p.box)) throw OrderError{"the box is too large"};
        p.pnamn = "inner " + std::to_string(i + 1);
        // A box of the order is never an outer carton; its weight and
        // "denna sida upp" count as a register carton's do.
        p.flaggor = packing::kFlagNotOuter;
        if (const auto w = it.find("weight_g"); w != it.end()) {
          p.vikt = std::int32_t(WholeNumber(*w, "weight_g", 0, 100000000));
        }
        if (const auto u = it.find("upright"); u != it.end()) {
          if (!u->is_boolean()) throw OrderError{"\"upright\" must be true or false"};
          if (u->get<bool>()) p.flaggor |= packing::kFlagUpright;
        }
        rec = cartons.Add(p);
      } else {
        throw OrderError{"give \"carton\", or \"l\", \"w\" and \"h\""};
      }
      o.recs.push_back(rec);
      o.counts.push_back(n);
    } catch (const OrderError& e) {
      throw OrderError{where + e.text};
    } catch (const json::exception& e) {
      throw OrderError{where + e.what()};
    }
  }
  return o;
}

// The placements of one carton's packing, item = the order's 1-based item.
json Placements(const packing::SearchLog& log, std::span<const packing::PlacedBox> boxes) {
  json placed = json::array();
  for (const packing::PlacedBox& b : boxes) {
    if (b.item < 1 || std::size_t(b.item) > log.item_entries.size()) continue;
    placed.push_back({{"item", log.item_entries[std::size_t(b.item - 1)]},
                      {"copy", b.copy},
                      {"x", b.at_len},
                      {"y", b.at_width},
                      {"z", b.at_height},
                      {"l", b.size_len},
                      {"w", b.size_width},
                      {"h", b.size_height}});
  }
  return placed;
}

json CartonOf(std::int32_t nr, const packing::PaketRec& p) {
  return {{"nr", nr},
          {"name", Utf8(p.pnamn)},
          {"l", p.box.len},
          {"w", p.box.width},
          {"h", p.box.height}};
}

// How the searches run: their threads each, and the parcels a split may have.
struct SearchWay {
  int threads = packing::kAllCores;
  int max_parcels = packing::kNoParcelCap;
};

json Answer(const json& id, const Order& o, OrderCartons& cartons, packing::PackGrid& grid,
            const SearchWay& way) {
  std::memset(&packing::SkickaBuf, 0, sizeof packing::SkickaBuf);
  packing::ClearPaketBuf();
  for (std::size_t i = 0; i < o.recs.size(); ++i) {
    packing::SkickaBuf.pakets[i].prec = o.recs[i];
    packing::SkickaBuf.pakets[i].antal = std::int32_t(o.counts[i]);
  }
  packing::NullSearchUi ui;
  packing::SearchLog log;
  const bool found =
      packing::SearchOuterCarton(cartons, ui, grid, &log, way.threads, way.max_parcels);
  json out = json::object();
  out["id"] = id;
  if (!found) {
    out["carton"] = nullptr;
    return out;
  }
  if (!log.parcels.empty()) {
    // No single carton holds the order: "carton" null, and the parcels, each
    // with its carton, volume, air, gross weight and placements; the order's
    // volume, air and weight are those of all parcels together.
    out["carton"] = nullptr;
    json parcels = json::array();
    double volume = 0.0;
    for (const packing::Parcel& p : log.parcels) {
      volume += p.carton.box.volume;
      parcels.push_back({{"carton", CartonOf(p.rec, p.carton)},
                         {"volume_l", p.carton.box.volume},
                         {"air_l", p.airvolume},
                         {"weight_g", packing::SkickaBuf.bruttovikt > 0 ? p.gross_g : 0},
                         {"placements", Placements(log, p.placements)}});
    }
    out["volume_l"] = volume;
    out["air_l"] = packing::SkickaBuf.airvolume;
    out["weight_g"] = packing::SkickaBuf.bruttovikt;
    out["parcels"] = std::move(parcels);
    return out;
  }
  const packing::PaketRec& p = packing::PaketBuf;
  out["carton"] = CartonOf(packing::SkickaBuf.prec, p);
  out["volume_l"] = p.box.volume;
  out["air_l"] = packing::SkickaBuf.airvolume;
  out["weight_g"] = packing::SkickaBuf.bruttovikt;
  out["placements"] = Placements(log, grid.placements());
  return out;
}

// The carton file of a data directory, read once into memory.
bool ReadCartonFile(const std::string& dir, packing::CartonList& list, std::string& why) {
  if (!isam::InitBtree()) {
    why = "engine start failed";
    return false;
  }
  std::string name = dir;
  if (!name.empty() && name.back() != '/') name += '/';
  name = platform::Utf8ToWin1252(name).bytes() + "paket";
  isam::FileBlock* fb = nullptr;
  isam::OpenFileBlock(fb, name, true, false, false, false);
  bool ok = isam::IsamSuccess && fb->desc[0].Length == std::int32_t(sizeof(packing::PaketRec));
  if (ok) {
    const std::int32_t len = isam::FileLen(fb);
    packing::PaketRec p;
    for (std::int32_t r = 1; ok && r < len; ++r) {
      isam::GetRec(fb, r, &p);
      ok = isam::IsamSuccess;
      if (ok && p.DataStatus == 0) list.Put(r, p);
    }
  }
  if (!ok) {
    why = "cannot read the carton file in " + dir + ": error " + std::to_string(isam::IsamError) +
          ": " + Utf8(shell::msgtext(isam::IsamError));
  }
  isam::ExitIsam();  // closes the fileblock
  return ok;
}

// The answer to one input line (not blank): the order's, or its error.
json AnswerLine(const std::string& line, int lineNo, packing::CartonList& reg,
                OrderCartons& cartons, packing::PackGrid& grid, const SearchWay& way) {
  json id = nullptr;
  cartons.Clear();
  try {
    const json j = json::parse(line);
    if (j.is_object() && j.contains("id")) id = j["id"];
    return Answer(id, ReadOrder(j, reg, cartons), cartons, grid, way);
  } catch (const json::parse_error& e) {
    return {{"id", id}, {"error", std::string("not JSON: ") + e.what()}, {"line", lineNo}};
  } catch (const OrderError& e) {
    return {{"id", id}, {"error", e.text}, {"line", lineNo}};
  } catch (const std::bad_alloc&) {
    return {{"id", id}, {"error", "out of memory"}, {"line", lineNo}};
  }
}

// The orders between the reader, the workers and the writer: every order
// read waits in `inOrder` until it is written, and in `waiting` until a
// worker takes it. At most `limit` orders are read ahead of the writer.
class Orders {
 public:
  struct Job {
    std::string line;
    int lineNo = 0;
    json answer;  // set with `done`, under the lock
    bool done = false;
  };
  explicit Orders(std::size_t limit) : limit_(limit) {}

  void Add(std::string line, int lineNo) {
    auto job = std::make_shared<Job>();
    job->line = std::move(line);
    job->lineNo = lineNo;
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return inOrder_.size() < limit_; });
    inOrder_.push_back(job);
    waiting_.push_back(std::move(job));
    work_.notify_one();
  }
  // No more orders come.
  void Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    work_.notify_all();
    written_.notify_all();
  }
  // The next order for a worker; null once closed and none is left.
  std::shared_ptr<Job> Next() {
    std::unique_lock lock(mutex_);
    work_.wait(lock, [&] { return !waiting_.empty() || closed_; });
    if (waiting_.empty()) return nullptr;
    std::shared_ptr<Job> job = std::move(waiting_.front());
    waiting_.pop_front();
    return job;
  }
  // The answer of an order Next gave.
  void Done(Job& job, json answer) {
    const std::lock_guard lock(mutex_);
    job.answer = std::move(answer);
    job.done = true;
    written_.notify_all();
  }
  // The first order not yet written, once answered; null when closed and all
  // are written.
  std::shared_ptr<Job> NextDone() {
    std::unique_lock lock(mutex_);
    written_.wait(lock, [&] {
      return (!inOrder_.empty() && inOrder_.front()->done) || (closed_ && inOrder_.empty());
    });
    if (inOrder_.empty()) return nullptr;
    std::shared_ptr<Job> job = std::move(inOrder_.front());
    inOrder_.pop_front();
    room_.notify_one();
    return job;
  }

 private:
  const std::size_t limit_;
  std::mutex mutex_;
  std::condition_variable work_, written_, room_;
  std::deque<std::shared_ptr<Job>> inOrder_, waiting_;
  bool closed_ = false;
};

// The order workers by default: one per core.
int OrderWorkers() {
  const unsigned cores = std::thread::hardware_concurrency();
  return static_cast<int>(std::clamp(cores, 1u, 64u));
}

}  // namespace

int RunBatch(int argc, char** argv, const CartonFileReader& readCartons) {
  std::optional<std::string> dataDir, cartonFile, in, out, threadsText, parcelsText;
  for (int i = 2; i < argc; ++i) {
    const std::string opt = argv[i];
    std::optional<std::string>* slot = opt == "--data-dir"      ? &dataDir
                                       : opt == "--cartons"     ? &cartonFile
                                       : opt == "--in"          ? &in
                                       : opt == "--out"         ? &out
                                       : opt == "--threads"     ? &threadsText
                                       : opt == "--max-parcels" ? &parcelsText
                                                                : nullptr;
    if (slot == nullptr || i + 1 >= argc) {
      std::cerr << "bolviken-pack: batch: "
                << (slot == nullptr ? "unknown option \"" + opt + "\"" : opt + " needs a value")
                << "\n";
      return kExitUsage;
    }
    *slot = argv[++i];
  }
  if (dataDir.has_value() == cartonFile.has_value()) {
    std::cerr << "bolviken-pack: batch takes --data-dir DIR or --cartons FILE\n";
    return kExitUsage;
  }
  // A whole number lo..hi, or 0 with the message given.
  auto number = [](const std::optional<std::string>& text, int lo, int hi, const char* opt) {
    if (!text) return 0;
    const std::string& t = *text;
    if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(t) < lo || std::stoi(t) > hi) {
      std::cerr << "bolviken-pack: batch: " << opt << " must be " << lo << ".." << hi << "\n";
      return -1;
    }
    return std::stoi(t);
  };
  const int threads = number(threadsText, 1, 64, "--threads");
  const int maxParcels = number(parcelsText, 1, 9999, "--max-parcels");
  if (threads < 0 || maxParcels < 0) return kExitUsage;
  packing::CartonList reg;
  try {
    if (cartonFile) {
      reg = readCartons(*cartonFile);
    } else if (std::string why; !ReadCartonFile(*dataDir, reg, why)) {
      throw std::runtime_error(why);
    }
  } catch (const std::exception& e) {
    std::cerr << "bolviken-pack: batch: " << e.what() << "\n";
    return kExitUsage;
  }
  std::ifstream inFile;
  if (in && *in != "-") {
    inFile.open(*in, std::ios::binary);
    if (!inFile) {
      std::cerr << "bolviken-pack: batch: cannot read " << *in << "\n";
      return kExitUsage;
    }
  }
  std::ofstream outFile;
  if (out && *out != "-") {
    outFile.open(*out, std::ios::binary | std::ios::trunc);
    if (!outFile) {
      std::cerr << "bolviken-pack: batch: cannot write " << *out << "\n";
      return kExitUsage;
    }
  }
  std::istream& input = inFile.is_open() ? inFile : std::cin;
  std::ostream& output = outFile.is_open() ? outFile : std::cout;

  const int workers = threads > 0 ? threads : OrderWorkers();
  // One order worker searches with all cores itself; several search one
  // order each, every one on its own thread (no trials run ahead to waste).
  SearchWay way;
  way.threads = workers == 1 ? packing::kAllCores : 1;
  way.max_parcels = maxParcels > 0 ? maxParcels : packing::kNoParcelCap;
  Orders orders(std::max(4, 4 * workers));
  std::vector<std::thread> pool;
  try {
    for (int w = 0; w < workers; ++w) {
      pool.emplace_back([&orders, &reg, way] {
        OrderCartons cartons(reg);
        auto grid = std::make_unique<packing::PackGrid>();
        while (const std::shared_ptr<Orders::Job> job = orders.Next()) {
          orders.Done(*job, AnswerLine(job->line, job->lineNo, reg, cartons, *grid, way));
        }
      });
    }
  } catch (const std::system_error& e) {
    orders.Close();
    for (std::thread& t : pool) t.join();
    std::cerr << "bolviken-pack: batch: cannot start its threads: " << e.what() << "\n";
    return kExitUsage;
  }
  // The answers go out in the orders' order, each as soon as it and every
  // one before it are done, so that a caller that writes one order and
  // waits for its answer gets it.
  int status = kExitOk;
  std::thread writer([&orders, &output, &status] {
    while (const std::shared_ptr<Orders::Job> job = orders.NextDone()) {
      if (job->answer.contains("error")) status = kExitSomeErrors;
      output << job->answer.dump(-1, ' ', false, json::error_handler_t::replace) << "\n";
      output.flush();
    }
  });
  std::string line;
  for (int lineNo = 1; std::getline(input, line); ++lineNo) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    orders.Add(std::move(line), lineNo);
  }
  orders.Close();
  for (std::thread& t : pool) t.join();
  writer.join();
  return status;
}

}  // namespace tool_pack
