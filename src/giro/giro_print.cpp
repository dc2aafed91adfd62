#include "giro/giro_print.h"

#include <cmath>

#include "base/messages.h"
#include "config/konfig.h"
#include "platform/printing/printer.h"
#include "report/writer.h"

namespace giro {

namespace {

// The fonts tried for a text box, largest first; the last is used in any case.
constexpr char kFonts[] = {'B', 'N', 'S', 'b', 'n', 's'};
// Longest amount text drawn, and the message and address drawn.
constexpr std::size_t kMaxAmount = 64;
constexpr std::size_t kMaxText = 1200;

int R(double v) {
  return static_cast<int>(std::nearbyint(v));
}

platform::Printer& P() {
  return platform::printer();
}

// The lines of a text, broken at CR LF (a lone CR or LF breaks too).
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = text.find_first_of("\r\n", from);
    out.push_back(text.substr(from, at == std::string_view::npos ? at : at - from));
    if (at == std::string_view::npos) return out;
    from = at + 1;
    if (text[at] == '\r' && from < text.size() && text[from] == '\n') ++from;
  }
}

using F = GiroFieldKind;
using V = GiroFieldValue;

}  // namespace

const std::vector<GiroField>& GiroFormFields(Tgirotyp kind) {
  static const std::vector<GiroField> kPlus = {
      {V::kGtxt, {150, 140, 900, 470}, F::kTextBox},
      {V::kGadrtxt, {1100, 360, 700, 220}, F::kTextBox},
      {V::kTillG, {1100, 100, 370, 50}, F::kTextBox},
      {V::kMottagare, {1100, 185, 550, 140}, F::kTextBox},
      {V::kEgetKonto, {1100, 625, 820, 55}, F::kTextBox},
      {V::kAmount, {1135, 780, 55, 50}, F::kPlusAmount, 36.3},
  };
  static const std::vector<GiroField> kPost = {
      {V::kReferens, {1040, 140, 50, 80}, F::kComb, 63.5},
      {V::kGtxt, {190, 260, 900, 320}, F::kTextBox},
      {V::kGadrtxt, {1170, 360, 880, 220}, F::kTextBox},
      {V::kTillG, {1785, 140, 50, 80}, F::kComb, 63.5},
      {V::kMottagare, {1170, 255, 880, 80}, F::kTextBox},
      {V::kEgetKonto, {150, 700, 650, 55}, F::kTextBox},
      {V::kAmount, {1855, 670, 55, 80}, F::kPostAmount, 63.5},
  };
  static const std::vector<GiroField> kBank = {
      {V::kGtxt, {110, 90, 1930, 280}, F::kTextBox},
      {V::kGadrtxt, {110, 420, 1000, 180}, F::kTextBox},
      {V::kTillG, {1180, 670, 440, 55}, F::kTextBox},
      {V::kMottagare, {1150, 420, 850, 180}, F::kTextBox},
      {V::kEgetKonto, {110, 670, 440, 55}, F::kTextBox},
      {V::kAmount, {620, 670, 480, 55}, F::kTextBox},
  };
  static const std::vector<GiroField> kNone;
  switch (kind) {
    case plusgiro:
      return kPlus;
    case postgiro:
      return kPost;
    case bankgiro:
      return kBank;
    default:
      return kNone;
  }
}

labels::CellRect BoxIn(const labels::CellRect& form, const GiroBox& b) {
  return {form.left + b.dx, form.top - b.dy, form.left + b.dx + b.w, form.top - b.dy - b.h};
}

std::string AmountText(std::string_view attbetala) {
  std::string s(attbetala.substr(0, kMaxAmount));
  if (s.find('.') == std::string::npos) s += ".00";
  return s;
}

std::string FieldValue(const TGiroRec& r, GiroFieldValue value, GiroFieldKind kind) {
  switch (value) {
    case V::kGtxt:
      return std::string(FieldText(r.gtxt, sizeof r.gtxt).substr(0, kMaxText));
    case V::kGadrtxt:
      return std::string(FieldText(r.gadrtxt, sizeof r.gadrtxt).substr(0, kMaxText));
    case V::kTillG:
      return r.TillG.str();
    case V::kMottagare:
      return r.Mottagare.str();
    case V::kEgetKonto:
      return r.EgetKonto.str();
    case V::kReferens:
      return r.Referens.str();
    case V::kAmount:
      return kind == F::kTextBox ? r.AttBetala.str() : AmountText(r.AttBetala.view());
  }
  return {};
}

void FitText(std::string_view text, const labels::CellRect& box) {
  if (text.empty()) return;
  const std::vector<std::string_view> lines = Lines(text);
  const int boxW = box.right - box.left;
  const int boxH = box.top - box.bottom;
  for (char code : kFonts) {
    report::PushFont(code);
    platform::TextMetrics m;
    const int lineH = P().GetTextMetrics(&m) ? m.height : 0;
    int width = 0;
    for (std::string_view l : lines) width = std::max(width, P().TextWidth(l));
    const int height = static_cast<int>(lines.size()) * lineH;
    const bool fits = width <= boxW && height <= boxH;
    if (fits || code == 's') {
      int left = box.left;
      int top = box.top;
      if (fits) {
        left += R((boxW - width) / 2.0);
        top -= R((boxH - height) / 2.0);
      }
      for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].empty()) P().TextOut(left, top - static_cast<int>(i) * lineH, lines[i]);
      }
      report::PopFont();
      return;
    }
    report::PopFont();
  }
}

std::vector<CombBox> CombBoxes(std::string_view text, const labels::CellRect& box, double pitch,
                               GiroFieldKind kind) {
  std::vector<CombBox> out;
  labels::CellRect b = box;
  auto move = [&b](double by) {
    b.left = R(b.left - by);
    b.right = R(b.right - by);
  };
  int drawn = 0;  // characters (plus giro) or digits (post giro) drawn
  for (std::size_t i = text.size(); i-- > 0;) {
    if (kind == F::kPostAmount && text[i] == '.') {
      move(34);
      continue;
    }
    out.push_back({i, b});
    ++drawn;
    move(pitch);
    if (drawn == 5 || drawn == 8) {
      if (kind == F::kPlusAmount) move(4);
      if (kind == F::kPostAmount) move(7);
    }
  }
  return out;
}

void DrawComb(std::string_view text, const labels::CellRect& box, double pitch,
              GiroFieldKind kind) {
  for (const CombBox& c : CombBoxes(text, box, pitch, kind))
    FitText(text.substr(c.index, 1), c.box);
}

void DrawGiroForm(std::string_view /*text*/, const labels::CellRect& cell,
                  std::string_view /*extra*/, int value) {
  if (report::Aborted()) return;
  const Tgirotyp kind = static_cast<Tgirotyp>(value);
  for (const GiroField& f : GiroFormFields(kind)) {
    const std::string text = FieldValue(GiroBuf, f.value, f.kind);
    const labels::CellRect box = BoxIn(cell, f.box);
    if (f.kind == F::kTextBox)
      FitText(text, box);
    else
      DrawComb(text, box, f.pitch, f.kind);
  }
}

void PrintGiroForm(Tgirotyp kind) {
  labels::EtikettPrint(DrawGiroForm, "", "", kind);
}

namespace {

// How far a form may stand out of the usable page: the strip along the
// paper's edge a printer cannot reach (label sheet printing allows as much to
// a sheet-sized cell). The form's fields lie well inside the pre-printed form.
constexpr double kUnprintableEdge = 50;  // tenths of a millimetre

// The room the fields of a kind's form take from the form's top left corner.
struct GiroFormSize {
  int width = 0;
  int height = 0;
};

GiroFormSize GiroFormExtent(Tgirotyp kind) {
  GiroFormSize size;
  for (const GiroField& f : GiroFormFields(kind)) {
    size.width = std::max(size.width, f.box.dx + f.box.w);
    size.height = std::max(size.height, f.box.dy + f.box.h);
  }
  return size;
}

// How many of the setting's `count` columns (`across`) or rows hold a whole
// form: none when there are several and their pitch is smaller than the
// form; otherwise the first and those after it whose form ends on the page.
// The first always counts: the clerk lays the pre-printed form there, and a
// sheet-wide form on a printer whose printable area starts a few millimetres
// in (the PDF printer's 5 mm) would otherwise never print at all; what runs
// past the edge is the empty end of its widest field.
int FormsAcross(const config::TEtikettInstRec& s, int count, GiroFormSize form, double pageWidth,
                double pageHeight, bool across) {
  if (count < 1) return 0;
  const int pitch = across ? s.kolumndelning : s.raddelning;
  const int need = across ? form.width : form.height;
  if (count > 1 && pitch < need) return 0;
  for (int n = count; n >= 2; --n) {
    const labels::CellRect last = across ? labels::CellOf(s, 1, n) : labels::CellOf(s, n, 1);
    const double end = across ? last.left + need : -last.top + need;
    if (end <= (across ? pageWidth : pageHeight) + kUnprintableEdge) return n;
  }
  return 1;
}

Win1252String GiroSettingRefusal() {
  return Win1252String(
      "Giroblanketten ryms inte i etiketterna p\xE5 vald etikettinst\xE4llning. V\xE4lj "
      "etikettinst\xE4llning 10 \"" +
      config::Global.namn[10].str() + "\".");
}

// Lays the running label job's sheet out for forms of `kind` (see
// giro_print.h): the setting's columns and rows are limited, for this job
// only, to those that hold a whole form. False when no cell holds one.
bool FitSheetToForm(Tgirotyp kind) {
  config::TEtikettInstRec& s = config::EtikettInst;
  const double pageWidth = report::Job().W * 254.0 / std::max(1, P().DpiX());
  const double pageHeight = report::Job().H * 254.0 / std::max(1, P().DpiY());
  const GiroFormSize form = GiroFormExtent(kind);
  // Label sheet printing uses at most 8 columns.
  const int columns =
      FormsAcross(s, std::min<int>(s.antalkolumn, 8), form, pageWidth, pageHeight, true);
  const int rows = FormsAcross(s, s.antalrader, form, pageWidth, pageHeight, false);
  if (columns == 0 || rows == 0) return false;
  s.antalkolumn = static_cast<std::uint16_t>(columns);
  s.antalrader = static_cast<std::uint16_t>(rows);
  return true;
}

}  // namespace

bool PrintGiroCopies(Tgirotyp kind, int copies, QWidget* owner) {
  if (copies < 1) return false;
  const bool started = labels::EtikettStart("giroblanketter", owner);
  if (started && !FitSheetToForm(kind)) {
    // Nothing is printed: the job is abandoned without a page (a PDF
    // printer leaves no file), and the clerk is told which setting to use.
    if (P().Printing()) P().Abort();
    labels::EtikettStop();
    shell::MsgBoxNoConv(shell::kInfo, GiroSettingRefusal());
    return false;
  }
  if (started) {
    report::ShowStatus1("utskrift av giroblanketter"_w1252);
    for (int i = 1; i <= copies; ++i) {
      report::ShowCount(i, copies);
      PrintGiroForm(kind);
      if (report::Aborted()) break;
    }
  }
  labels::EtikettStop();
  return started;
}

}  // namespace giro
