// The report writer: text reports on the printer object
// (platform/printing/printer.h) as lines on a grid of character columns and
// text rows, in one to nine newspaper-style page columns, with a heading,
// footers, continuation headings with page numbers, and a progress window
// (TrapportDlg) whose "Cancel" aborts the job.
//
// One job at a time, held in module state from `printerinit` to
// `printerexit`. Coordinates are device pixels with the origin at the top left
// of the printable area, y down. Register lists print through it; label and
// giro printing use its job start and end, its font stack and its progress
// window, and draw on the printer object themselves.
//
// Layout of a page column (all in device pixels):
//   left, top, right, bottom  margins from the setting's page-setup block
//   colgap                    gap added per page column
//   W = page width - left - colgap, H = page height - top - bottom (16-bit)
//   page column c (1..cols) starts at left + (W div cols) x (c - 1) + colgap x (c - 1)
//   footer y = top + H - 3 x line height of font S
// Rounding is to the nearest integer, a half to the even neighbour.
#pragma once

#include <QRect>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/records.h"
#include "platform/font_info.h"
#include "platform/printing/printer.h"

class QWidget;

namespace report {

class TrapportDlg;

constexpr int kFontStackSize = 12;

// The state of the job, readable by the callers that draw themselves.
struct ReportJob {
  bool active = false;
  int left = 0, top = 0, right = 0, bottom = 0;
  int colgap = 0;
  std::uint16_t W = 0;
  std::uint16_t H = 0;
  int cols = 1;
  int curcol = 1;
  int x = 0, y = 0;
  double used = 0;
  int page = 1;
  platform::FontSpec fontB, fontN, fontS;
  int savefontc = 0;
  // Metrics of the canvas font after the last push or pop.
  int line_height = 0;
  int char_width = 0;
  int descent = 0;
  std::string title;  // at most 64 characters
  int footer_y = 0;
  std::string printer_line;  // device,driver,port
};

const ReportJob& Job();
// The progress window of the running job, or nullptr.
TrapportDlg* ProgressWindow();

// Starts a job on the printer of `skrivare`; false when the platform lists no printers.
// A printer that writes files (the PDF printer) names the job's file after
// the document title it has when the job ends: the job title, or for a
// register list FileTitle(jobName).
bool printerinit(std::string_view jobName, const config::TSkrivarRec& skrivare, QWidget* owner);
// The name a register list's file carries: its job name ("<main window's
// caption>: <register caption>") without the main window's caption, so
// never the build stamp, and without a closing word "Register": "...:
// Kartonger Register" gives "Kartonger". Empty for any other job name (one
// without ": "), whose file keeps the job title.
std::string FileTitle(std::string_view jobName);
// Ends the job: the last footer (unless `noFooter`), document end, progress
// window closed, fonts left on the stack reported and popped.
void printerexit(bool noFooter);

// The font stack: "B"/"b" font B, "N"/"n"/"?" font N, "S"/"s" font S, any
// other code the platform's default font; lower case halves the point size.
void PushFont(char code);
void PopFont();

void GotoCol(int c);
// Writes `text` on the current line without moving on: from character column
// `c` (as GotoCol places it), or, with `alignRight`, so that it ends there.
// Columns of a list line up so whatever the font's letters measure.
void PrintAt(int c, std::string_view text, bool alignRight = false);
// The width of `text` in the current font, in character columns, rounded up.
int TextCols(std::string_view text);
void GotoXY(int c, int r);
void PrintLn(std::string_view text);
int CharsPerLine();
void NeedRoom(std::string_view heading, double n);
void NextColumn(std::string_view heading);
// mode 1 continues on a new page, 0 ends the document.
void PageEnd(bool noFooter, int mode, std::string_view heading);
void PrintHeading(std::string_view text);
void PrintRule();
// Loads a picture file (UTF-8 path; BMP, JPEG or PNG) and draws it stretched
// into `rect`; false, drawing nothing, when it cannot be loaded.
bool PrintPicture(const QRect& rect, const std::string& path);

void ShowCount(int i, int n);
void ShowStatus1(Win1252View text);
void ShowStatus2(Win1252View text);
void ShowStatus3(Win1252View text);

// A register list on the selected report setting's printer: the job name as
// heading, a rule, then one line per entry at character column 5, with the
// count in the progress window. False when no job could start. A cancelled
// job stops at the next entry.
bool PrintList(std::string_view jobName, const std::vector<std::string>& lines, QWidget* owner);

// Whether the job was cancelled (the printer object's abort).
bool Aborted();

}  // namespace report
