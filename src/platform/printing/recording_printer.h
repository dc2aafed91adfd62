// A printer object for tests: it draws nothing and keeps every drawing and
// document step, with its coordinates (as given, in the mapping in force), its
// font and its page. Its font metrics are fixed functions of the point size
// and the resolution, so tests can compute the positions they expect:
//   em = |size| x DpiY / 72 (size 0 counts as 10 points)
//   ascent = round(0.9 em), descent = round(0.25 em), height = ascent + descent
//   external leading = round(0.05 em), average character width = max(1, round(0.5 em))
//   text width = characters x average character width
// In the low-metric mapping metrics and widths are converted to 0.1 mm.
// A font size of 0 makes the metrics unreadable when `fail_metrics_at_zero`.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/printing/printer.h"

namespace platform {

struct Drawing {
  enum Kind { kBegin, kEnd, kNewPage, kAbort, kText, kLine, kPicture };
  Kind kind = kText;
  int page = 0;  // 1-based page of the document
  int x = 0, y = 0, x2 = 0, y2 = 0;
  int width = 0;  // pen width of a line
  std::string text;
  FontSpec font;
  MapMode map = MapMode::kPixels;
  QSize picture_size;
};

class RecordingPrinter : public Printer {
 public:
  std::string WrittenFile() const override { return written_file; }
  RecordingPrinter();

  // --- set-up of the simulated platform
  std::vector<std::string> printers = {"Laser", "PDF"};
  int default_index = 0;  // index into printers of the default; -1 none
  int page_width = 4800;
  int page_height = 6800;
  int dpi_x = 600;
  int dpi_y = 600;
  bool has_handle = true;
  std::string written_file;       // what WrittenFile answers (a file-writing printer)
  bool fail_select = false;       // SetPrinter reports a platform error
  int page_setup_error = 0;       // nonzero: DefaultPageSetup fails with it
  std::size_t default_extra = 0;  // driver-private bytes of the default printer
  bool fail_metrics_at_zero = false;
  // Plays the printer dialog: may change the selection; answers whether confirmed.
  std::function<bool(RecordingPrinter&)> dialog_script;

  // --- what happened
  std::vector<Drawing> drawings;
  int page = 0;
  std::string device, driver, port;
  std::vector<std::uint8_t> devmode;  // the buffer handed over by the last selection
  int select_calls = 0;

  std::vector<const Drawing*> Texts() const;
  std::vector<const Drawing*> Lines() const;
  std::vector<std::string> TextsOnPage(int page) const;

  // Printer
  std::vector<std::string> Printers() override { return printers; }
  bool SetPrinter(std::string_view device, std::string_view driver, std::string_view port,
                  const std::vector<std::uint8_t>& devmode) override;
  bool SetPrinterIndex(int index) override;
  void GetPrinter(std::string* device, std::string* driver, std::string* port,
                  std::vector<std::uint8_t>* devmode) override;
  bool DefaultPageSetup(PageSetupResult* out, int* error) override;
  bool PrintDialog(QWidget* owner) override;
  bool HasHandle() const override { return has_handle; }
  int PageWidth() const override { return page_width; }
  int PageHeight() const override { return page_height; }
  int DpiX() const override { return dpi_x; }
  int DpiY() const override { return dpi_y; }
  bool GetTextMetrics(TextMetrics* m) override;
  int TextWidth(std::string_view text) override;
  // The metrics of `font` on this printer.
  TextMetrics MetricsOf(const FontSpec& font) const;

 protected:
  bool DoBeginDoc() override;
  void DoEndDoc() override;
  void DoNewPage() override;
  void DoAbort() override;
  void DoText(int x, int y, std::string_view text) override;
  void DoLine(int x1, int y1, int x2, int y2, int width) override;
  void DoPicture(const QRect& rect, const QImage& picture) override;

 private:
  void Record(Drawing::Kind kind);
  std::vector<std::uint8_t> DevModeFor(const std::string& name) const;
};

}  // namespace platform
