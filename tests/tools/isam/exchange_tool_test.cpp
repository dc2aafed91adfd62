// The spreadsheet import and export of bolviken-isam and the JSON batch of
// bolviken-pack, end to end on real files: exit statuses, what reaches
// standard output and standard error, and files left as they were when an
// import is refused.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out, err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

class ExchangeToolTest : public ::testing::Test {
 protected:
  Result Run(const std::string& tool, const std::string& args, const std::string& input = "") {
    const std::string in = tmp_.Path("stdin"), err = tmp_.Path("stderr");
    std::ofstream(in, std::ios::binary) << input;
    const std::string cmd = tool + " " + args + " <" + in + " 2>" + err;
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    r.err = ReadAll(err);
    return r;
  }
  Result Isam(const std::string& args, const std::string& input = "") {
    return Run(BOLVIKEN_ISAM_TOOL, args, input);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(tmp_.Path(name), std::ios::binary) << bytes;
    return tmp_.Path(name);
  }
  // Every file of the data directory with its bytes.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(data_)) {
      files[e.path().filename()] = ReadAll(e.path());
    }
    return files;
  }
  test_support::TempDir tmp_{"exchange-tool"};
  const std::string data_ = tmp_.Path("data");
  void SetUp() override { fs::create_directory(data_); }
};

const std::string kCartons =
    "Namn,L\xC3\xA4ngd,Bredd,H\xC3\xB6jd\n"  // a ','-file with a decimal point
    "Sko,30,20,10\n"
    "Stor,60,40,40\n"
    "Halv,12.5,3,3\n";

TEST_F(ExchangeToolTest, ImportStoresAllOrNothingAndExportWritesTheRegister) {
  const std::string file = Write("k.csv", kCartons);
  // A refused line: nothing stored, not even the register's files made.
  Result r = Isam("import --data-dir " + data_ + " --register paket --in " + file);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("k.csv: rad 4: l\xC3\xA4ngden \"12.5\" \xC3\xA4r inte ett helt antal cm"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(Files().empty());

  r = Isam("import --data-dir " + data_ + " --register paket --in " + file + " --skip-bad");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("2 kartonger importerade"), std::string::npos) << r.out;

  r = Isam("export --data-dir " + data_ + " --register paket");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "\xEF\xBB\xBFNr;Namn;L\xC3\xA4ngd (cm);Bredd (cm);H\xC3\xB6jd (cm);Volym (l);"
            "Vikt (g);Maxlast (kg);Ytterkartong;Denna sida upp\r\n"
            "0001;Sko;30;20;10;6;;;ja;nej\r\n0002;Stor;60;40;40;96;;;ja;nej\r\n");

  // Refused again on a register with data: its files stay byte for byte.
  const auto before = Files();
  r = Isam("import --data-dir " + data_ + " --register paket --in " +
           Write("bad.csv", "Namn;L\xC3\xA4ngd;Bredd;H\xC3\xB6jd\nNy;1;1;1\nSko;1;1;1\n"));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Files(), before);

  // Shipments name their cartons; a clean file stores and exits 0.
  r = Isam("import --data-dir " + data_ + " --register skicka --in " +
           Write("s.csv", "Nr;Adress 1;Kartong;Antal\n7;Anna;Sko;2\n7;Anna;Stor;1\n8;Bo;Sko;1\n"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("2 s\xC3\xA4ndningar importerade"), std::string::npos) << r.out;

  r = Isam("export --data-dir " + data_ + " --register skicka --out " + tmp_.Path("ut.csv"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(ReadAll(tmp_.Path("ut.csv")).find(";Anna;;;;0002;Stor;1;;;108;0\r\n"),
            std::string::npos)
      << ReadAll(tmp_.Path("ut.csv"));
}

// One cell of a sheet LibreOffice wrote as flat XML: its value type
// ("float", "string"; empty for an empty cell), its value when a number,
// and its text.
struct Cell {
  std::string type, value, text;
  bool operator==(const Cell&) const = default;
};

std::string XmlText(std::string s) {
  const std::pair<const char*, const char*> entities[] = {
      {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
  for (const auto& [from, to] : entities) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += 1) {
      s.replace(at, std::string_view(from).size(), to);
    }
  }
  return s;
}

std::string Attribute(const std::string& tag, const std::string& name) {
  const std::string key = " " + name + "=\"";
  const std::size_t at = tag.find(key);
  if (at == std::string::npos) return "";
  const std::size_t from = at + key.size();
  return tag.substr(from, tag.find('"', from) - from);
}

// The rows of the first sheet of a flat XML spreadsheet, each row's cells in
// order (repeated empty cells once each, trailing ones dropped).
std::vector<std::vector<Cell>> SheetRows(const std::string& xml) {
  std::vector<std::vector<Cell>> rows;
  std::size_t at = xml.find("<table:table ");
  const std::size_t end = xml.find("</table:table>", at);
  while ((at = xml.find("<table:table-row", at)) < end) {
    const std::size_t rowEnd = xml.find("</table:table-row>", at);
    std::vector<Cell> row;
    for (std::size_t c = at; (c = xml.find("<table:table-cell", c)) < rowEnd;) {
      const std::size_t tagEnd = xml.find('>', c);
      const std::string tag = xml.substr(c, tagEnd - c + 1);
      Cell cell{Attribute(tag, "office:value-type"), Attribute(tag, "office:value"), ""};
      std::size_t next = tagEnd + 1;
      if (tag.ends_with("/>") == false) {
        const std::size_t close = xml.find("</table:table-cell>", tagEnd);
        for (std::size_t p = tagEnd; (p = xml.find("<text:p>", p)) < close;) {
          p += 8;
          cell.text += XmlText(xml.substr(p, xml.find("</text:p>", p) - p));
        }
        next = close;
      }
      const std::string repeated = Attribute(tag, "table:number-columns-repeated");
      for (int n = repeated.empty() ? 1 : std::stoi(repeated); n > 0; --n) row.push_back(cell);
      c = next;
    }
    while (!row.empty() && row.back() == Cell{}) row.pop_back();
    rows.push_back(std::move(row));
    at = rowEnd;
  }
  return rows;
}

// The exported file opens in LibreOffice Calc as the cells it stands for,
// read as its import dialog offers it in a Swedish locale (";" between
// fields, UTF-8, Swedish numbers): names holding ";", quotes and å/ä/ö whole
// in one cell each, numbers with a decimal comma as numbers. Runs only where
// LibreOffice is installed (Debian `libreoffice-calc-nogui`).
TEST_F(ExchangeToolTest, ExportOpensAsCellsInLibreOfficeCalc) {
  if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  }
  const std::string list = Write("in.csv",
                                 "Namn;L\xC3\xA4ngd;Bredd;H\xC3\xB6jd;Vikt (g);Maxlast (kg);"
                                 "Ytterkartong;Denna sida upp\r\n"
                                 "\"Sk\xC3\xA5p; stort\";40;30;20;1250;12,5;ja;nej\r\n"
                                 "\"Ett \"\"bra\"\" \xC3\xA4mne\";25;20;15;;;nej;ja\r\n"
                                 "\xC3\x96l-back;35;25;30;300;;ja;nej\r\n");
  Result r = Isam("import --data-dir " + data_ + " --register paket --in " + list);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string exported = tmp_.Path("kartonger.csv");
  r = Isam("export --data-dir " + data_ + " --register paket --out " + exported);
  ASSERT_EQ(r.status, 0) << r.err;

  // A profile of its own, so that no setting of the machine's user counts.
  const std::string cmd = "cd " + tmp_.path() + " && HOME=" + tmp_.path() +
                          " timeout 300 soffice --headless -env:UserInstallation=file://" +
                          tmp_.Path("profile") +
                          " '--infilter=Text - txt - csv (StarCalc):59,34,76,1,,1053'"
                          " --convert-to fods --outdir " +
                          tmp_.Path("calc") + " " + exported + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const auto rows = SheetRows(ReadAll(tmp_.Path("calc/kartonger.fods")));

  auto text = [](const std::string& t) { return Cell{"string", "", t}; };
  auto number = [](const std::string& v) { return Cell{"float", v, ""}; };
  const Cell empty{};
  const std::vector<std::vector<Cell>> want = {
      {text("Nr"), text("Namn"), text("L\xC3\xA4ngd (cm)"), text("Bredd (cm)"),
       text("H\xC3\xB6jd (cm)"), text("Volym (l)"), text("Vikt (g)"), text("Maxlast (kg)"),
       text("Ytterkartong"), text("Denna sida upp")},
      {number("1"), text("Sk\xC3\xA5p; stort"), number("40"), number("30"), number("20"),
       number("24"), number("1250"), number("12.5"), text("ja"), text("nej")},
      {number("2"), text("Ett \"bra\" \xC3\xA4mne"), number("25"), number("20"), number("15"),
       number("7.5"), empty, empty, text("nej"), text("ja")},
      {number("3"), text("\xC3\x96l-back"), number("35"), number("25"), number("30"),
       number("26.25"), number("300"), empty, text("ja"), text("nej")},
  };
  ASSERT_EQ(rows.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    ASSERT_EQ(rows[i].size(), want[i].size()) << "row " << i + 1;
    for (std::size_t c = 0; c < want[i].size(); ++c) {
      EXPECT_EQ(rows[i][c].type, want[i][c].type) << "row " << i + 1 << ", column " << c + 1;
      EXPECT_EQ(rows[i][c].value, want[i][c].value) << "row " << i + 1 << ", column " << c + 1;
      // A number's text is as the profile's locale shows it: its value counts.
      if (want[i][c].type != "float") {
        EXPECT_EQ(rows[i][c].text, want[i][c].text) << "row " << i + 1 << ", column " << c + 1;
      }
    }
  }
}

TEST_F(ExchangeToolTest, WrongUseExitsWithTwo) {
  for (const std::string& args :
       {"import --data-dir " + data_ + " --register etikett --in x.csv",
        "import --data-dir " + data_ + " --register paket",
        "export --data-dir " + data_ + " --register kunder",
        "export --data-dir " + data_ + " --register paket",  // no files there
        "import --data-dir " + data_ + " --register paket --in " + tmp_.Path("none.csv")}) {
    const Result r = Isam(args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_FALSE(r.err.empty()) << args;
  }
}

TEST_F(ExchangeToolTest, BatchAnswersEveryOrderInOrder) {
  const std::string cartons = Write("c.txt", "1;Sko;30;20;10\n2;Stor;60;40;40\n");
  const std::string orders =
      "{\"id\": 1, \"items\": [{\"carton\": \"Sko\", \"count\": 3}]}\n"
      "not json\n"
      "{\"id\": \"b\", \"items\": [{\"carton\": 9, \"count\": 1}]}\n"
      "\n"
      "{\"id\": [3], \"items\": []}\n"
      "{\"id\": 4, \"items\": [{\"carton\": 1, \"count\": 99999999999}]}\n"
      "{\"id\": 5, \"items\": [{\"l\": 10, \"w\": 10, \"h\": 10, \"count\": 2, \"weight_g\": "
      "250}]}\n"
      "{\"id\": 6, \"items\": [{\"l\": 100, \"w\": 100, \"h\": 100, \"count\": 1}]}\n"
      "{\"id\": 7, \"items\": [{\"carton\": \"Sko\", \"count\": 20}]}\n";
  const Result r = Run(BOLVIKEN_PACK_TOOL, "batch --cartons " + cartons, orders);
  EXPECT_EQ(r.status, 1) << r.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = r.out.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(r.out.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), 8u) << r.out;
  EXPECT_EQ(lines[0].rfind("{\"id\":1,\"carton\":{\"nr\":2,\"name\":\"Stor\",\"l\":60,\"w\":40,"
                           "\"h\":40},\"volume_l\":96.0,\"air_l\":78.0,\"weight_g\":0,"
                           "\"placements\":[{\"item\":1,\"copy\":1,",
                           0),
            0u)
      << lines[0];
  EXPECT_NE(lines[1].find("\"error\":\"not JSON"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find("\"line\":2"), std::string::npos);
  EXPECT_EQ(lines[2], "{\"id\":\"b\",\"error\":\"item 1: unknown carton 9\",\"line\":3}");
  EXPECT_EQ(lines[3], "{\"id\":[3],\"error\":\"\\\"items\\\" is empty\",\"line\":5}");
  EXPECT_EQ(lines[4], "{\"id\":4,\"error\":\"item 1: count must be 1..32767\",\"line\":6}");
  EXPECT_NE(lines[5].find("\"name\":\"Sko\""), std::string::npos) << lines[5];
  EXPECT_NE(lines[5].find("\"weight_g\":500"), std::string::npos) << lines[5];
  EXPECT_EQ(lines[6], "{\"id\":6,\"carton\":null}");
  // 20 Sko (120 L) are no single carton's: "carton" null and two parcels,
  // every copy in one of them.
  const nlohmann::json split = nlohmann::json::parse(lines[7]);
  EXPECT_TRUE(split["carton"].is_null());
  ASSERT_EQ(split["parcels"].size(), 2u) << lines[7];
  EXPECT_EQ(split["parcels"][0]["carton"]["name"], "Stor");
  std::set<int> copies;
  double volume = 0;
  for (const auto& parcel : split["parcels"]) {
    volume += parcel["volume_l"].get<double>();
    for (const auto& p : parcel["placements"]) {
      EXPECT_EQ(p["item"], 1);
      EXPECT_TRUE(copies.insert(p["copy"].get<int>()).second) << p;
    }
  }
  EXPECT_EQ(copies.size(), 20u);
  EXPECT_DOUBLE_EQ(split["volume_l"].get<double>(), volume);
  EXPECT_DOUBLE_EQ(split["air_l"].get<double>(), volume - 120.0);

  // One order at a time, or several at once on threads of their own: the
  // same answers, byte for byte, in the same order.
  for (const char* threads : {"1", "3"}) {
    const Result again =
        Run(BOLVIKEN_PACK_TOOL, "batch --threads " + std::string(threads) + " --cartons " + cartons,
            orders);
    EXPECT_EQ(again.status, 1) << threads;
    EXPECT_EQ(again.out, r.out) << "--threads " << threads;
  }
  // --max-parcels 1: one carton or none, as the search answers with a cap.
  const Result single =
      Run(BOLVIKEN_PACK_TOOL, "batch --max-parcels 1 --cartons " + cartons, orders);
  EXPECT_EQ(single.out.substr(single.out.rfind('\n', single.out.size() - 2) + 1),
            "{\"id\":7,\"carton\":null}\n");
  for (const std::string bad : {"--threads 0", "--threads 65", "--threads x", "--max-parcels 0"}) {
    const Result wrong = Run(BOLVIKEN_PACK_TOOL, "batch " + bad + " --cartons " + cartons, orders);
    EXPECT_EQ(wrong.status, 2) << bad;
    EXPECT_TRUE(wrong.out.empty()) << bad;
    EXPECT_NE(wrong.err.find(bad.substr(0, bad.find(' '))), std::string::npos) << wrong.err;
  }
}

// A shop's system that writes one order and waits for its answer before it
// writes the next gets each answer while its input is still open.
TEST_F(ExchangeToolTest, BatchAnswersEachOrderBeforeTheNextComes) {
  const std::string cartons = Write("c.txt", "1;Sko;30;20;10\n2;Stor;60;40;40\n");
  int toTool[2], fromTool[2];
  ASSERT_EQ(::pipe(toTool), 0);
  ASSERT_EQ(::pipe(fromTool), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(toTool[0], 0);
    ::dup2(fromTool[1], 1);
    ::close(toTool[1]);
    ::close(fromTool[0]);
    ::execl(BOLVIKEN_PACK_TOOL, BOLVIKEN_PACK_TOOL, "batch", "--cartons", cartons.c_str(),
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(toTool[0]);
  ::close(fromTool[1]);
  // One line of the tool's answers, waiting at most a minute for it.
  std::string pending;
  auto answer = [&]() -> std::string {
    for (;;) {
      if (const auto nl = pending.find('\n'); nl != std::string::npos) {
        std::string line = pending.substr(0, nl);
        pending.erase(0, nl + 1);
        return line;
      }
      pollfd p{fromTool[0], POLLIN, 0};
      if (::poll(&p, 1, 60000) <= 0) return "(no answer)";
      char buf[4096];
      const ssize_t n = ::read(fromTool[0], buf, sizeof buf);
      if (n <= 0) return "(closed)";
      pending.append(buf, static_cast<std::size_t>(n));
    }
  };
  for (int id = 1; id <= 3; ++id) {
    const std::string order =
        "{\"id\": " + std::to_string(id) +
        ", \"items\": [{\"carton\": \"Sko\", \"count\": " + std::to_string(id) + "}]}\n";
    ASSERT_EQ(::write(toTool[1], order.data(), order.size()), static_cast<ssize_t>(order.size()));
    const std::string line = answer();
    EXPECT_EQ(line.rfind("{\"id\":" + std::to_string(id) + ",\"carton\":{", 0), 0u) << line;
  }
  ::close(toTool[1]);
  EXPECT_EQ(answer(), "(closed)");
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ::close(fromTool[0]);
}

}  // namespace
