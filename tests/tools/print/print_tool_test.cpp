// bolviken-print run as a program: labels and giro forms entered through
// their real register windows and dialogs, and a shipment's packing slip over
// stored cartons, printed with the tool to a PDF file and read back with
// pdftotext -bbox, each label's words inside its cell, each form field's
// inside its box and the slip's layers bottom up; its refusals.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "base/dates.h"
#include "config/konfig.h"
#include "config/settings_dialog.h"
#include "giro/giro_file.h"
#include "giro/giro_form_dialog.h"
#include "giro/giro_register.h"
#include "isam/access.h"
#include "labels/label_dialog.h"
#include "labels/label_register.h"
#include "labels/label_sheet.h"
#include "packing/records.h"
#include "registers/pack_files.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::HasSubstr;

struct Result {
  int status = -1;
  std::string out;  // standard output and standard error together
  std::string err;  // standard error alone
};

// Runs the tool in folder `in` (the test's own when empty); a tool that waits
// for anything is stopped after a minute (status 124).
Result RunTool(const std::string& args, const std::string& in = "") {
  const std::string err = fs::temp_directory_path() / ("print-tool-" + std::to_string(getpid()));
  std::string cmd = "timeout 60 " + std::string(BOLVIKEN_PRINT_TOOL) + " " + args + " 2>" + err;
  if (!in.empty()) cmd = "cd '" + in + "' && " + cmd;
  Result r;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::ifstream e(err);
  r.err.assign(std::istreambuf_iterator<char>(e), std::istreambuf_iterator<char>());
  fs::remove(err);
  r.out += r.err;
  return r;
}

struct Word {
  std::string text;
  double x0, y0, x1, y1;  // points from the top left of the page
  int page = 1;
};

std::vector<Word> ReadWords(const std::string& pdf) {
  QProcess proc;
  proc.start(QStringLiteral("pdftotext"), {"-bbox", QString::fromStdString(pdf), "-"});
  EXPECT_TRUE(proc.waitForFinished(30000));
  const QString html = QString::fromUtf8(proc.readAllStandardOutput());
  static const QRegularExpression re(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  std::vector<Word> words;
  int page = 0;
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0) == "<page ") {
      ++page;
      continue;
    }
    // The text as it reads, not as the markup escapes it.
    QString text = m.captured(5);
    text.replace("&quot;", "\"").replace("&apos;", "'").replace("&lt;", "<").replace("&gt;", ">");
    text.replace("&amp;", "&");
    words.push_back({text.toStdString(), m.captured(1).toDouble(), m.captured(2).toDouble(),
                     m.captured(3).toDouble(), m.captured(4).toDouble(), page});
  }
  return words;
}

// The words of a PDF as lines in reading order: page by page, top down,
// each line's words (those whose tops lie within 2 points) left to right.
std::vector<std::string> ReadLines(const std::string& pdf) {
  std::vector<Word> words = ReadWords(pdf);
  std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
    return a.page != b.page ? a.page < b.page : a.y0 < b.y0;
  });
  std::vector<std::vector<Word>> rows;
  for (const Word& w : words) {
    if (rows.empty() || rows.back().front().page != w.page || w.y0 - rows.back().front().y0 > 2)
      rows.emplace_back();
    rows.back().push_back(w);
  }
  std::vector<std::string> lines;
  for (auto& row : rows) {
    std::sort(row.begin(), row.end(), [](const Word& a, const Word& b) { return a.x0 < b.x0; });
    std::string line;
    for (const Word& w : row) line += (line.empty() ? "" : " ") + w.text;
    lines.push_back(line);
  }
  return lines;
}

class PrintToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(data_);
    std::memset(config::Global.datadir, 0, sizeof config::Global.datadir);
    std::memcpy(config::Global.datadir, data_.data(), data_.size());
    ASSERT_TRUE(isam::InitBtree());
    config::DefaultEtikettInst(1);
  }
  void TearDown() override {
    giro::CloseGiroFile();
    labels::CloseEtikettFile();
    isam::ExitIsam();
  }

  // Enters the labels through the label register window and its dialog.
  void EnterLabels(const std::vector<std::string>& texts) {
    host_.modal_script = [this](QDialog& d) {
      if (auto* reg = dynamic_cast<labels::TEEtikettRegForm*>(&d)) {
        for (const std::string& t : pending_) {
          next_ = t;
          reg->ERegFrameDlgnewbtnClick();
        }
        return 1;
      }
      auto& dlg = dynamic_cast<labels::TEtikettDlg&>(d);
      dlg.etikettMemo->setPlainText(QString::fromStdString(next_));
      dlg.okButtonClick();
      return dlg.result();
    };
    pending_ = texts;
    labels::OpenEtikettReg(nullptr);
  }

  // Enters the giro form of the giro tests through the register window of
  // `kind` and its form dialog, as the clerk would.
  void StoreGiroForm(giro::Tgirotyp kind) {
    bool stored = false;
    host_.modal_script = [&stored](QDialog& d) {
      if (auto* reg = dynamic_cast<giro::TEGiroRegForm*>(&d)) {
        reg->ERegFrameDlgnewbtnClick();
        stored = reg->LineCount() == 1;
        return 1;
      }
      auto& dlg = dynamic_cast<giro::TGiroFormDlg&>(d);
      dlg.messageMemo->setPlainText(QStringLiteral("Faktura 4711\nmars"));
      dlg.addressMemo->setPlainText(QStringLiteral("Anna Andersson\nStorgatan 9"));
      dlg.giroEdit->setText(QStringLiteral("123-4566"));
      dlg.payeeEdit->setText(QStringLiteral("Elverket"));
      dlg.litteraEdit->setText(QStringLiteral("A1"));
      dlg.accountEdit->setText(QStringLiteral("5555-5551"));
      if (dlg.referenceEdit != nullptr) dlg.referenceEdit->setText(QStringLiteral("R7"));
      dlg.amountSpin->setValue(150);
      dlg.okButtonClick();
      return dlg.result();
    };
    giro::OpenGiroReg(nullptr, kind);
    ASSERT_TRUE(stored);
  }

  test_support::TempHome home_;
  test_support::GlobalState state_;
  test_support::RecordingHost host_;
  const std::string data_ = home_.path() + "/data";
  std::vector<std::string> pending_;
  std::string next_;
};

// Points of a PDF page from the printable area's tenths of a millimetre,
// y up, on the "PDF" printer (5 mm margins).
double PtX(int tenths) {
  return (50 + tenths) / 254.0 * 72.0;
}
double PtY(int tenths) {
  return (50 - tenths) / 254.0 * 72.0;
}

TEST_F(PrintToolTest, LabelsEnteredInTheWindowPrintIntoTheirCells) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  EnterLabels({"Cecilia Carlsson\nByv\u00e4gen 2\n452 00 Str\u00f6mstad",
               "Anna Andersson\nStorgatan 1", "Bo Berg\nLysekil"});
  ASSERT_FALSE(labels::EtikettOpen);  // closed with the window

  const std::string pdf = home_.path() + "/labels.pdf";
  const Result r = RunTool("labels --data-dir " + data_ + " --out " + pdf);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("3 labels printed to " + pdf));
  ASSERT_TRUE(fs::exists(pdf));
  // Nothing else was left behind beside the file.
  for (const auto& e : fs::directory_iterator(home_.path()))
    EXPECT_FALSE(e.path().filename().string().rfind(".bolviken-print", 0) == 0) << e.path();

  // Key order: Anna, Bo, Cecilia in the first three cells of setting 1.
  const std::map<std::string, int> column = {
      {"Anna", 1},     {"Andersson", 1},     {"Storgatan", 1}, {"1", 1},
      {"Bo", 2},       {"Berg", 2},          {"Lysekil", 2},   {"Cecilia", 3},
      {"Carlsson", 3}, {"Byv\u00e4gen", 3},  {"2", 3},         {"452", 3},
      {"00", 3},       {"Str\u00f6mstad", 3}};
  const std::vector<Word> words = ReadWords(pdf);
  std::map<std::string, int> seen;
  for (const Word& w : words) {
    SCOPED_TRACE(w.text);
    auto it = column.find(w.text);
    ASSERT_NE(it, column.end());
    ++seen[w.text];
    const labels::CellRect c = labels::CellOf(config::EtikettInst, 1, it->second);
    EXPECT_GE(w.x0, PtX(c.left) - 0.5);
    EXPECT_LE(w.x1, PtX(c.right) + 0.5);
    EXPECT_GE(w.y0, PtY(c.top) - 0.5);
    EXPECT_LE(w.y1, PtY(c.bottom) + 0.5);
  }
  EXPECT_EQ(seen.size(), column.size());
}

TEST_F(PrintToolTest, ALabelSettingChangedInTheSettingsDialogMovesThePrintedLabels) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  // The program's start: the configuration file made in the private home.
  config::ProgramIdent = "BolvikenW6";
  ASSERT_TRUE(config::KonfigInit(config::kPackProgram, true));
  std::memset(config::Global.datadir, 0, sizeof config::Global.datadir);
  std::memcpy(config::Global.datadir, data_.data(), data_.size());
  EnterLabels({"A1", "B2", "C3", "D4", "E5"});

  // Label setting 2 ("Laser 6x8": six across) becomes two across, three
  // rows, with pitches and margins of its own; the dialog writes it.
  host_.modal_script = [](QDialog& d) {
    auto& dlg = dynamic_cast<config::TEKonfigDlg&>(d);
    dlg.pages->setCurrentIndex(1);
    QTest::mouseClick(dlg.etikettTabs->tab(2), Qt::LeftButton);
    const std::pair<QSpinBox*, int> values[] = {
        {dlg.EtXn, 2},      {dlg.EtYn, 3},      {dlg.EtXdeln, 1000},
        {dlg.EtYdeln, 600}, {dlg.EtXw, 900},    {dlg.EtYh, 500},
        {dlg.EtXmarg, 100}, {dlg.EtYmarg, 150}, {dlg.Etcopies, 1}};
    for (const auto& [spin, value] : values) {
      spin->selectAll();
      QTest::keyClicks(spin, QString::number(value));
    }
    QTest::mouseClick(dlg.okButton, Qt::LeftButton);
    return dlg.result();
  };
  config::TEKonfigDlg dialog(nullptr);
  platform::host().ShowModal(dialog);
  // The program ends: the selected label setting's number reaches the file.
  config::KonfigExit();

  config::TEtikettInstRec expected{};
  expected.antalkolumn = 2;
  expected.antalrader = 3;
  expected.kolumndelning = 1000;
  expected.raddelning = 600;
  expected.etikettbredd = 900;
  expected.etiketthojd = 500;
  expected.vanstermarg = 100;
  expected.topmarginal = 150;

  const std::string pdf = home_.path() + "/ny.pdf";
  const Result r = RunTool("labels --data-dir " + data_ + " --out " + pdf);
  ASSERT_EQ(r.status, 0) << r.out;
  // Five labels in key order, two to a row: the fifth starts the third row.
  const std::map<std::string, std::pair<int, int>> cell = {
      {"A1", {1, 1}}, {"B2", {1, 2}}, {"C3", {2, 1}}, {"D4", {2, 2}}, {"E5", {3, 1}}};
  const std::vector<Word> words = ReadWords(pdf);
  ASSERT_EQ(words.size(), cell.size()) << r.out;
  for (const Word& w : words) {
    SCOPED_TRACE(w.text);
    ASSERT_TRUE(cell.count(w.text));
    const auto [row, column] = cell.at(w.text);
    const labels::CellRect c = labels::CellOf(expected, row, column);
    EXPECT_GE(w.x0, PtX(c.left) - 0.5);
    EXPECT_LE(w.x1, PtX(c.right) + 0.5);
    EXPECT_GE(w.y0, PtY(c.top) - 0.5);
    EXPECT_LE(w.y1, PtY(c.bottom) + 0.5);
  }
}

TEST_F(PrintToolTest, NamedLabelsAndTheirRefusals) {
  EnterLabels({"Anna Andersson\nStorgatan 1", "Bo Berg"});
  const std::string pdf = home_.path() + "/bo.pdf";
  Result r = RunTool("labels --data-dir " + data_ + " --out " + pdf + " 'Bo Berg'");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("1 labels printed"));

  // A key that is not there: exit 1 and nothing printed.
  const std::string none = home_.path() + "/none.pdf";
  r = RunTool("labels --data-dir " + data_ + " --out " + none + " 'Bo Berg' Dora");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_THAT(r.out, HasSubstr("no label \"Dora\""));
  EXPECT_FALSE(fs::exists(none));

  struct Case {
    std::string args;
    const char* says;
  };
  const Case cases[] = {
      {"labels --data-dir " + home_.path() + "/saknas", "no data directory"},
      {"labels --data-dir " + home_.path(), "cannot open the label file"},
      {"labels --data-dir " + data_ + " --setting 0", "--setting must be"},
      {"list --data-dir " + data_, "--register is required"},
      {"list --data-dir " + data_ + " --register bankgiro", "giro"},
      {"print --data-dir " + data_, "unknown command"},
  };
  for (const Case& c : cases) {
    r = RunTool(c.args);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.says)) << c.args;
  }
  r = RunTool("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_THAT(r.out, HasSubstr("usage: bolviken-print labels"));
  r = RunTool("--version");
  EXPECT_THAT(r.out, HasSubstr("bolviken-print "));
}

TEST_F(PrintToolTest, TheLabelRegistersListPrintsItsNames) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  EnterLabels({"Anna Andersson\nStorgatan 1", "Bo Berg"});
  const std::string pdf = home_.path() + "/lista.pdf";
  const Result r = RunTool("list --data-dir " + data_ + " --register etikett --out " + pdf);
  ASSERT_EQ(r.status, 0) << r.out;
  std::string text;
  for (const Word& w : ReadWords(pdf)) text += w.text + " ";
  EXPECT_THAT(text, HasSubstr("etikettegister"));
  EXPECT_THAT(text, HasSubstr("Anna Andersson Bo Berg"));
  EXPECT_THAT(text, ::testing::Not(HasSubstr("Storgatan")));
}

TEST_F(PrintToolTest, AGiroFormPrintsEveryFieldInItsBox) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  // A field of the form: its box (dx, dy, w, h from the form's top left, in
  // tenths of a millimetre) and what it shows. A text box holds its words;
  // a comb field's characters stand from the right edge of its box leftwards
  // and read, left to right, as `comb`.
  struct Field {
    int dx, dy, w, h;
    std::vector<std::string> words;
    const char* comb = nullptr;
    double pitch = 0;
  };
  struct Form {
    const char* kind;
    std::vector<Field> fields;
  };
  const std::vector<std::string> message = {"Faktura", "4711", "mars"};
  const std::vector<std::string> address = {"Anna", "Andersson", "Storgatan", "9"};
  const Form forms[] = {
      {"plusgiro",
       {{150, 140, 900, 470, message},
        {1100, 360, 700, 220, address},
        {1100, 100, 370, 50, {"123-4566"}},
        {1100, 185, 550, 140, {"Elverket"}},
        {1100, 625, 820, 55, {"5555-5551"}},
        {1135, 780, 55, 50, {}, "150.00", 36.3}}},
      {"postgiro",
       {{1040, 140, 50, 80, {}, "R7", 63.5},
        {190, 260, 900, 320, message},
        {1170, 360, 880, 220, address},
        {1785, 140, 50, 80, {}, "123-4566", 63.5},
        {1170, 255, 880, 80, {"Elverket"}},
        {150, 700, 650, 55, {"5555-5551"}},
        {1855, 670, 55, 80, {}, "15000", 63.5}}},
      {"bankgiro",
       {{110, 90, 1930, 280, message},
        {110, 420, 1000, 180, address},
        {1180, 670, 440, 55, {"123-4566"}},
        {1150, 420, 850, 180, {"Elverket"}},
        {110, 670, 440, 55, {"5555-5551"}},
        {620, 670, 480, 55, {"150"}}}},
  };
  StoreGiroForm(giro::postgiro);  // the plus and post giro forms share one file
  StoreGiroForm(giro::bankgiro);
  // The form's cell on label setting 10.
  config::DefaultEtikettInst(10);
  const labels::CellRect cell = labels::CellOf(config::EtikettInst, 1, 1);
  for (const Form& form : forms) {
    SCOPED_TRACE(form.kind);
    const std::string pdf = home_.path() + "/" + form.kind + ".pdf";
    const Result r = RunTool("giro --data-dir " + data_ + " --kind " + form.kind +
                             " --key Elverket_A1 --setting 10 --out " + pdf);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_THAT(r.out, HasSubstr("1 giro forms printed to " + pdf));
    std::vector<Word> words = ReadWords(pdf);
    std::vector<bool> placed(words.size(), false);
    for (const Field& f : form.fields) {
      SCOPED_TRACE(f.words.empty() ? f.comb : f.words[0]);
      double left = cell.left + f.dx;
      const double right = cell.left + f.dx + f.w;
      const double top = cell.top - f.dy;
      const double bottom = cell.top - f.dy - f.h;
      // A comb's characters may stand one pitch apart and a little more
      // (the extra moves of the amount combs) from the right box leftwards.
      if (f.comb != nullptr) left = right - f.w - f.pitch * (std::strlen(f.comb) - 1) - 25;
      auto inside = [&](const Word& w) {
        return w.x0 >= PtX(static_cast<int>(left)) - 0.5 &&
               w.x1 <= PtX(static_cast<int>(right)) + 0.5 &&
               w.y0 >= PtY(static_cast<int>(top)) - 0.5 &&
               w.y1 <= PtY(static_cast<int>(bottom)) + 0.5;
      };
      if (f.comb != nullptr) {
        std::vector<const Word*> in;
        for (std::size_t i = 0; i < words.size(); ++i)
          if (!placed[i] && inside(words[i])) {
            in.push_back(&words[i]);
            placed[i] = true;
          }
        std::sort(in.begin(), in.end(), [](const Word* a, const Word* b) { return a->x0 < b->x0; });
        std::string read;
        for (const Word* w : in) read += w->text;
        EXPECT_EQ(read, f.comb);
        continue;
      }
      for (const std::string& text : f.words) {
        bool found = false;
        for (std::size_t i = 0; i < words.size() && !found; ++i)
          if (!placed[i] && words[i].text == text && inside(words[i])) found = placed[i] = true;
        EXPECT_TRUE(found) << text;
      }
    }
    // Nothing else is printed: not the littera, nor the reference on the
    // plus and bank giro forms.
    for (std::size_t i = 0; i < words.size(); ++i)
      EXPECT_TRUE(placed[i]) << "stray word " << words[i].text;
  }
}

TEST_F(PrintToolTest, GiroCopiesAndRefusals) {
  StoreGiroForm(giro::bankgiro);
  const std::string pdf = home_.path() + "/kopior.pdf";
  Result r = RunTool("giro --data-dir " + data_ +
                     " --kind bankgiro --key Elverket_A1 --copies 3 --setting 10 --out " + pdf);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("3 giro forms printed"));
  if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
    int payees = 0;
    for (const Word& w : ReadWords(pdf)) payees += w.text == "Elverket";
    EXPECT_EQ(payees, 3);
  }

  // The plus giro file does not exist yet: it is not made by printing.
  r = RunTool("giro --data-dir " + data_ + " --kind plusgiro --key Elverket_A1");
  EXPECT_EQ(r.status, 2) << r.out;
  EXPECT_THAT(r.out, HasSubstr("cannot open the giro file"));
  EXPECT_FALSE(fs::exists(data_ + "/giroP.DAT"));

  const std::string none = home_.path() + "/none.pdf";
  r = RunTool("giro --data-dir " + data_ + " --kind bankgiro --key Elverket --out " + none);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_THAT(r.out, HasSubstr("no giro form \"Elverket\""));
  EXPECT_FALSE(fs::exists(none));

  struct Case {
    std::string args;
    const char* says;
  };
  const std::string giro = "giro --data-dir " + data_;
  const Case cases[] = {
      {giro + " --key Elverket_A1", "--kind is required"},
      {giro + " --kind bankgiro1 --key x", "unknown giro kind"},
      {giro + " --kind bankgiro", "--key is required"},
      {giro + " --kind bankgiro --key x --copies 0", "--copies must be"},
      {giro + " --kind bankgiro --key x --copies 100", "--copies must be"},
  };
  for (const Case& c : cases) {
    r = RunTool(c.args);
    EXPECT_EQ(r.status, 2) << c.args << "\n" << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.says)) << c.args;
  }
}

// Relative paths of the command line are the current folder's, although the
// tool, as the program, changes into the program's data folder at start.
TEST_F(PrintToolTest, RelativePathsAreTakenFromTheCurrentFolder) {
  EnterLabels({"Anna Andersson"});
  const std::string work = home_.path() + "/arbete";
  fs::create_directories(work);
  const Result r = RunTool("labels --data-dir ../data --out ut.pdf", work);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("1 labels printed to " + work + "/ut.pdf"));
  EXPECT_TRUE(fs::exists(work + "/ut.pdf"));
  EXPECT_FALSE(fs::exists(home_.docs() + "/BolvikenW6/data/ut.pdf"));
}

// A register the program has open refuses the tool, which says so instead of
// the engine's bare "Generellt fel"; standard error carries the tool's own
// words only, also when it prints.
TEST_F(PrintToolTest, ARegisterTheProgramHasOpenIsNamedAndStandardErrorStaysClean) {
  EnterLabels({"Anna Andersson"});
  StoreGiroForm(giro::bankgiro);
  const std::string pdf = home_.path() + "/ren.pdf";
  Result r = RunTool("labels --data-dir " + data_ + " --out " + pdf);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.err, "");

  struct Case {
    const char* what;
    std::function<void()> open;
    std::string args;
  };
  const Case cases[] = {
      {"label file", [] { labels::OpenEtikettFile(false); }, "labels --data-dir " + data_},
      {"giro file", [] { giro::OpenGiroFile(giro::bankgiro, false); },
       "giro --data-dir " + data_ + " --kind bankgiro --key Elverket_A1"},
      {"label register's list", [] { labels::OpenEtikettFile(false); },
       "list --data-dir " + data_ + " --register etikett"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.open();  // as the program holds it while its register window is open
    r = RunTool(c.args + " --out " + pdf);
    EXPECT_EQ(r.status, 2) << r.out;
    EXPECT_THAT(r.err, HasSubstr("the register is open in the program (here or on another "
                                 "station); close it there and try again (error 10140"));
    labels::CloseEtikettFile();
    giro::CloseGiroFile();
  }
}

// A label setting with fewer than one copy of each label, for which the
// windows ask, prints one copy in the tool, which says so and waits for
// nothing.
TEST_F(PrintToolTest, ALabelSettingWithoutCopiesPrintsOneAndSaysSo) {
  config::ProgramIdent = "BolvikenW6";
  ASSERT_TRUE(config::KonfigInit(config::kPackProgram, true));
  std::memset(config::Global.datadir, 0, sizeof config::Global.datadir);
  std::memcpy(config::Global.datadir, data_.data(), data_.size());
  // Label setting 3 selected with no copies; the program's exit writes it.
  ASSERT_TRUE(config::OpenKonfigFile());
  // Setting 10, the one a giro form fits, without copies too.
  ASSERT_TRUE(config::ReadEtikettInst(10));
  config::EtikettInst.antalkopior = 0;
  config::WriteEtikettInst(10);
  ASSERT_TRUE(config::ReadEtikettInst(3));
  config::CloseKonfigFile();
  config::EtikettInst.antalkopior = 0;
  config::Global.etikettnr = 3;
  config::KonfigExit();
  EnterLabels({"Anna Andersson", "Bo Berg"});
  StoreGiroForm(giro::bankgiro);

  const std::string pdf = home_.path() + "/en.pdf";
  const std::string says =
      "label setting 3 \"Laser 2x8\" asks for 0 copies of each label; 1 is printed";
  Result r = RunTool("labels --data-dir " + data_ + " --setting 3 --out " + pdf);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("2 labels printed"));
  EXPECT_THAT(r.err, HasSubstr(says));
  if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
    int annas = 0;
    for (const Word& w : ReadWords(pdf)) annas += w.text == "Anna";
    EXPECT_EQ(annas, 1);
  }
  r = RunTool("giro --data-dir " + data_ +
              " --kind bankgiro --key Elverket_A1 --setting 10 --out " + pdf);
  // Setting 10 holds one bank giro form per sheet, also in the PDF
  // printer's narrower printable area.
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_THAT(r.err, HasSubstr("label setting 10 "));
  EXPECT_THAT(r.err, HasSubstr("asks for 0 copies of each label; 1 is printed"));
}

TEST_F(PrintToolTest, TheGiroRegistersListsPrintTheirLines) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  StoreGiroForm(giro::plusgiro);
  const std::string pdf = home_.path() + "/girolista.pdf";
  const Result r = RunTool("list --data-dir " + data_ + " --register plusgiro --out " + pdf);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("1 lines printed"));
  std::string text;
  for (const Word& w : ReadWords(pdf)) text += w.text + " ";
  EXPECT_THAT(text, HasSubstr("giroregister"));
  EXPECT_THAT(text, HasSubstr("123-4566........ Elverket_A1"));
}

// Files written before weights: each carton prints its one line, as before.
TEST_F(PrintToolTest, OldCartonFilesPrintOneLineACarton) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  for (const char* f : {"paket.DAT", "paket.IX", "skicka.DAT", "skicka.IX"})
    fs::copy_file(std::string(BOLVIKEN_TEST_DATA) + "/pack_old/" + f, data_ + "/" + f);
  const std::string pdf = home_.path() + "/gamla.pdf";
  const Result r = RunTool("list --data-dir " + data_ + " --register paket --out " + pdf);
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<std::string> lines = ReadLines(pdf);
  auto first = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("0001 ", 0) == 0; });
  ASSERT_NE(first, lines.end());
  const std::vector<std::string> expected = {"0001 Liten 30 \u00d7 20 \u00d7 10 cm 6.00 L",
                                             "0002 Mellan 40 \u00d7 30 \u00d7 20 cm 24.00 L",
                                             "0003 Stor 60 \u00d7 40 \u00d7 40 cm 96.00 L",
                                             "0004 Sko 33 \u00d7 22 \u00d7 12 cm 8.71 L",
                                             "0005 Bok 25 \u00d7 18 \u00d7 4 cm 1.80 L"};
  ASSERT_GT(lines.end() - first, std::ptrdiff_t(expected.size()));
  EXPECT_EQ(std::vector<std::string>(first, first + std::ptrdiff_t(expected.size())), expected);
  // Then the page's foot, no line of weights.
  EXPECT_THAT(first[std::ptrdiff_t(expected.size())], HasSubstr("www.example.com"));
}

// Stores a carton of those inner dimensions; answers its record number.
std::int32_t StoreCarton(const char* name, int l, int w, int h, std::uint8_t flaggor = 0) {
  packing::ClearPaketBuf();
  packing::PaketBuf.pnamn = name;
  packing::PaketBuf.flaggor = flaggor;
  packing::PaketBuf.box.len = l;
  packing::PaketBuf.box.width = w;
  packing::PaketBuf.box.height = h;
  packing::DeriveBox(packing::PaketBuf.box);
  std::int32_t rec = 0;
  registers::PaketAdd(true, rec);
  EXPECT_TRUE(isam::IsamSuccess);
  return rec;
}

// Stores a shipment of those inner cartons (record number, count); answers
// its record number.
std::int32_t StoreShipment(std::vector<std::pair<std::int32_t, int>> inner) {
  registers::ClearSkickaBuf();
  packing::SkickaBuf.Date = "2024-04-08";
  packing::SkickaBuf.adr[0] = "Kund AB";
  packing::SkickaBuf.adr[1] = "Storgatan 1";
  for (std::size_t i = 0; i < inner.size(); ++i)
    packing::SkickaBuf.pakets[i] = {inner[i].first, inner[i].second};
  std::int32_t rec = 0;
  registers::SkickaAdd(true, rec);
  EXPECT_TRUE(isam::IsamSuccess);
  return rec;
}

// The cartons of the packing slip tests: four outer cartons of which "platt"
// holds the volume but not the height of a "Kub", and two inner cartons;
// shipment 1 packs 6 "Sko" and 2 "Kub" (52 L) into "stor", shipment 2 packs
// 30 "Kub" and a "stång" that no outer carton holds (so not even a split)
// into nothing, shipment 3 lists no carton with a count.
class PackingSlipToolTest : public PrintToolTest {
 protected:
  void SetUp() override {
    PrintToolTest::SetUp();
    registers::PackKeys = isam::KeyDescriptions{};
    registers::PackKeys[1].KeyLength = 4;
    registers::OpenPackFiles(true);
    ASSERT_TRUE(registers::FilesOpen);
    StoreCarton("liten", 20, 20, 20);   // 8 L
    StoreCarton("platt", 100, 60, 10);  // 60 L, 10 cm high
    StoreCarton("stor", 60, 40, 40);    // 96 L
    const std::int32_t sko = StoreCarton("Sko", 30, 20, 10);
    const std::int32_t kub = StoreCarton("Kub", 20, 20, 20);
    StoreCarton(
        "l\xE5"
        "da",
        20, 20, 60);  // 24 L
    const std::int32_t stang = StoreCarton("st\xE5ng", 150, 10, 10, packing::kFlagNotOuter);
    StoreShipment({{sko, 6}, {kub, 2}});
    StoreShipment({{kub, 30}, {stang, 1}});
    StoreShipment({{kub, 0}});
    registers::ClosePackFiles();
  }
};

TEST_F(PackingSlipToolTest, TheSlipListsTheLayersBottomUpAndWhyNotSmaller) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  const std::string pdf = home_.path() + "/packsedel.pdf";
  const Result r = RunTool("packing --data-dir " + data_ + " --shipment 1 --out " + pdf);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("packing slip of shipment 1 printed to " + pdf));
  const std::vector<std::string> lines = ReadLines(pdf);
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  SCOPED_TRACE(all);

  // The sections in their order, each found after the one before.
  const std::vector<std::string> sections = {"packsedel 0001", "Kund AB",
                                             "Storgatan 1",    "ytterkartong",
                                             "0003 \"stor\"",  "60 \u00d7 40 \u00d7 40 cm",
                                             "innerpaket",     "packning lager f\u00f6r lager",
                                             "3D-bild",        "varf\u00f6r inte mindre"};
  std::size_t at = 0;
  for (const std::string& s : sections) {
    SCOPED_TRACE(s);
    while (at < lines.size() && lines[at].find(s) == std::string::npos) ++at;
    ASSERT_LT(at, lines.size());
  }

  // The inner cartons with their counts.
  EXPECT_THAT(all, ContainsRegex("1 6 st \"Sko\" 30 \u00d7 20 \u00d7 10 6.00"));
  EXPECT_THAT(all, ContainsRegex("2 2 st \"Kub\" 20 \u00d7 20 \u00d7 20 8.00"));
  EXPECT_THAT(all, HasSubstr("totalt 8 paket, 52.00 L"));

  // The layers are numbered 1, 2, ... down the slip, the first on the
  // bottom; their lines name every box once: 6 "Sko" and 2 "Kub".
  static const std::regex layer("^lager (\\d+)");
  static const std::regex group(
      "^(\\d+): (\\d+) st \"([^\"]*)\", sida ned\u00e5t (\\d+) \u00d7 (\\d+) cm");
  int layers = 0;
  std::map<std::string, int> counted;
  for (const std::string& l : lines) {
    std::smatch m;
    if (std::regex_search(l, m, layer)) {
      EXPECT_EQ(std::stoi(m[1]), ++layers) << l;
      if (layers == 1) {
        EXPECT_THAT(l, HasSubstr("p\u00e5 botten"));
      }
    } else if (std::regex_search(l, m, group)) {
      EXPECT_GT(layers, 0) << l;
      counted[m[3]] += std::stoi(m[2]);
    }
  }
  EXPECT_GE(layers, 2);
  EXPECT_EQ(counted, (std::map<std::string, int>{{"Sko", 6}, {"Kub", 2}}));

  // Why not smaller: too small by volume, too low for a "Kub", the chosen
  // one last.
  const std::size_t why = all.find("varf\u00f6r inte mindre");
  ASSERT_NE(why, std::string::npos);
  const std::string list = all.substr(why);
  const std::vector<std::string> reasons = {
      "0001 \"liten\", 20 \u00d7 20 \u00d7 20 cm, 8.00 L: f\u00f6r liten volym",
      "0006 \"l\u00e5da\", 20 \u00d7 20 \u00d7 60 cm, 24.00 L: f\u00f6r liten volym",
      "0002 \"platt\", 100 \u00d7 60 \u00d7 10 cm, 60.00 L: 6 av 8 paket fick plats, \"Kub\" fick "
      "ej plats",
      "0003 \"stor\", 60 \u00d7 40 \u00d7 40 cm, 96.00 L: vald, alla 8 paket fick plats"};
  std::size_t from = 0;
  std::string joined = list;
  std::replace(joined.begin(), joined.end(), '\n', ' ');
  for (const std::string& reason : reasons) {
    const std::size_t found = joined.find(reason, from);
    EXPECT_NE(found, std::string::npos) << reason;
    if (found != std::string::npos) from = found;
  }
}

// The carton list prints as the register window prints it: the sides and
// the volume in columns after the names, and a carton's weight, load and
// rules on a line of their own below it; cartons without them one line each.
TEST_F(PackingSlipToolTest, TheCartonListPrintsItsColumnsAndWeights) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  registers::OpenPackFiles(false);
  ASSERT_TRUE(registers::FilesOpen);
  packing::ClearPaketBuf();
  packing::PaketBuf.pnamn = "tung";
  packing::PaketBuf.box.len = 50, packing::PaketBuf.box.width = 40,
  packing::PaketBuf.box.height = 30;
  packing::DeriveBox(packing::PaketBuf.box);
  packing::PaketBuf.vikt = 900;
  packing::PaketBuf.maxlast = 15000;
  packing::PaketBuf.flaggor = packing::kFlagNotOuter | packing::kFlagUpright;
  std::int32_t rec = 0;
  registers::PaketAdd(true, rec);
  ASSERT_TRUE(isam::IsamSuccess);
  registers::ClosePackFiles();

  const std::string pdf = home_.path() + "/kartonger.pdf";
  const Result r = RunTool("list --data-dir " + data_ + " --register paket --out " + pdf);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("8 lines printed"));
  const std::vector<std::string> lines = ReadLines(pdf);
  auto first = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("0001 ", 0) == 0; });
  ASSERT_NE(first, lines.end());
  const std::vector<std::string> expected = {
      "0001 liten 20 \u00d7 20 \u00d7 20 cm 8.00 L",
      "0002 platt 100 \u00d7 60 \u00d7 10 cm 60.00 L",
      "0003 stor 60 \u00d7 40 \u00d7 40 cm 96.00 L",
      "0004 Sko 30 \u00d7 20 \u00d7 10 cm 6.00 L",
      "0005 Kub 20 \u00d7 20 \u00d7 20 cm 8.00 L",
      "0006 l\u00e5da 20 \u00d7 20 \u00d7 60 cm 24.00 L",
      "0007 st\u00e5ng 150 \u00d7 10 \u00d7 10 cm 15.00 L",
      "ej ytterkartong",
      "0008 tung 50 \u00d7 40 \u00d7 30 cm 60.00 L",
      "vikt 900 g maxlast 15,0 kg ej ytterkartong, denna sida upp",
  };
  ASSERT_GE(lines.end() - first, std::ptrdiff_t(expected.size()));
  EXPECT_EQ(std::vector<std::string>(first, first + std::ptrdiff_t(expected.size())), expected);
}

// Shipment 2 without its "stång" (30 "Kub", which no carton holds) stored
// split over three "stor" (12, 12 and 6 "Kub"): the slip packs the stored
// parcels again and has a section for each, read back from the PDF.
TEST_F(PackingSlipToolTest, AStoredSplitPrintsASectionPerParcel) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty())
    GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  registers::OpenPackFiles(false);
  ASSERT_TRUE(registers::FilesOpen);
  bool exst = false, end = false;
  std::int32_t rc = 2;
  registers::SkickaFixt(isam::RcRtn, "", rc, exst, end);
  ASSERT_TRUE(exst);
  std::vector<registers::KolliRec> parcels(3);
  const int counts[3] = {12, 12, 6};
  for (int k = 0; k < 3; ++k) {
    std::memset(&parcels[k], 0, sizeof parcels[k]);
    parcels[k].prec = 3;
    parcels[k].pakets[0] = {packing::SkickaBuf.pakets[0].prec, counts[k]};
    parcels[k].antal = counts[k];
  }
  packing::SkickaBuf.pakets[1].antal = 0;  // the "stång" stays behind
  packing::SkickaBuf.prec = 3;
  registers::SkickaParcels = parcels;
  registers::SkickaPut(2);
  ASSERT_EQ(packing::SkickaBuf.kolli, 3);
  registers::ClosePackFiles();

  const std::string pdf = home_.path() + "/kolli.pdf";
  const Result r = RunTool("packing --data-dir " + data_ + " --shipment 2 --out " + pdf);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("(3 parcels)"));
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("no longer pack")));
  const std::vector<std::string> lines = ReadLines(pdf);
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  SCOPED_TRACE(all);
  const std::vector<std::string> sections = {
      "packsedel 0002",
      "3 kolli",
      "kolli 1: 0003 \"stor\", 12 paket, 96.00 L, luft 0.00 L",
      "kolli 3: 0003 \"stor\", 6 paket, 96.00 L, luft 48.00 L",
      "innerpaket",
      "30 st \"Kub\"",
      "kolli 1 av 3",
      "innerpaket i kolli 1",
      "12 st \"Kub\"",
      "lager 1",
      "kolli 2 av 3",
      "kolli 3 av 3",
      "6 st \"Kub\"",
      "lager 1",
      "3D-bild",
      "varf\u00f6r inte mindre"};
  std::size_t at = 0;
  for (const std::string& s : sections) {
    SCOPED_TRACE(s);
    while (at < lines.size() && lines[at].find(s) == std::string::npos) ++at;
    ASSERT_LT(at, lines.size());
  }
}

TEST_F(PackingSlipToolTest, ASlipWithoutACartonAndTheRefusals) {
  const std::string pdf = home_.path() + "/ingen.pdf";
  Result r = RunTool("packing --data-dir " + data_ + " --shipment 2 --out " + pdf);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_THAT(r.out, HasSubstr("(no outer carton found)"));
  if (!QStandardPaths::findExecutable("pdftotext").isEmpty()) {
    std::string all;
    for (const std::string& l : ReadLines(pdf)) all += l + " ";
    EXPECT_THAT(all, HasSubstr("Kan ej finna n\u00e5gon Paketkartong stor nog i registret!"));
    EXPECT_THAT(all, HasSubstr("30 st \"Kub\""));
    // Every carton of the register, and no layers.
    for (const char* name : {"liten", "platt", "stor", "Sko", "Kub", "l\u00e5da"})
      EXPECT_THAT(all, HasSubstr(std::string("\"") + name + "\", ")) << name;
    EXPECT_THAT(all, ::testing::Not(HasSubstr("lager 1")));
  }

  struct Case {
    std::string args;
    int status;
    const char* says;
  };
  const std::string packing = "packing --data-dir " + data_;
  const Case cases[] = {
      {packing, 2, "--shipment is required"},
      {packing + " --shipment 0", 2, "--shipment must be"},
      {packing + " --shipment x1", 2, "--shipment must be"},
      {packing + " --shipment 4", 1, "no shipment 4"},
      {packing + " --shipment 3", 2, "lists no inner carton"},
      {"packing --data-dir " + home_.path() + " --shipment 1", 2,
       "cannot open the carton and shipment files"},
  };
  for (const Case& c : cases) {
    const std::string out = home_.path() + "/refused.pdf";
    r = RunTool(c.args + " --out " + out);
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_THAT(r.out, HasSubstr(c.says)) << c.args;
    EXPECT_FALSE(fs::exists(out)) << c.args;
  }
}

}  // namespace
