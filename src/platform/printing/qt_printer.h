// The printer object of the program, over QPrinter and QPainter.
//
// Its list holds the installed (CUPS) printers and, always last, a printer
// named "PDF" that writes each document as a PDF file into the PDF folder
// (the documents folder's `text` folder, set by the configuration at start)
// under a name made of the document title and the date and time the
// document began:
//   "<title> <yyyy-mm-dd hh.mm.ss>.pdf"   (characters / \ : * ? " < > | become _)
// with " (2)", " (3)", ... added when such a file exists already. So printing
// works on a machine with no printer installed. The default printer is the
// system's default, or "PDF" when there is none.
//
// The title that names the file is the one the document has when it ends: a
// job may begin with a short title and be given its full one later. Until
// then the file is written under a hidden name in the same folder
// (".<pid>-<n>.pdf.part"), which an aborted document removes.
//
// Canvas coordinates are device pixels of the printable area; in the
// low-metric mapping each point is converted to device pixels (x x dpi / 254,
// -y x dpi / 254) before drawing, so that text stays upright, and text
// extents and metrics are answered in tenths of a millimetre.
#pragma once

#include <QFont>
#include <memory>
#include <string>
#include <vector>

#include "platform/printing/printer.h"

class QPainter;
class QPrinter;

namespace platform {

class QtPrinter : public Printer {
 public:
  static constexpr const char* kPdfName = "PDF";

  QtPrinter();
  ~QtPrinter() override;

  // The folder of PDF files (UTF-8); made when a document begins.
  void SetPdfFolder(const std::string& folder) { pdfFolder_ = folder; }
  const std::string& PdfFolder() const { return pdfFolder_; }
  // The PDF file of the last document ended on the "PDF" printer (UTF-8).
  const std::string& LastPdfFile() const { return pdfFile_; }
  std::string WrittenFile() const override { return pdfFile_; }
  bool IsPdf() const { return device_ == kPdfName; }

  std::vector<std::string> Printers() override;
  bool SetPrinter(std::string_view device, std::string_view driver, std::string_view port,
                  const std::vector<std::uint8_t>& devmode) override;
  bool SetPrinterIndex(int index) override;
  void GetPrinter(std::string* device, std::string* driver, std::string* port,
                  std::vector<std::uint8_t>* devmode) override;
  void Refresh() override;
  bool DefaultPageSetup(PageSetupResult* out, int* error) override;
  bool PrintDialog(QWidget* owner) override;
  bool HasHandle() const override;
  int PageWidth() const override;
  int PageHeight() const override;
  int DpiX() const override;
  int DpiY() const override;
  bool GetTextMetrics(TextMetrics* m) override;
  int TextWidth(std::string_view text) override;

  // The QFont that stands for `font` on a device of `dpi` (point sizes; a
  // height of 0 is 10 points).
  static QFont ToQFont(const FontSpec& font);
  static FontSpec FromQFont(const QFont& font);

 protected:
  bool DoBeginDoc() override;
  void DoEndDoc() override;
  void DoNewPage() override;
  void DoAbort() override;
  void DoSetFont() override;
  void DoText(int x, int y, std::string_view text) override;
  void DoLine(int x1, int y1, int x2, int y2, int width) override;
  void DoPicture(const QRect& rect, const QImage& picture) override;

 private:
  void Select(const std::string& device, const std::vector<std::uint8_t>& devmode);
  void Configure();
  std::string DefaultName() const;
  DevModeSettings SettingsOfPrinter() const;
  QPoint ToDevice(int x, int y) const;
  double LogicalPerPixelX() const;
  double LogicalPerPixelY() const;

  std::vector<std::string> names_;  // installed printers, then "PDF"
  std::string device_;
  DevModeSettings settings_;
  std::vector<std::uint8_t> extra_;  // the driver-private part, carried unread
  std::unique_ptr<QPrinter> qprinter_;
  std::unique_ptr<QPainter> painter_;
  std::string pdfFolder_;
  std::string pdfFile_;
  QString partFile_;  // the file being written, under its hidden name
  QString stamp_;     // date and time the document began, for its name
};

}  // namespace platform
