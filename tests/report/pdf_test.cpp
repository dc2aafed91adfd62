// End to end: a register list printed on the program's own printer object to
// the "PDF" printer, with the configuration laid out in a private home, and
// the PDF read back as text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

#include "base/messages.h"
#include "config/konfig.h"
#include "config/printer_settings.h"
#include "platform/printing/qt_printer.h"
#include "report/writer.h"
#include "support/global_state.h"
#include "support/recording_host.h"
#include "support/temp_home.h"

namespace pdf_test {
namespace {

using ::testing::ContainsRegex;
using ::testing::HasSubstr;

TEST(PdfReportTest, ThreePageRegisterListReadsBackFromThePdf) {
  const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
  if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";

  test_support::TempHome home;
  test_support::GlobalState state;  // the configuration, its printer hooks, the folder
  test_support::RecordingHost host;
  platform::MemoryStatus m;
  m.free_physical = m.total_physical = 1ull << 32;
  m.free_address_space = m.total_address_space = 1ull << 40;
  host.memory = m;
  platform::LocalTime t;
  t.year = 2026;
  t.month = 12;
  t.day = 14;
  t.hour = 7;
  t.minute = 30;
  t.second = 0;
  host.now = t;

  config::ProgramIdent = "BolvikenW6";
  config::InstallPrinterHooks();
  config::KonfigInit(config::kPackProgram, true);
  // Whatever printers this machine has, this job goes to the PDF printer.
  config::SetZText(config::RapportInst.skrivare.device, "PDF");

  std::vector<std::string> lines;
  for (int i = 1; i <= 170; ++i)
    lines.push_back("Kartong " + std::to_string(i) + " 40 x 30 x 20 cm");
  QWidget owner;
  ASSERT_TRUE(report::PrintList("Kvist: kartonger", lines, &owner));
  EXPECT_EQ(report::Job().page, 3);

  auto* qt = dynamic_cast<platform::QtPrinter*>(&platform::printer());
  ASSERT_NE(qt, nullptr);
  const QString pdf = QString::fromStdString(qt->LastPdfFile());
  EXPECT_EQ(pdf.toStdString(), home.docs() + "/BolvikenW6/text/kartonger 2026-12-14 07.30.00.pdf");
  // The window that printed shows where the file went, under the home folder.
  Win1252String shown;
  ASSERT_TRUE(shell::TakeStatusMsg(&shown));
  EXPECT_EQ(shown.bytes(), "sparad som ~/docs/BolvikenW6/text/kartonger 2026-12-14 07.30.00.pdf");

  QProcess proc;
  proc.start(pdftotext, {"-layout", pdf, "-"});
  ASSERT_TRUE(proc.waitForFinished(30000));
  ASSERT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
  const std::string text = QString::fromUtf8(proc.readAllStandardOutput()).toStdString();

  EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 3) << "pages";
  EXPECT_THAT(text, HasSubstr("Kvist: kartonger"));
  EXPECT_THAT(text, HasSubstr("Kartong 1 40 x 30 x 20 cm"));
  EXPECT_THAT(text, HasSubstr("Kartong 170 40 x 30 x 20 cm"));
  // The page number stands right-aligned after "sida:"; how many blanks the
  // text extraction keeps depends on the fonts the machine has.
  EXPECT_THAT(text, ContainsRegex("sida: +2"));
  EXPECT_THAT(text, ContainsRegex("sida: +3"));
  EXPECT_THAT(text, HasSubstr("forts..."));
  EXPECT_THAT(text, HasSubstr("2026-12-14 07:30:00"));

  // A register list printed from the program: the job name begins with the
  // main window's caption and its build stamp; the file is named after the
  // register alone (whole, though the job keeps 64 characters) and the date.
  ASSERT_TRUE(report::PrintList(
      "BolvikenW64.2024 240416 Qt 6.4.2 Mar 14 2025: SkickaKartonger Register", {"rad"}, &owner));
  EXPECT_EQ(QFileInfo(QString::fromStdString(qt->LastPdfFile())).fileName().toStdString(),
            "SkickaKartonger 2026-12-14 07.30.00.pdf");

  config::KonfigExit();
}

}  // namespace
}  // namespace pdf_test
