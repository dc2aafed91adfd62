/*
 * Moves printer settings between a `TSkrivarRec` and the printer object. Three paths fill a
 * record: `getdefdevmode` from the default page setup, `gettheprinter` from the current printer,
 * and `eprintersetupdialog` from the printer dialog. Three paths apply a record: `Setdefdevmode`,
 * `SelectRapportPrinter` and `ApplySkrivarRec`. A device mode comes in through `StoreDevMode` and
 * goes out as the 8416-byte buffer that `DevModeBuffer` assembles in a global block.
 * `InstallPrinterHooks` routes the start and exit steps of `KonfigInit`/`KonfigExit` to these
 * functions through `QtPrinterHooks`.
 */
#include "config/printer_settings.h"

#include <algorithm>
#include <cstring>

#include "base/messages.h"
#include "base/text.h"
#include "config/ememory.h"
#include "platform/devmode.h"
#include "platform/printing/printer.h"
#include "platform/printing/qt_printer.h"

namespace config {

namespace {

namespace dm = platform::devmode;

// The record's device-mode span: fixed part, private part and the three
// reserved bytes after it, cleared together before a new device mode goes in.
constexpr std::size_t kDevModeSpan = 8416;
// Ties the span to the record layout: 220 fixed bytes, 8193 private bytes and 3 reserved bytes
// make 8416. If the layout changes, the build fails instead of a clear spilling into the
// page-setup block.
static_assert(offsetof(TSkrivarRec, pagesetup) - offsetof(TSkrivarRec, devmode) == kDevModeSpan);

// Clears only the device-mode span. Names, fonts, page setup and columns keep their bytes.
void ClearDevMode(TSkrivarRec& r) {
  std::memset(r.devmode, 0, kDevModeSpan);
}

std::uint16_t ExtraSize(const std::uint8_t* fixed) {
  // The private part's length as the buffer itself states it, a 16-bit little-endian value inside
  // the fixed part.
  return platform::GetU16(fixed, dm::kDriverExtra);
}

// Copies a device-mode buffer from the printer object into `r`: the fixed part,
// and the private part when it is 1..`limit` bytes and really there (else the
// record's driver-extra size is 0). Answers the driver-extra size the buffer named.
std::size_t StoreDevMode(TSkrivarRec& r, const std::vector<std::uint8_t>& buf, std::size_t limit) {
  // A buffer shorter than the fixed part leaves the record untouched and answers 0.
  if (buf.size() < dm::kFixedSize) return 0;
  std::memcpy(r.devmode, buf.data(), dm::kFixedSize);
  std::size_t e = ExtraSize(buf.data());
  // Example: a buffer that names 9000 bytes with a limit of 8193 gets its fixed part copied but
  // not its private part. The stored size becomes 0 and the function answers 9000, so the caller
  // can report it. A buffer that names 500 bytes but is only 600 bytes long, less than 220 + 500,
  // is also stored with size 0.
  if (e > 0 && e <= limit && buf.size() >= dm::kFixedSize + e) {
    std::memcpy(r.devmode_extra, buf.data() + dm::kFixedSize, e);
  } else {
    platform::PutU16(r.devmode, dm::kDriverExtra, 0);
  }
  return e;
}

void StoreNames(TSkrivarRec& r, const std::string& driver, const std::string& device,
                const std::string& port) {
  // Cut to 80 so the 81-byte fields keep their terminator.
  SetZText(r.driver, driver.substr(0, 80));
  SetZText(r.device, device.substr(0, 80));
  SetZText(r.port, port.substr(0, 80));
}

// The PDF printer writes into the running program's text folder; the folder
// is named after ProgramIdent, which the program sets just before the
// configuration is read, so it is taken then.
void UseProgramTextFolder() {
  // Only the Qt printer has a PDF folder; any other printer object is left alone.
  if (auto* qt = dynamic_cast<platform::QtPrinter*>(&platform::printer()))
    qt->SetPdfFolder(TextDir());
}

class QtPrinterHooks : public PrinterHooks {
 public:
  void GetThePrinter(TSkrivarRec& r) override {
    // Set again at capture because `ProgramIdent`, and with it `TextDir()`, may have changed since
    // the hooks were installed.
    UseProgramTextFolder();
    gettheprinter(r);
  }
  bool GetDefDevMode(TSkrivarRec& r) override { return getdefdevmode(r); }
  bool SelectRapportPrinter() override { return config::SelectRapportPrinter(); }
  void SetDefDevMode(const TSkrivarRec& r) override { Setdefdevmode(r); }
};

}  // namespace

std::vector<std::uint8_t> DevModeBuffer(const TSkrivarRec& r, const char* label) {
  std::vector<std::uint8_t> out;
  // The label names the caller to the block functions. A failed allocation answers an empty
  // buffer, which callers pass on as no device mode.
  GlobalHandle h = GlobalAllocBlock(kDevModeSpan, label);
  if (h == nullptr) return out;
  std::uint8_t* p = GlobalLockBlock(h, label);
  if (p != nullptr) {
    if (r.devmode_valid == 1) {
      std::memcpy(p, r.devmode, dm::kFixedSize);
      std::size_t e = ExtraSize(r.devmode);
      // The same limit as on the way in: a private part is copied only when its stated size fits
      // the record's field.
      if (e > 0 && e <= dm::kExtraMax)
        std::memcpy(p + dm::kFixedSize, r.devmode_extra, e);
      else
        platform::PutU16(p, dm::kDriverExtra, 0);
    }
    out.assign(p, p + kDevModeSpan);
    GlobalUnlockBlock(h, label);
  }
  GlobalFreeBlock(h, label);
  return out;
}

bool getdefdevmode(TSkrivarRec& r) {
  platform::PageSetupResult res;
  int error = 0;
  // Nothing has been written to `r` before this return, so a failed query leaves it as it was.
  if (!platform::printer().DefaultPageSetup(&res, &error)) {
    shell::MyMsg = "pagesetupdlg error: " + std::to_string(error);
    return false;
  }
  if (res.devmode.size() >= dm::kFixedSize) {
    std::size_t e = StoreDevMode(r, res.devmode, dm::kExtraMax);
    // The box reports the size against the limit. The record still receives the fixed part, with a
    // private size of 0.
    if (e > dm::kExtraMax) {
      shell::MsgBox(shell::kInfo,
                    Win1252String("glodefs:skrivardrivrutinens storlek \xE4r f\xF6r stor " +
                                  shell::IntRight(static_cast<std::int64_t>(e), 5) + " [" +
                                  shell::IntRight(dm::kExtraMax, 5) + "]"));
    }
  }
  if (!res.devnames.empty()) {
    // Zeroed first so that a shorter block from the platform leaves no bytes of the previous
    // printer behind.
    std::memset(r.devnames, 0, sizeof r.devnames);
    std::memcpy(r.devnames, res.devnames.data(), std::min(res.devnames.size(), sizeof r.devnames));
    std::string driver, device, port;
    platform::ReadDevNames(res.devnames, &driver, &device, &port);
    StoreNames(r, driver, device, port);
  }
  std::memset(r.pagesetup, 0, sizeof r.pagesetup);
  std::memcpy(r.pagesetup, res.pagesetup.data(),
              std::min(res.pagesetup.size(), sizeof r.pagesetup));
  // Set once the page setup is stored, even when the returned device mode was shorter than the
  // fixed part and so was not copied.
  r.devmode_valid = 1;
  return true;
}

void gettheprinter(TSkrivarRec& r) {
  std::string device, driver, port;
  std::vector<std::uint8_t> buf;
  platform::Printer& p = platform::printer();
  p.GetPrinter(&device, &driver, &port, &buf);
  p.Refresh();
  // Without a usable device mode the record, including its names, keeps what it held.
  if (buf.size() < dm::kFixedSize) return;
  ClearDevMode(r);
  r.devmode_valid = 1;
  StoreDevMode(r, buf, dm::kExtraMax);
  StoreNames(r, driver, device, port);
}

void Setdefdevmode(const TSkrivarRec& r) {
  // A record with no stored device mode changes no printer; only the status message reports it.
  if (r.devmode_valid != 1) {
    shell::MyMsg = "Error! Kan ej finna default skrivare.";
    return;
  }
  std::vector<std::uint8_t> buf = DevModeBuffer(r, "Setdefdevmode");
  platform::printer().SetPrinter(ZText(r.device), ZText(r.driver), ZText(r.port), buf);
}

bool SelectRapportPrinter() {
  // Selects by device name alone, without the record's device mode.
  return platform::printer().SetPrinter(ZText(RapportInst.skrivare.device), "", "", {});
}

bool eprintersetupdialog(QWidget* owner, TSkrivarRec& r) {
  platform::Printer& p = platform::printer();
  std::vector<std::uint8_t> buf = DevModeBuffer(r, "eprintersetupdialog");
  bool ok = p.SetPrinter(ZText(r.device), ZText(r.driver), ZText(r.port), buf);
  p.Refresh();
  // When the selection fails or the index lies past the list, index -1 is set before the dialog
  // opens.
  if (!ok || p.PrinterIndex() >= static_cast<int>(p.Printers().size())) p.SetPrinterIndex(-1);
  // Cancel returns here, before any write to `r`.
  if (!p.PrintDialog(owner)) return false;

  std::string device, driver, port;
  std::vector<std::uint8_t> chosen;
  p.GetPrinter(&device, &driver, &port, &chosen);
  ClearDevMode(r);
  r.devmode_valid = 1;
  StoreDevMode(r, chosen, dm::kExtraMax);
  StoreNames(r, driver, device, port);
  std::vector<std::uint8_t> names = platform::BuildDevNames(driver, device, port);
  std::memcpy(r.devnames, names.data(), std::min(names.size(), sizeof r.devnames));
  return true;
}

bool ApplySkrivarRec(const TSkrivarRec& r, std::string* printerLine) {
  platform::Printer& p = platform::printer();
  // With no printers listed, `printerLine` is not touched either.
  if (p.Printers().empty()) return false;
  std::vector<std::uint8_t> buf;
  if (r.devmode_valid == 1) buf = DevModeBuffer(r, "printerinit");
  // Only the device name and the device mode are passed; the stored driver and port are not.
  p.SetPrinter(ZText(r.device), "", "", buf);
  if (printerLine != nullptr) {
    std::string line = ZText(r.device) + "," + ZText(r.driver) + "," + ZText(r.port);
    *printerLine = line.substr(0, 160);
  }
  return true;
}

void InstallPrinterHooks() {
  static QtPrinterHooks hooks;
  SetPrinterHooks(&hooks);
  UseProgramTextFolder();
}

}  // namespace config
