/*
 * Runs one report print job at a time through the shared printer object, keeping its state in
 * file-scope globals: g_job's geometry, cursor, fonts and metrics, a font stack, the progress
 * window and the disabled owner. printerinit must come first: it resets the job, works out
 * margins, page columns and column-scaled fonts, and pushes the normal font. Callers then position
 * with GotoCol/GotoXY, print with PrintAt/PrintLn and reserve height with NeedRoom, which breaks
 * to the next column or page through PageEnd. printerexit ends the document and restores the
 * owner.
 */
#include "report/writer.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include "base/dates.h"
#include "base/messages.h"
#include "base/text.h"
#include "config/konfig.h"
#include "config/printer_settings.h"
#include "platform/devmode.h"
#include "platform/host.h"
#include "platform/qt_text.h"
#include "report/report_progress_dialog.h"

namespace report {

namespace {

// One saved font: the font in effect before a push, which the matching pop puts back, with the
// code that push used.
struct StackEntry {
  platform::FontSpec font;
  char code = 0;
};

ReportJob g_job;
std::string g_file_title;  // what names the job's file (FileTitle)
StackEntry g_stack[kFontStackSize];
int g_stack_depth = 0;  // real entries; g_job.savefontc also counts refused pushes
std::unique_ptr<TrapportDlg> g_dlg;
// A QPointer reads as null if the owner is destroyed during the job, so printerexit does not touch
// a deleted widget.
QPointer<QWidget> g_owner;

// Rounds to nearest under the default rounding mode, ties going to even: 2.5 gives 2, 3.5 gives 4.
int RoundEven(double v) {
  return static_cast<int>(std::nearbyint(v));
}

platform::Printer& P() {
  return platform::printer();
}

// Pending events (a repaint of the progress window, a press of "Cancel") are
// processed about 20 times a second, not on every line.
void PumpEvents() {
  using Clock = std::chrono::steady_clock;
  // Static, so the 50 ms throttle holds across every caller of this function.
  static Clock::time_point last;
  Clock::time_point now = Clock::now();
  if (now - last < std::chrono::milliseconds(50)) return;
  last = now;
  platform::host().ProcessEvents();
}

// The 16-bit extents of the page; a margin larger than the page leaves 0.
std::uint16_t Extent(int v) {
  return static_cast<std::uint16_t>(std::clamp(v, 0, 65535));
}

// A font of the setting with its size divided by the number of page columns.
platform::FontSpec ColumnFont(const config::TFontRec& r, int cols) {
  platform::FontSpec f;
  config::ApplyFontRec(r, f);
  // Example: a size of 10 over 3 columns becomes round(3.33) = 3; with one column the size is
  // unchanged.
  f.SetSize(RoundEven(static_cast<double>(f.Size()) / cols));
  return f;
}

void RefreshMetrics() {
  platform::TextMetrics m;
  // On failure line height, character width and descent keep the previous font's values.
  if (!P().GetTextMetrics(&m)) {
    shell::MsgBoxNoConv(shell::kStatus, "Kan ej finna textinformation om denna font!"_w1252);
    return;
  }
  g_job.line_height = m.height + m.external_leading;
  g_job.char_width = m.ave_char_width;
  g_job.descent = m.descent;
}

int LineHeightOfS() {
  // Pushing and popping the small font leaves the current font and metrics as they were, since the
  // pop refreshes them.
  PushFont('S');
  int s = g_job.line_height;
  PopFont();
  return s;
}

int ColumnWidth() {
  // printerinit clamps cols to 1..9, so the division is defined once a job has begun.
  return g_job.W / g_job.cols;
}

void MoveToXY() {
  P().MoveTo(g_job.x, g_job.y);
}

// A centred column for a text of `len` characters; a text wider than the
// column starts at its left edge.
int CentredCol(std::size_t len) {
  // Example: 80 characters per line and a 20-character text give column 30; a 90-character text
  // gives max(0, -5) = 0.
  return std::max(0, (CharsPerLine() - static_cast<int>(len)) / 2);
}

void DrawCentred(int y, const std::string& text) {
  if (text.empty()) return;
  int w = P().TextWidth(text);
  // Centres across the whole width W from the left margin, whatever page column is current.
  int x = g_job.left + (static_cast<int>(g_job.W) - w) / 2;
  P().MoveTo(x, y);
  P().TextOut(x, y, text);
}

}  // namespace

const ReportJob& Job() {
  return g_job;
}
TrapportDlg* ProgressWindow() {
  return g_dlg.get();
}
bool Aborted() {
  return P().Aborted();
}

// Saves the current font with its code, then selects fontB, fontN or fontS by letter, '?' acting
// as N and any other code giving a default FontSpec. The metrics are refreshed so line height and
// character width follow the new font. A push past kFontStackSize is only counted.
void PushFont(char code) {
  if (g_stack_depth >= kFontStackSize) {
    // Deeper than the stack: counted, and its pop restores nothing.
    ++g_job.savefontc;
    return;
  }
  g_stack[g_stack_depth++] = {P().Font(), code};
  g_job.savefontc++;
  platform::FontSpec f;
  switch (code) {
    case 'B':
    case 'b':
      f = g_job.fontB;
      break;
    case 'N':
    case 'n':
    case '?':
      f = g_job.fontN;
      break;
    case 'S':
    case 's':
      f = g_job.fontS;
      break;
    default:
      f = platform::FontSpec();
      break;
  }
  // Lowercase codes halve the size with integer division: 9 becomes 4.
  if (code == 'b' || code == 'n' || code == 's') f.SetSize(f.Size() / 2);
  P().SetFont(f);
  RefreshMetrics();
}

void PopFont() {
  // A pop with nothing pushed is ignored.
  if (g_job.savefontc == 0) return;
  // A count above the stack depth means the latest pushes were refused for overflow. Their pops
  // only lower the count and keep the current font, so the stack stays in LIFO order.
  if (g_job.savefontc > g_stack_depth) {
    --g_job.savefontc;
    return;
  }
  --g_job.savefontc;
  --g_stack_depth;
  P().SetFont(g_stack[g_stack_depth].font);
  RefreshMetrics();
}

void GotoCol(int c) {
  // A non-negative c counts characters from the left edge of the current page column, which lies
  // curcol-1 column widths and gaps right of the margin. Example: left 100, char width 10, column
  // width 900, gap 50, curcol 2, c 5 gives 100 + 50 + 900 + 50 = 1100.
  if (c >= 0) {
    g_job.x = g_job.left + c * g_job.char_width + ColumnWidth() * (g_job.curcol - 1) +
              g_job.colgap * (g_job.curcol - 1);
  } else {
    // A negative c moves right by -c characters from the current x.
    g_job.x += -c * g_job.char_width;
  }
}

void PrintAt(int c, std::string_view text, bool alignRight) {
  if (text.empty()) return;
  GotoCol(c);
  int x = g_job.x;
  // With alignRight the column marks where the text ends rather than where it starts.
  if (alignRight) x -= P().TextWidth(text);
  P().MoveTo(x, g_job.y);
  P().TextOut(x, g_job.y, text);
}

int TextCols(std::string_view text) {
  // Without a known character width the text's byte count is returned.
  if (g_job.char_width <= 0) return static_cast<int>(text.size());
  const int w = P().TextWidth(text);
  // Rounds up: a width of 25 with character width 10 gives 3 columns.
  return (w + g_job.char_width - 1) / g_job.char_width;
}

void GotoXY(int c, int r) {
  GotoCol(c);
  // Row r counts line heights from the top margin; a negative r advances -r lines from the current
  // y.
  if (r >= 0)
    g_job.y = g_job.top + r * g_job.line_height;
  else
    g_job.y += -r * g_job.line_height;
  MoveToXY();
}

void PrintLn(std::string_view text) {
  if (!text.empty()) {
    MoveToXY();
    P().TextOut(g_job.x, g_job.y, text);
  }
  // Every call, even with empty text, moves to column 1 of the next line, so PrintLn("") prints a
  // blank line.
  GotoXY(1, -1);
  PumpEvents();
}

int CharsPerLine() {
  return g_job.char_width > 0 ? ColumnWidth() / g_job.char_width : 0;
}

void NeedRoom(std::string_view heading, double n) {
  double needed = n * g_job.line_height;
  int f = LineHeightOfS();
  // A fresh page column takes what it is given: breaking again could never
  // make more room, only recurse.
  if (g_job.used > 0 && g_job.used + needed + 3.0 * f >= g_job.H - 1.0) NextColumn(heading);
  // After a break, used already holds the continuation lines NextColumn or PageEnd printed, and
  // the requested height is added on top.
  g_job.used += needed;
}

void NextColumn(std::string_view heading) {
  ++g_job.curcol;
  // Past the last page column the job wraps to column 1 of a new page, and PageEnd prints the
  // footer and continuation line.
  if (g_job.curcol > g_job.cols) {
    g_job.curcol = 1;
    PageEnd(false, 1, heading);
    return;
  }
  // GotoXY(0, 0) after the column change puts x at the new column's left edge and y at the top
  // margin.
  GotoXY(0, 0);
  g_job.used = 0;
  NeedRoom("", 2);
  PrintLn("");
  PrintLn("");
}

void PageEnd(bool noFooter, int mode, std::string_view heading) {
  std::string head(heading);
  PushFont('S');
  int s = g_job.line_height;
  // The footer starts three small-font lines above the bottom of the printable area: a rule, the
  // heading line and the footer text.
  g_job.footer_y = g_job.top + g_job.H - 3 * s;
  if (!noFooter && !P().Aborted()) {
    int fy = g_job.footer_y;
    P().MoveTo(g_job.left + g_job.W - 1, fy);
    P().LineTo(g_job.left + 1, fy, 1);
    std::string line1;
    if (!head.empty()) line1 = "\"" + head + "\" ";
    if (mode == 1) line1 += "forts... ";
    DrawCentred(fy + s, line1);
    shell::UpdateClock();
    // Characters 8 to 26 of the clock text are used only when it has at least 27 characters;
    // otherwise the stamp is empty.
    std::string stamp = shell::NowText.size() >= 27 ? shell::NowText.substr(8, 19) : "";
    DrawCentred(fy + 2 * s, config::RapportInst.fottext.str() + " " + stamp);
  }
  PopFont();
  // Mode 0 also pops the font under the small one, which in a balanced job is the normal font
  // printerinit pushed, and then ends the document.
  if (mode == 0) {
    PopFont();
    P().EndDoc();
    return;
  }
  P().NewPage();
  PushFont('S');
  g_job.used = 0;
  ++g_job.page;
  if (g_dlg) g_dlg->SetPage(g_job.page);
  // With noFooter the new page gets no continuation line.
  if (noFooter) {
    PopFont();
    return;
  }
  GotoXY(0, 0);
  NeedRoom("", 2);
  std::string text = "forts.. ";
  if (!head.empty()) text += "\"" + head + "\"";
  text += " sida: " + shell::IntRight(g_job.page, 3);
  GotoCol(CentredCol(text.size()));
  PrintLn(text);
  PrintRule();
  PrintLn("");
  PopFont();
  GotoCol(1);
}

void PrintHeading(std::string_view text) {
  PushFont('B');
  NeedRoom("", 1);
  GotoCol(CentredCol(text.size()));
  PrintLn(text);
  PopFont();
  NeedRoom("", 1);
  PrintLn("");
}

void PrintRule() {
  PushFont('S');
  int cw = ColumnWidth();
  int gap = g_job.colgap * (g_job.curcol - 1);
  // The rule spans the current page column from its right edge to its left, one unit in from each
  // side.
  P().MoveTo(g_job.left + cw * g_job.curcol - 1 + gap, g_job.y);
  P().LineTo(g_job.left + cw * (g_job.curcol - 1) + 1 + gap, g_job.y, 2);
  // Moving down by the descent and counting it in used keeps the next line from overprinting the
  // rule.
  g_job.y += g_job.descent;
  GotoCol(1);
  MoveToXY();
  g_job.used += g_job.descent;
  PopFont();
  GotoCol(1);
}

bool PrintPicture(const QRect& rect, const std::string& path) {
  QImageReader reader(QString::fromUtf8(path.c_str()));
  // The image's stored orientation is applied before it is stretched into rect; an unreadable file
  // returns false and draws nothing.
  reader.setAutoTransform(true);
  QImage picture = reader.read();
  if (picture.isNull()) return false;
  P().StretchDraw(rect, picture);
  return true;
}

void ShowCount(int i, int n) {
  if (g_dlg) g_dlg->SetCount(i, n);
  PumpEvents();
}

void ShowStatus1(Win1252View text) {
  if (g_dlg) g_dlg->SetStatus(1, text);
}
void ShowStatus2(Win1252View text) {
  if (g_dlg) g_dlg->SetStatus(2, text);
}
void ShowStatus3(Win1252View text) {
  if (g_dlg) g_dlg->SetStatus(3, text);
}

// Keeps what follows the last ": ", drops a trailing " Register" and then " register" when text
// precedes them, and trims spaces. Example: "X: Kund register" gives "Kund". Without ": " the
// result is empty and printerexit leaves the title alone.
std::string FileTitle(std::string_view jobName) {
  const std::size_t at = jobName.rfind(": ");
  if (at == std::string_view::npos) return {};
  std::string_view t = jobName.substr(at + 2);
  for (std::string_view word : {" Register", " register"}) {
    if (t.size() > word.size() && t.ends_with(word)) t.remove_suffix(word.size());
  }
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  return std::string(t);
}

bool printerinit(std::string_view jobName, const config::TSkrivarRec& r, QWidget* owner) {
  // The file's name comes from the whole name: the job keeps only 64
  // characters, and a long main window caption leaves little of the rest.
  const std::string fileTitle = FileTitle(jobName);
  jobName = jobName.substr(0, 64);
  platform::Printer& p = P();
  // With no printer installed nothing starts and the job stays inactive.
  if (p.Printers().empty()) return false;
  // A job still active is ended without a footer before its state is replaced.
  if (g_job.active) printerexit(true);

  g_job = ReportJob();
  g_file_title = fileTitle;
  // The setting allows 1..9 page columns; a damaged count cannot make the
  // columns narrower than that.
  g_job.cols = std::clamp<int>(r.columns, 1, 9);
  g_job.page = 1;
  g_stack_depth = 0;
  g_job.savefontc = 0;

  config::ApplySkrivarRec(r, &g_job.printer_line);

  std::string title = config::ProgramIdent.str() + ":" + std::string(jobName);
  p.SetTitle(title.substr(0, 32));
  p.Refresh();
  p.SetMapMode(platform::MapMode::kPixels);
  p.SetUpdatePos(false);

  p.BeginDoc();
  p.TextOut(0, 0, "  ");
  // A missing printer handle only warns; the job carries on.
  if (!p.HasHandle())
    shell::MsgBoxNoConv(shell::kInfo, "Kan ej skapa vald skrivare enligt inst\xE4llningar"_w1252);

  g_owner = owner;
  // The owner stays disabled until printerexit enables it again.
  if (owner) owner->setEnabled(false);
  g_dlg = std::make_unique<TrapportDlg>(owner);
  g_dlg->SetDevice(Win1252View(g_job.printer_line));
  g_dlg->show();

  // Margins: hundredths of a millimetre when the page-setup flags hold 8,
  // else thousandths of an inch.
  const std::uint8_t* ps = r.pagesetup;
  std::uint32_t flags = platform::GetU32(ps, platform::pagesetup::kFlags);
  // Example: 600 dpi with thousandths of an inch gives 0.6 device units per unit, so a margin of
  // 500 becomes 300.
  double u = (flags & platform::pagesetup::kInHundredthsOfMillimeters) ? 2540.0 : 1000.0;
  double qx = p.DpiX() / u;
  double qy = p.DpiY() / u;
  // With no resolution known every margin stays 0.
  if (qx > 0) {
    g_job.left = RoundEven(qx * platform::GetI32(ps, platform::pagesetup::kMargin + 0));
    g_job.top = RoundEven(qy * platform::GetI32(ps, platform::pagesetup::kMargin + 4));
    g_job.right = RoundEven(qx * platform::GetI32(ps, platform::pagesetup::kMargin + 8));
    g_job.bottom = RoundEven(qy * platform::GetI32(ps, platform::pagesetup::kMargin + 12));
  }
  // Several columns with no right margin get 5% of the width right of the left margin: page 5000
  // and left 200 give 240.
  if (g_job.cols > 1 && g_job.right == 0)
    g_job.right = RoundEven((p.PageWidth() - g_job.left) * 0.05);
  // Example: a right margin of 300 over 3 columns gives a gap of 100.
  g_job.colgap = RoundEven(static_cast<double>(g_job.right) / g_job.cols);
  g_job.W = Extent(p.PageWidth() - g_job.left - g_job.colgap);
  g_job.H = Extent(p.PageHeight() - g_job.top - g_job.bottom);

  g_job.fontN = ColumnFont(r.mellan, g_job.cols);
  g_job.fontB = ColumnFont(r.stor, g_job.cols);
  g_job.fontS = ColumnFont(r.liten, g_job.cols);

  g_job.page = 1;
  g_job.used = 0;
  g_job.x = g_job.y = 0;
  g_job.curcol = 1;
  g_job.title = title.substr(0, 64);
  p.SetTitle(g_job.title);
  g_dlg->SetJob(Win1252View(g_job.title));
  g_dlg->SetPage(1);
  p.SetUpdatePos(true);
  g_job.active = true;
  // The normal font stays pushed for the whole job and is popped by PageEnd's mode 0.
  PushFont('N');
  GotoXY(0, 0);
  PushFont('S');
  // footer_y is measured with the small font's line height, as PageEnd does.
  g_job.footer_y = g_job.top + g_job.H - 3 * g_job.line_height;
  PopFont();
  return true;
}

void printerexit(bool noFooter) {
  if (!g_job.active) return;
  // The title the document has when it ends names its file.
  if (!g_file_title.empty()) P().SetTitle(g_file_title);
  // Mode 0 prints the footer unless noFooter is set, then ends the document.
  PageEnd(noFooter, 0, "");
  // A job that went into a file says where: the status line of the window
  // that printed shows it, the path under the home folder written with "~".
  const std::string written = P().Aborted() ? std::string() : P().WrittenFile();
  if (!written.empty()) {
    QString path = QString::fromStdString(written);
    const QString home = QDir::homePath();
    // Matching home plus "/" keeps a sibling folder whose name only starts with the home path from
    // being shortened.
    if (path.startsWith(home + QLatin1Char('/')))
      path = QStringLiteral("~") + path.mid(home.size());
    shell::MyMsg = "sparad som "_w1252 + platform::ToWin(path);
  }
  if (g_dlg) {
    g_dlg->close();
    g_dlg.reset();
  }
  // Pushes left unbalanced are reported with their count, then popped to zero.
  if (g_job.savefontc != 0) {
    shell::MsgBoxNoConv(
        shell::kInfo, Win1252String(shell::IntRight(g_job.savefontc, 3) + " savefontc<>0 prexit"));
    while (g_job.savefontc != 0) PopFont();
  }
  P().SetUpdatePos(false);
  if (g_owner) {
    g_owner->setEnabled(true);
    g_owner->raise();
    g_owner->activateWindow();
  }
  g_owner = nullptr;
  g_job.active = false;
}

bool PrintList(std::string_view jobName, const std::vector<std::string>& lines, QWidget* owner) {
  // printerinit keeps 64 characters itself, and names the file from the whole name.
  if (!printerinit(jobName, config::RapportInst.skrivare, owner)) return false;
  jobName = jobName.substr(0, 64);
  ShowStatus1(Win1252View(jobName));
  PrintHeading(jobName);
  PrintRule();
  int n = static_cast<int>(lines.size());
  for (int i = 0; i < n && !Aborted(); ++i) {
    ShowCount(i + 1, n);
    NeedRoom("", 1);
    GotoCol(5);
    PrintLn(lines[i]);
  }
  printerexit(false);
  return true;
}

}  // namespace report
