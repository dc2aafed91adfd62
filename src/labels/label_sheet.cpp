#include "labels/label_sheet.h"

#include <QRect>
#include <algorithm>
#include <cmath>

#include "base/messages.h"
#include "base/text.h"
#include "config/konfig.h"
#include "labels/label_file.h"
#include "platform/printing/printer.h"
#include "platform/qt_text.h"
#include "report/report_progress_dialog.h"
#include "report/writer.h"
#include "shell/number_dialog.h"

namespace labels {

namespace {

constexpr int kMaxColumns = 8;
// The progress window's free status line that reports a picture that could
// not be printed (lines 1 to 3 carry the label, the sheet and the count).
constexpr int kPictureStatusLine = 4;

EtikettJobState g_state;
config::TEtikettInstRec g_saved;
bool g_saved_valid = false;
// Whether this job asked for the copies; only then does EtikettStop store 1.
bool g_asked = false;

int R(double v) {
  return static_cast<int>(std::nearbyint(v));
}

platform::Printer& P() {
  return platform::printer();
}

// The usable extent of the job's page in tenths of a millimetre.
double UsableWidth() {
  return report::Job().W * 254.0 / std::max(1, P().DpiX());
}
double UsableHeight() {
  return report::Job().H * 254.0 / std::max(1, P().DpiY());
}

bool TooFar(const CellRect& c) {
  return -c.top > UsableHeight() || c.left > UsableWidth();
}

// How far a cell may stand out of the usable page: the strip a printer
// cannot print along the paper's edge. A sheet-sized cell (the giro form of
// setting 10 on its envelope-sized sheet) is meant to cover the paper, and
// its fields lie well inside; only the edge the printer cannot reach is lost.
constexpr double kUnprintableEdge = 50;  // tenths of a millimetre

// Whether the page of the running job cannot hold the setting's first
// label: the cell is larger than the usable page and its unprintable edge,
// or already begins beyond the page.
bool CellBeyondPage(const config::TEtikettInstRec& s) {
  return s.etikettbredd > UsableWidth() + kUnprintableEdge ||
         s.etiketthojd > UsableHeight() + kUnprintableEdge || TooFar(CellOf(s, 1, 1));
}

void ShowBadSetting(const std::string& reason) {
  shell::MsgBoxNoConv(201,
                      Win1252String("Etikettinst\xE4llningen kan ej anv\xE4ndas: " + reason + "."));
}

// Ends the running job without a page: the document is abandoned (a PDF
// printer leaves no file) and the writer's job closed.
void AbandonJob() {
  if (P().Printing()) P().Abort();
  report::printerexit(true);
  g_state.active = false;
}

void AlignText() {
  P().SetUpdatePos(false);
}

void NewSheet() {
  ++g_state.sheet;
  report::ShowStatus2(Win1252String("Ark nr:" + shell::IntRight(g_state.sheet, 3)));
  report::PopFont();
  P().NewPage();
  AlignText();
  report::PushFont('N');
  g_state.row = 1;
}

QRect ToQRect(const CellRect& c) {
  // The printer draws a picture over right() + 1 and bottom() + 1.
  return QRect(QPoint(c.left, c.top), QPoint(c.right - 1, c.bottom - 1));
}

void SplitParagraphs(std::string_view text, std::vector<std::string_view>& out) {
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find_first_of("\r\n", from);
    out.push_back(
        text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return;
    // CR LF is one break; a lone CR or LF is one too.
    from = at + 1;
    if (text[at] == '\r' && from < text.size() && text[from] == '\n') ++from;
  }
}

}  // namespace

const EtikettJobState& EtikettJob() {
  return g_state;
}

CellRect CellOf(const config::TEtikettInstRec& s, int r, int c) {
  const double sx = (static_cast<double>(s.kolumndelning) - s.etikettbredd) / 2.0;
  const double sy = (static_cast<double>(s.raddelning) - s.etiketthojd) / 2.0;
  CellRect cell;
  cell.left = R(s.vanstermarg + static_cast<double>(s.kolumndelning) * (c - 1) + sx);
  cell.right = R(s.vanstermarg + static_cast<double>(s.kolumndelning) * c - sx);
  cell.top = -R(s.topmarginal + static_cast<double>(s.raddelning) * (r - 1) + sy);
  cell.bottom = -R(s.topmarginal + static_cast<double>(s.raddelning) * r - sy);
  return cell;
}

std::string BadSheetReason(const config::TEtikettInstRec& s) {
  if (s.antalrader == 0) return "antal rader \xE4r 0";
  if (s.antalkolumn == 0) return "antal kolumner \xE4r 0";
  if (s.raddelning == 0) return "raddelningen \xE4r 0";
  if (s.kolumndelning == 0) return "kolumndelningen \xE4r 0";
  return {};
}

bool EtikettStart(std::string_view jobName, QWidget* owner) {
  jobName = jobName.substr(0, 64);
  g_saved = config::EtikettInst;
  g_saved_valid = true;
  g_asked = false;
  g_state = EtikettJobState();
  g_state.copies = config::EtikettInst.antalkopior;

  // A setting that cannot lay out a sheet would never place a label: said
  // once, and no job begins.
  if (const std::string reason = BadSheetReason(config::EtikettInst); !reason.empty()) {
    ShowBadSetting(reason);
    return false;
  }
  if (g_state.copies < 1) {
    g_asked = true;
    // A count below 1 would print no cell at all for a label.
    g_state.copies = std::max(1, shell::GetLong(owner, 1, "Antal kopior:"_w1252));
  }
  if (!report::printerinit(jobName, config::EtikettInst.skrivare, owner)) return false;
  g_state.active = true;
  P().SetMapMode(platform::MapMode::kLowMetric);
  AlignText();
  if (CellBeyondPage(config::EtikettInst)) {
    AbandonJob();
    ShowBadSetting("etiketten ryms inte p\xE5 sidan");
    return false;
  }
  return true;
}

void EtikettPrint(const DrawProc& draw, std::string_view text, std::string_view extra, int value) {
  if (!g_state.active) return;
  config::TEtikettInstRec& s = config::EtikettInst;
  if (s.antalkolumn > kMaxColumns) s.antalkolumn = kMaxColumns;
  const int columns = s.antalkolumn;
  const int rows = s.antalrader;
  if (const std::string reason = BadSheetReason(s); !reason.empty()) {
    AbandonJob();
    ShowBadSetting(reason);
    return;
  }
  int j = 1;
  bool tooFar = false;
  while (!report::Aborted() && j <= g_state.copies) {
    ++j;
    CellRect cell;
    for (;;) {
      ++g_state.col;
      if (g_state.col > columns || tooFar) {
        g_state.col = 1;
        ++g_state.row;
        if (g_state.row > rows || tooFar) NewSheet();
      }
      cell = CellOf(s, g_state.row, g_state.col);
      tooFar = TooFar(cell);
      if (!tooFar || report::Aborted()) break;
      // A fresh sheet whose first cell is already too far would start new
      // sheets without end: the job ends instead.
      if (g_state.row == 1 && g_state.col == 1) {
        AbandonJob();
        ShowBadSetting("etiketten ryms inte p\xE5 sidan");
        return;
      }
    }
    if (report::Aborted()) break;
    draw(text, cell, extra, value);
  }
}

void EtikettStop() {
  report::printerexit(true);
  P().SetMapMode(platform::MapMode::kPixels);
  if (g_saved_valid) config::EtikettInst = g_saved;
  g_saved_valid = false;
  if (g_asked && config::EtikettInst.antalkopior < 1) config::EtikettInst.antalkopior = 1;
  g_asked = false;
  g_state.active = false;
}

WrappedText WrapText(std::string_view text, int width) {
  WrappedText out;
  platform::TextMetrics m;
  if (P().GetTextMetrics(&m)) out.line_height = m.height + m.external_leading;
  std::vector<std::string_view> paragraphs;
  SplitParagraphs(text, paragraphs);
  for (std::string_view para : paragraphs) {
    std::string line;
    bool any = false;
    std::size_t from = 0;
    while (from <= para.size()) {
      std::size_t at = para.find(' ', from);
      if (at == std::string_view::npos) at = para.size();
      const std::string_view word = para.substr(from, at - from);
      from = at + 1;
      if (word.empty()) continue;
      std::string candidate = any ? line + " " + std::string(word) : std::string(word);
      // A word wider than the cell stands on a line of its own and sticks out.
      if (!any || P().TextWidth(candidate) <= width) {
        line = std::move(candidate);
        any = true;
      } else {
        out.lines.push_back(line);
        line = std::string(word);
      }
    }
    out.lines.push_back(line);
  }
  for (const std::string& l : out.lines) out.width = std::max(out.width, P().TextWidth(l));
  out.height = static_cast<int>(out.lines.size()) * out.line_height;
  return out;
}

void DrawLabel(std::string_view text, const CellRect& cell, std::string_view /*extra*/,
               int /*value*/) {
  if (report::Aborted()) return;
  report::ShowStatus1(Win1252View(FirstLine(text)));
  auto count = [] {
    ++g_state.counted;
    report::ShowStatus3(Win1252String("Antal :" + shell::IntRight(g_state.counted, 3)));
  };
  if (IsPictureLabel(text)) {
    const std::string path = PicturePath(text);
    if (!report::PrintPicture(ToQRect(cell),
                              platform::FromWin(Win1252View(path)).toUtf8().toStdString())) {
      // The cell stays empty; the progress window says which file failed.
      if (report::TrapportDlg* dlg = report::ProgressWindow())
        dlg->SetStatus(kPictureStatusLine, Win1252String("kan ej ladda filen \"" + path + "\""));
    }
    count();
    return;
  }
  count();
  static constexpr char kFonts[] = {'B', 'N', 'S', 'b', 'n', 's'};
  for (char code : kFonts) {
    report::PushFont(code);
    const WrappedText w = WrapText(text, cell.right - cell.left);
    const int right = cell.left + w.width;
    const int bottom = cell.top - w.height;
    const bool fits = right <= cell.right && bottom >= cell.bottom;
    if (fits || code == 's') {
      int left = cell.left;
      int top = cell.top;
      if (fits) {
        left += R((cell.right - right) / 2.0);
        top += R((cell.bottom - bottom) / 2.0);
      }
      for (std::size_t i = 0; i < w.lines.size(); ++i) {
        if (!w.lines[i].empty())
          P().TextOut(left, top - static_cast<int>(i) * w.line_height, w.lines[i]);
      }
      report::PopFont();
      return;
    }
    report::PopFont();
  }
}

}  // namespace labels
