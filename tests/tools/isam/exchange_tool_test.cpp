// The spreadsheet import and export of bolviken-isam and the JSON batch of
// bolviken-pack, end to end on real files: exit statuses, what reaches
// standard output and standard error, and files left as they were when an
// import is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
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
}

}  // namespace
