// The printer object: the process's one current printer, through which all
// printing goes (reports, labels, giro forms).
//
// It keeps the list of printers with the index of the selected one, the
// selection's device-mode buffer (platform/devmode.h), the document
// title, the document state (begin, end, new page, abort) and a canvas:
// fonts, text out and text extent, lines with a pen width, stretched pictures
// and a pen position. Canvas coordinates are device pixels with the origin at
// the top left of the printable area, y down; the low-metric mapping instead
// takes tenths of a millimetre with y up (the visible page has y <= 0).
//
// Once a document has been aborted every drawing and every document
// operation except `BeginDoc` does nothing.
//
// Two printer objects exist: `QtPrinter` (platform/printing/qt_printer.h) over
// QPrinter and QPainter, with the installed printers and an always-present
// printer named "PDF", and `RecordingPrinter` (platform/printing/
// recording_printer.h) for tests, which keeps every drawing. `printer()`
// answers the installed one.
//
// Texts are Windows-1252.
#pragma once

#include <QImage>
#include <QRect>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/devmode.h"
#include "platform/font_info.h"

class QWidget;

namespace platform {

enum class MapMode { kPixels, kLowMetric };

struct TextMetrics {
  int height = 0;  // character cell: ascent + descent
  int ascent = 0;
  int descent = 0;
  int internal_leading = 0;
  int external_leading = 0;
  int ave_char_width = 0;
};

// The default printer's page setup, as the page-setup service answers it.
struct PageSetupResult {
  std::vector<std::uint8_t> devmode;    // fixed part + private part
  std::vector<std::uint8_t> devnames;   // DEVNAMES block
  std::vector<std::uint8_t> pagesetup;  // 128-byte PAGESETUPDLGW block
};

class Printer {
 public:
  virtual ~Printer();

  // --- the printer list and the selection
  virtual std::vector<std::string> Printers() = 0;
  int PrinterIndex() const { return index_; }
  // Selects the printer named `device` with the settings of `devmode` (a
  // device-mode buffer; empty keeps the printer's own settings). An empty or
  // unknown name selects the default printer. False when the platform reports
  // an error.
  virtual bool SetPrinter(std::string_view device, std::string_view driver, std::string_view port,
                          const std::vector<std::uint8_t>& devmode) = 0;
  // Selects by index; -1 is the default printer.
  virtual bool SetPrinterIndex(int index) = 0;
  // The current device, driver and port names and its device-mode buffer.
  virtual void GetPrinter(std::string* device, std::string* driver, std::string* port,
                          std::vector<std::uint8_t>* devmode) = 0;
  // Reads the list of installed printers again.
  virtual void Refresh() {}
  // The default printer's page setup without a dialog; false with an error code.
  virtual bool DefaultPageSetup(PageSetupResult* out, int* error) = 0;
  // The printer dialog (device, paper, orientation); true when confirmed, and
  // then the choice is the current selection.
  virtual bool PrintDialog(QWidget* owner) = 0;

  // --- the document
  void SetTitle(std::string_view title) { title_ = std::string(title); }
  const std::string& Title() const { return title_; }
  bool BeginDoc();
  void EndDoc();
  void NewPage();
  void Abort();
  bool Printing() const { return printing_; }
  // The file the last document that ended was written to (UTF-8), empty when
  // it went to a printer or was aborted.
  virtual std::string WrittenFile() const { return {}; }
  bool Aborted() const { return aborted_; }
  // Whether the canvas has a device to draw on (false when the job could not start).
  virtual bool HasHandle() const = 0;
  // Printable area in device pixels, and the resolution in dots per inch.
  virtual int PageWidth() const = 0;
  virtual int PageHeight() const = 0;
  virtual int DpiX() const = 0;
  virtual int DpiY() const = 0;

  // --- the canvas
  void SetFont(const FontSpec& font);
  const FontSpec& Font() const { return font_; }
  // Metrics of the canvas font in device pixels; false when they cannot be read.
  virtual bool GetTextMetrics(TextMetrics* m) = 0;
  virtual int TextWidth(std::string_view text) = 0;
  // Writes `text` with the top of its cell at (x, y). With `SetUpdatePos`, the
  // text goes at the pen position instead and the pen moves over it.
  void TextOut(int x, int y, std::string_view text);
  void SetUpdatePos(bool on) { updatePos_ = on; }
  bool UpdatePos() const { return updatePos_; }
  void MoveTo(int x, int y);
  // A black line from the pen position to (x, y), `width` pixels wide; nothing
  // for a width <= 0. The pen moves to (x, y).
  void LineTo(int x, int y, int width);
  int PenX() const { return penX_; }
  int PenY() const { return penY_; }
  void StretchDraw(const QRect& rect, const QImage& picture);
  void SetMapMode(MapMode mode);
  MapMode GetMapMode() const { return mapMode_; }

 protected:
  virtual bool DoBeginDoc() = 0;
  virtual void DoEndDoc() = 0;
  virtual void DoNewPage() = 0;
  virtual void DoAbort() = 0;
  virtual void DoSetFont() {}
  virtual void DoSetMapMode() {}
  virtual void DoText(int x, int y, std::string_view text) = 0;
  virtual void DoLine(int x1, int y1, int x2, int y2, int width) = 0;
  virtual void DoPicture(const QRect& rect, const QImage& picture) = 0;

  int index_ = -1;
  std::string title_;
  bool printing_ = false;
  bool aborted_ = false;
  bool updatePos_ = false;
  int penX_ = 0;
  int penY_ = 0;
  FontSpec font_;
  MapMode mapMode_ = MapMode::kPixels;
};

// The installed printer object; a QtPrinter made on first use until someone
// installs another.
Printer& printer();
// Installs `p` (nullptr: the QtPrinter again) and answers the previous one.
Printer* SetPrinterObject(Printer* p);

// The settings a device mode carries that this layer reads and honours.
struct DevModeSettings {
  std::int16_t orientation = devmode::kPortrait;
  std::int16_t paper = devmode::kPaperA4;
  std::int16_t paper_length = 2970;  // 0.1 mm
  std::int16_t paper_width = 2100;   // 0.1 mm
  std::int16_t dpi_x = 600;
  std::int16_t dpi_y = 600;
};
// A device-mode buffer: the fixed part for `device` with `s`, then `extra`.
std::vector<std::uint8_t> BuildDevMode(std::string_view device, const DevModeSettings& s,
                                       const std::vector<std::uint8_t>& extra);
// The settings of a buffer; fields that are absent or out of range keep `s`'s.
DevModeSettings ReadDevMode(const std::vector<std::uint8_t>& devmode, DevModeSettings s);

// The device-mode fixed part's device name (UTF-16 at offset 0), as Windows-1252.
std::string DevModeDeviceName(const std::vector<std::uint8_t>& devmode);
// A DEVNAMES block for the three names (each cut to 80 characters).
std::vector<std::uint8_t> BuildDevNames(std::string_view driver, std::string_view device,
                                        std::string_view port);
// The three names of a DEVNAMES block; offsets outside the block read as empty.
void ReadDevNames(const std::vector<std::uint8_t>& block, std::string* driver, std::string* device,
                  std::string* port);
// Writes a UTF-16 text of at most `units` - 1 characters, zero-terminated, at `at`.
void PutWide(std::uint8_t* b, std::size_t at, std::size_t units, std::string_view win1252);

}  // namespace platform
