// Label sheet printing: labels placed one after another in the cells of a
// label sheet (rows and columns on a printed page) as the selected label
// setting (config::EtikettInst) lays them out, inside a job of the report
// writer (report/writer.h), whose job start and end, font stack, progress
// window and pages it uses. A drawing routine is called for each cell: the
// label register and dialog hand over DrawLabel; giro form printing its own.
//
// Coordinates: from EtikettStart on the printer works in tenths of a
// millimetre with y up (the low-metric mapping), so a point below the top
// edge of the printable area has a negative y; text is placed by the top
// left of its cell and does not move the pen.
//
// The cell of row r and column c (1-based) is the label centred in its pitch
// box; with the slack sx = (xdeln - xw) / 2 and sy = (ydeln - yh) / 2:
//   left   =  R(xmarg + xdeln x (c - 1) + sx)    right  =  R(xmarg + xdeln x c - sx)
//   top    = -R(ymarg + ydeln x (r - 1) + sy)    bottom = -R(ymarg + ydeln x r - sy)
// R rounds to the nearest integer, a half to the even neighbour.
//
// A cell is "too far" when it begins beyond the usable page of the job: its
// top lies lower than the usable height, or its left edge further right than
// the usable width. The writer keeps the usable width and height in device
// pixels; they are converted to tenths of a millimetre with the printer's
// resolution, so both sides of the test are in one unit.
//
// Job state lives from EtikettStart to EtikettStop (one job at a time):
// the position (sheet, row, column of the last used cell) carries over from
// one EtikettPrint to the next, so consecutive labels continue on a sheet.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/records.h"

class QWidget;

namespace labels {

// A cell in tenths of a millimetre, y up: top > bottom.
struct CellRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  friend bool operator==(const CellRect&, const CellRect&) = default;
};

// draw (text, cell, extra, value)
using DrawProc = std::function<void(std::string_view text, const CellRect& cell,
                                    std::string_view extra, int value)>;

struct EtikettJobState {
  bool active = false;
  int copies = 1;   // cells used for each label
  int sheet = 1;    // the sheet (page) being printed
  int row = 1;      // row of the last used cell
  int col = 0;      // column of the last used cell (0: none used yet)
  int counted = 0;  // labels drawn by DrawLabel in this job
};
const EtikettJobState& EtikettJob();

// The cell of row r and column c of setting `s`.
CellRect CellOf(const config::TEtikettInstRec& s, int r, int c);

// Why a setting cannot lay out a sheet at all (0 rows or columns, zero
// pitch), in Windows-1252; empty when it can.
std::string BadSheetReason(const config::TEtikettInstRec& s);

// Starts a label job named `jobName` (cut to 64) on the setting's printer:
// saves the setting, asks the copies when the setting holds fewer than 1
// ("Antal kopior:"), starts the report writer's job and switches to the
// low-metric mapping. False when no job started: no printer, or a setting
// that cannot lay out a sheet (one information box says why, and the job
// that began is ended without a page). The caller calls EtikettStop in
// either case.
bool EtikettStart(std::string_view jobName, QWidget* owner);
// Prints one label: takes the next `copies` cells and calls draw for each.
void EtikettPrint(const DrawProc& draw, std::string_view text, std::string_view extra, int value);
// Ends the job without a footer and restores the saved setting; a copies
// count below 1 that was asked for becomes 1, so the question comes once.
void EtikettStop();

// The label drawing routine: a picture label's picture stretched into the
// cell; a text label word-wrapped and centred in the largest of the fonts
// "B", "N", "S", "b", "n", "s" it fits, or in "s" from the top left corner
// when it fits none. Counts the label. Ignores extra and value.
void DrawLabel(std::string_view text, const CellRect& cell, std::string_view extra, int value);

// The text drawing of DrawLabel on its own, for callers that lay out other
// texts in cells: the lines of `text` (CR LF breaks kept) word-wrapped in
// `width` with the canvas font; answers the lines and the measured extent.
struct WrappedText {
  std::vector<std::string> lines;
  int width = 0;   // widest line
  int height = 0;  // lines x (height + external leading)
  int line_height = 0;
};
WrappedText WrapText(std::string_view text, int width);

}  // namespace labels
