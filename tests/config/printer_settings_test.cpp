/*
 * These tests drive the printer-settings functions in config against a recording printer that
 * stands in as the platform's printer object, and they check the printer record that those
 * functions fill, keep or apply. SetUp installs the recording printer, zeroes the record and
 * counts the live device-mode blocks. TearDown compares that count, removes the printer hooks and
 * puts the previous printer object back. The tests cover the default device mode, a failed
 * page-setup query, capturing and restoring the current printer, cancelling or accepting the
 * printer dialog, applying a record to a print job, and the printers captured at start.
 */
#include "config/printer_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "config/ememory.h"
#include "konfig_fixture.h"
#include "platform/devmode.h"
#include "platform/printing/recording_printer.h"

namespace config_test {
namespace {

using platform::GetI16;
using platform::GetU16;
namespace dm = platform::devmode;

class PrinterSettingsTest : public KonfigFixture {
 protected:
  // The recording printer is installed before any test code runs, and the block count is taken
  // after the base fixture's setup, so only blocks made by the test itself are counted.
  void SetUp() override {
    KonfigFixture::SetUp();
    previous_ = platform::SetPrinterObject(&printer_);
    std::memset(&rec_, 0, sizeof rec_);
    blocks_ = config::GlobalBlocksLive();
  }
  void TearDown() override {
    // Every call that builds a device mode must free it again before the test ends, or this count
    // comparison fails.
    EXPECT_EQ(config::GlobalBlocksLive(), blocks_) << "a device-mode block was not freed";
    // The hooks are cleared while the recording printer is still installed, because the start-up
    // test installs them and a later test must not inherit them.
    config::SetPrinterHooks(nullptr);
    platform::SetPrinterObject(previous_);
    KonfigFixture::TearDown();
  }

  platform::RecordingPrinter printer_;
  platform::Printer* previous_ = nullptr;
  config::TSkrivarRec rec_;
  std::size_t blocks_ = 0;
};

TEST_F(PrinterSettingsTest, DefaultDevModeByDriverPrivatePartSize) {
  struct Case {
    std::size_t extra;
    std::uint16_t stored;
    bool message;
  };
  // Private parts of up to 8193 bytes are stored as they are. One byte more is stored as 0 and
  // raises exactly one information box.
  const Case cases[] = {{0, 0, false}, {1, 1, false}, {8193, 8193, false}, {8194, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    host_.boxes.clear();
    // The record and the message boxes are reset for each case, so one case cannot leave data for
    // the next.
    std::memset(&rec_, 0, sizeof rec_);
    printer_.default_extra = c.extra;
    ASSERT_TRUE(config::getdefdevmode(rec_));
    EXPECT_EQ(rec_.devmode_valid, 1);
    EXPECT_EQ(GetU16(rec_.devmode, dm::kDriverExtra), c.stored);
    EXPECT_EQ(GetI16(rec_.devmode, dm::kPrintQuality), 600);
    EXPECT_EQ(config::ZText(rec_.device), "Laser");
    EXPECT_EQ(config::ZText(rec_.driver), "recording");
    EXPECT_EQ(config::ZText(rec_.port), "REC:");
    EXPECT_EQ(platform::GetU32(rec_.pagesetup, 32) & 8, 8u);
    if (c.stored > 0) {
      EXPECT_EQ(rec_.devmode_extra[0], 1);
      // For 8193 bytes, the last index 8192 gives 8192*7+1 = 57345, which is 1 as a byte.
      EXPECT_EQ(rec_.devmode_extra[c.stored - 1],
                static_cast<std::uint8_t>((c.stored - 1) * 7 + 1));
    }
    if (c.message) {
      ASSERT_EQ(host_.boxes.size(), 1u);
      EXPECT_EQ(host_.boxes[0].caption, "info");
      EXPECT_EQ(host_.boxes[0].text,
                "glodefs:skrivardrivrutinens storlek är för stor  8194 [ 8193]");
    } else {
      EXPECT_TRUE(host_.boxes.empty());
    }
  }
}

TEST_F(PrinterSettingsTest, FailedPageSetupQueryLeavesTheRecordAndAStatusMessage) {
  printer_.page_setup_error = 4105;
  // The 0xA5 fill makes any write to the record show up in the byte comparison below.
  std::memset(&rec_, 0xA5, sizeof rec_);
  config::TSkrivarRec before = rec_;
  EXPECT_FALSE(config::getdefdevmode(rec_));
  EXPECT_EQ(std::memcmp(&rec_, &before, sizeof rec_), 0);
  EXPECT_EQ(shell::MyMsg, "pagesetupdlg error: 4105");
}

TEST_F(PrinterSettingsTest, CurrentPrinterIsCapturedAndRestored) {
  printer_.SetPrinter("PDF", "drv", "port", {});
  std::memset(&rec_, 0xEE, sizeof rec_);
  config::gettheprinter(rec_);
  EXPECT_EQ(rec_.devmode_valid, 1);
  EXPECT_EQ(config::ZText(rec_.device), "PDF");
  EXPECT_EQ(config::ZText(rec_.driver), "drv");
  EXPECT_EQ(GetU16(rec_.devmode, dm::kDriverExtra), 0);
  EXPECT_EQ(rec_.devmode_extra[0], 0);                                 // the span was cleared
  // The fill value is still in the font height, so only the printer part of the record was taken.
  EXPECT_EQ(rec_.stor.height, static_cast<std::int32_t>(0xEEEEEEEE));  // fonts untouched

  printer_.SetPrinter("Laser", "", "", {});
  // A valid stored device mode selects the record's own device, PDF, over the current Laser.
  config::Setdefdevmode(rec_);
  EXPECT_EQ(printer_.device, "PDF");
  ASSERT_EQ(printer_.devmode.size(), 8416u);
  EXPECT_EQ(platform::DevModeDeviceName(printer_.devmode), "PDF");

  // With no valid device mode, the current printer stays and an error text is set instead.
  rec_.devmode_valid = 0;
  printer_.SetPrinter("Laser", "", "", {});
  config::Setdefdevmode(rec_);
  EXPECT_EQ(printer_.device, "Laser");
  EXPECT_EQ(shell::MyMsg, "Error! Kan ej finna default skrivare.");
}

TEST_F(PrinterSettingsTest, PrinterDialogCancelLeavesTheRecordByteForByte) {
  std::mt19937 rng(3);
  auto* bytes = reinterpret_cast<unsigned char*>(&rec_);
  // Seed 3 makes the random contents the same on every run, so a failure can be reproduced.
  for (std::size_t i = 0; i < sizeof rec_; ++i) bytes[i] = static_cast<unsigned char>(rng());
  rec_.devmode_valid = 1;
  config::TSkrivarRec before = rec_;
  // A dialog script that returns false plays the part of the user cancelling.
  printer_.dialog_script = [](platform::RecordingPrinter&) { return false; };
  EXPECT_FALSE(config::eprintersetupdialog(nullptr, rec_));
  EXPECT_EQ(std::memcmp(&rec_, &before, sizeof rec_), 0);
}

TEST_F(PrinterSettingsTest, PrinterDialogChoiceIsStoredAndTheRestKept) {
  config::DefaultRapportInst(2);
  rec_ = config::RapportInst.skrivare;
  rec_.columns = 3;
  config::TSkrivarRec before = rec_;
  printer_.dialog_script = [](platform::RecordingPrinter& p) {
    platform::DevModeSettings s;
    s.orientation = platform::devmode::kLandscape;
    s.paper = platform::devmode::kPaperA3;
    // The 8194 extra bytes are over the 8193 limit, so the record keeps no private part, as the
    // next checks show.
    std::vector<std::uint8_t> extra(8194, 9);  // more than a record keeps
    p.SetPrinter("PDF", "Qt PDF", "PDF:", platform::BuildDevMode("PDF", s, extra));
    return true;
  };
  ASSERT_TRUE(config::eprintersetupdialog(nullptr, rec_));
  EXPECT_EQ(rec_.devmode_valid, 1);
  EXPECT_EQ(config::ZText(rec_.device), "PDF");
  EXPECT_EQ(config::ZText(rec_.driver), "Qt PDF");
  EXPECT_EQ(config::ZText(rec_.port), "PDF:");
  EXPECT_EQ(GetI16(rec_.devmode, dm::kOrientation), 2);
  EXPECT_EQ(GetI16(rec_.devmode, dm::kPaperSize), 8);
  EXPECT_EQ(GetU16(rec_.devmode, dm::kDriverExtra), 0);
  std::string driver, device, port;
  platform::ReadDevNames(std::vector<std::uint8_t>(rec_.devnames, rec_.devnames + 496), &driver,
                         &device, &port);
  EXPECT_EQ(device, "PDF");
  EXPECT_EQ(port, "PDF:");
  // Only the first 300 bytes of the font part are compared. They must come through the dialog
  // unchanged.
  EXPECT_EQ(std::memcmp(&rec_.stor, &before.stor, 300), 0);
  EXPECT_EQ(std::memcmp(rec_.pagesetup, before.pagesetup, sizeof rec_.pagesetup), 0);
  EXPECT_EQ(rec_.columns, 3);
}

TEST_F(PrinterSettingsTest, ApplyingARecordForAPrintJob) {
  config::SetZText(rec_.device, "Laser");
  config::SetZText(rec_.driver, "hp");
  config::SetZText(rec_.port, std::string(90, 'p'));
  std::string line;
  // Without a stored device mode the named device gets an empty one.
  ASSERT_TRUE(config::ApplySkrivarRec(rec_, &line));
  EXPECT_EQ(printer_.device, "Laser");
  EXPECT_EQ(printer_.driver, "");
  EXPECT_TRUE(printer_.devmode.empty());
  // The 90-character port reaches the printer line cut to 80 characters.
  EXPECT_EQ(line, "Laser,hp," + std::string(80, 'p'));

  rec_.devmode_valid = 1;
  platform::PutI16(rec_.devmode, dm::kOrientation, 2);
  // 9000 is over the limit, so the device mode is applied with no private part and its stored size
  // reads 0.
  platform::PutU16(rec_.devmode, dm::kDriverExtra, 9000);  // damaged: not carried
  ASSERT_TRUE(config::ApplySkrivarRec(rec_, &line));
  ASSERT_EQ(printer_.devmode.size(), 8416u);
  EXPECT_EQ(GetI16(printer_.devmode.data(), dm::kOrientation), 2);
  EXPECT_EQ(GetU16(printer_.devmode.data(), dm::kDriverExtra), 0);

  // With no printers known to the platform, the record's device cannot be applied.
  printer_.printers.clear();
  EXPECT_FALSE(config::ApplySkrivarRec(rec_, &line));
}

TEST_F(PrinterSettingsTest, StartCapturesPrintersAndAFailedSelectionRebuilds) {
  config::InstallPrinterHooks();
  printer_.SetPrinter("PDF", "", "", {});
  // The start captures the platform's current printer, PDF, while every default setting is built
  // from the template's Laser.
  config::KonfigInit(config::kPackProgram, true);
  EXPECT_EQ(config::ZText(config::SavedDefaultPrinter.device), "PDF");
  EXPECT_EQ(config::ZText(config::DefPrinterTemplate.device), "Laser");
  // Every default setting starts from the template.
  EXPECT_EQ(config::ZText(config::RapportInst.skrivare.device), "Laser");
  EXPECT_EQ(config::ZText(config::EtikettInst.skrivare.device), "Laser");
  EXPECT_EQ(GetI16(config::RapportInst.skrivare.devmode, dm::kOrientation), 1);

  config::Global.datornamn = "annan dator";
  config::KonfigExit();
  // KonfigExit puts back the printer that was current when the program started.
  EXPECT_EQ(printer_.device, "PDF");  // the printer of the start is back

  // A printer selection that the platform refuses makes the file unusable.
  printer_.fail_select = true;
  host_.boxes.clear();
  config::KonfigInit(config::kPackProgram, true);
  EXPECT_TRUE(host_.boxes.empty());
  EXPECT_EQ(config::Global.datornamn, "kvistdator.DatorID.ejdef");
  printer_.fail_select = false;
  config::KonfigExit();
}

}  // namespace
}  // namespace config_test
