#include "registers/packing_slip.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "base/text.h"
#include "config/konfig.h"
#include "packing/picture.h"
#include "packing/picture3d.h"
#include "platform/printing/printer.h"
#include "report/writer.h"

namespace registers {

namespace {

// The search's own words when no carton fits (Windows-1252).
constexpr std::string_view kNotFound = "Kan ej finna n\xE5gon Paketkartong stor nog i registret!";

// The 3D picture is drawn at this size and stretched to the column: its
// texts and legend are laid out for it.
constexpr int k3dWidth = 800;
constexpr int k3dHeight = 560;
// Top views are drawn at most this many pixels wide before stretching.
constexpr int kTopViewPixels = 900;

std::string Dims(const packing::BoxRec& b) {
  return std::to_string(b.len) + " \xD7 " + std::to_string(b.width) + " \xD7 " +
         std::to_string(b.height);
}

std::string Quoted(std::string_view s) {
  return "\"" + std::string(s) + "\"";
}

std::string Litres(double v) {
  return shell::RealZero2(v, 0);
}

QColor ToQColor(packing::Rgb c) {
  return QColor(c.r, c.g, c.b);
}

platform::Printer& P() {
  return platform::printer();
}

const report::ReportJob& J() {
  return report::Job();
}

// Writes `text` with the top of its cell at (x, y), the pen following.
void TextAt(int x, int y, std::string_view text) {
  if (text.empty()) return;
  P().MoveTo(x, y);
  P().TextOut(x, y, text);
}

// A colour square with a darker edge, as the 3D picture's legend draws it.
QImage Swatch(packing::Rgb colour) {
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(ToQColor(packing::FaceShade(colour, 3)));
  QPainter p(&img);
  p.fillRect(2, 2, 12, 12, ToQColor(colour));
  return img;
}

// Lays the slip out in the report writer's current page column, line by
// line; `heading` is the job's heading for the footers and continuations.
class SlipWriter {
 public:
  SlipWriter(std::string heading, const std::vector<packing::PackItem>& items)
      : heading_(std::move(heading)) {
    report::PushFont('S');
    smallLine_ = J().line_height;
    report::PopFont();
    // The inner cartons with a count are numbered 1, 2, ... on the slip;
    // a list entry whose count is 0 packs nothing and is left out.
    int n = 0;
    for (const packing::PackItem& item : items) numbers_.push_back(item.antal > 0 ? ++n : 0);
  }

  // The slip's number of inner carton `item` (1-based in the item list).
  std::string Nr(int item) const {
    const auto i = static_cast<std::size_t>(item - 1);
    return std::to_string(item >= 1 && i < numbers_.size() ? numbers_[i] : 0);
  }

  int Left() const {
    return J().left + (J().W / J().cols) * (J().curcol - 1) + J().colgap * (J().curcol - 1);
  }
  int Width() const { return J().W / J().cols; }
  int LineH() const { return std::max(1, J().line_height); }
  int CharW() const { return std::max(1, J().char_width); }
  int Y() const { return J().y; }
  const std::string& heading() const { return heading_; }

  // Starts a new page column unless `px` more pixels fit into this one (the
  // writer's own rule, which keeps room for the footer).
  void KeepTogether(double px) {
    if (J().used > 0 && J().used + px + 3.0 * smallLine_ >= J().H - 1.0)
      report::NextColumn(heading_);
  }

  // Moves down by `px` pixels, in whole lines, making room for them.
  void Skip(int px) {
    const int rows = Rows(px);
    report::NeedRoom(heading_, rows);
    report::GotoXY(1, -rows);
  }

  // `text` cut at blanks into lines of at most `width` pixels (the lines
  // after the first `rest` pixels, when given); a word wider than its line
  // stands alone.
  std::vector<std::string> Wrap(std::string_view text, int width, int rest = -1) const {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = std::min(text.find(' ', at), text.size());
      const std::string_view word = text.substr(at, end - at);
      at = end + 1;
      std::string wider = line.empty() ? std::string(word) : line + " " + std::string(word);
      const int limit = lines.empty() || rest < 0 ? width : rest;
      if (!line.empty() && P().TextWidth(wider) > limit) {
        lines.push_back(line);
        wider = std::string(word);
      }
      line = std::move(wider);
    }
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
  }

  // One text at `x` pixels into the column, wrapped to the column's right
  // edge (or to `right` pixels into it), its further lines `hang` pixels
  // further in.
  void Text(std::string_view text, int x = 0, int hang = 0, int right = 0) {
    const int limit = right > 0 ? right : Width();
    const auto lines =
        Wrap(text, std::max(CharW(), limit - x), std::max(CharW(), limit - x - hang));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      report::NeedRoom(heading_, 1);
      TextAt(Left() + x + (i > 0 ? hang : 0), Y(), lines[i]);
      report::PrintLn("");
    }
  }

  void Blank() {
    report::NeedRoom(heading_, 1);
    report::PrintLn("");
  }

  // A section title in the large font, kept in one page column with the
  // `keep` pixels that follow it.
  void Title(std::string_view text, int keep) {
    Blank();
    report::PushFont('B');
    const auto lines = Wrap(text, Width());
    KeepTogether(static_cast<int>(lines.size()) * LineH() + keep);
    for (const std::string& line : lines) {
      report::NeedRoom(heading_, 1);
      TextAt(Left(), Y(), line);
      report::PrintLn("");
    }
    report::PopFont();
  }

  // A label and its value, the values of a block lined up at `valueX`; a
  // long value wraps in its own column.
  void Field(std::string_view label, std::string_view value, int valueX) {
    const auto lines = Wrap(value, std::max(CharW(), Width() - valueX));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      report::NeedRoom(heading_, 1);
      if (i == 0) TextAt(Left(), Y(), label);
      TextAt(Left() + valueX, Y(), lines[i]);
      report::PrintLn("");
    }
  }

  // Whole lines that `px` pixels take.
  int Rows(int px) const { return std::max(1, (px + LineH() - 1) / LineH()); }

  int smallLine() const { return smallLine_; }

 private:
  std::string heading_;
  int smallLine_ = 0;
  std::vector<int> numbers_;
};

// The shipment's number, date and address.
void PrintShipment(SlipWriter& w, const packing::SkickaRec& s) {
  const int valueX = 11 * w.CharW();
  w.Field("s\xE4ndning:", s.Lnr.empty() ? std::string("(ny)") : s.Lnr.str(), valueX);
  w.Field("datum:", s.Date.str(), valueX);
  bool first = true;
  for (const auto& line : s.adr) {
    if (line.empty()) continue;
    w.Field(first ? "adressat:" : "", line.str(), valueX);
    first = false;
  }
  if (first) w.Field("adressat:", "-", valueX);
}

// The outer carton found, or the search's words for none.
void PrintOuter(SlipWriter& w, const packing::SkickaRec& shipment, const PackingOutcome& o) {
  w.Title("ytterkartong", 3 * w.LineH());
  const int valueX = 11 * w.CharW();
  if (!o.found) {
    w.Text(kNotFound);
    return;
  }
  const packing::PaketRec& p = o.outer;
  double innerVolume = 0;
  for (const packing::PackItem& item : o.log.items)
    innerVolume += item.box.volume * std::max<int>(0, item.antal);
  const double air = std::max(0.0, p.box.volume - innerVolume);
  w.Field("kartong:", p.Lnr.str() + " " + Quoted(p.pnamn.view()), valueX);
  w.Field("inre m\xE5tt:", Dims(p.box) + " cm", valueX);
  std::string volume = Litres(p.box.volume) + " L, luft " + Litres(air) + " L";
  if (p.box.volume > 0) volume += " (" + shell::RealZero0(100.0 * air / p.box.volume, 0) + " %)";
  w.Field("volym:", volume, valueX);
  // The parcel's weight, when a carton of it has one: never a total that
  // leaves cartons out.
  if (const std::string gross = packing::GrossWeightText(shipment); !gross.empty()) {
    if (shipment.utanvikt > 0) {
      w.Text(gross);
    } else {
      w.Field(
          "vikt:", gross + " brutto, inneh\xE5ll " + packing::KgText(shipment.innervikt) + " kg",
          valueX);
    }
  }
  // A stored shipment whose outer carton is not the one found now (the
  // carton register changed since it was stored) says so.
  const std::int32_t chosen = o.log.cartons.empty() ? 0 : o.log.cartons.back().rec;
  if (shipment.prec > 0 && chosen > 0 && shipment.prec != chosen) {
    w.Text("obs: s\xE4ndningen har ytterkartong " + shell::IntZero(shipment.prec, 4) +
           " sparad; s\xF6kningen nu valde " + p.Lnr.str() + ".");
  }
}

// The inner cartons as a table: number, count, name, size, volume.
void PrintInner(SlipWriter& w, const PackingOutcome& o, std::string_view title = "innerpaket") {
  w.Title(title, 2 * w.LineH());
  const auto& items = o.log.items;
  const int cw = w.CharW();
  int nameW = P().TextWidth("paket namn");
  int sizeW = P().TextWidth("m\xE5tt (cm)");
  for (const packing::PackItem& item : items) {
    if (item.antal <= 0) continue;
    nameW = std::max(nameW, P().TextWidth(Quoted(item.namn.view())));
    sizeW = std::max(sizeW, P().TextWidth(Dims(item.box)));
  }
  // Right edges of the number columns and left edges of the texts.
  const int nrRight = 3 * cw;
  const int antalRight = nrRight + 7 * cw;
  const int nameX = antalRight + 2 * cw;
  const int sizeX = nameX + nameW + 2 * cw;
  const int volRight = sizeX + sizeW + 2 * cw + P().TextWidth("volym (L)");
  const bool table = volRight <= w.Width();
  auto row = [&](const std::string& nr, const std::string& antal, const std::string& name,
                 const std::string& size, const std::string& vol) {
    report::NeedRoom(w.heading(), 1);
    const int x = w.Left(), y = w.Y();
    TextAt(x + nrRight - P().TextWidth(nr), y, nr);
    TextAt(x + antalRight - P().TextWidth(antal), y, antal);
    TextAt(x + nameX, y, name);
    TextAt(x + sizeX, y, size);
    TextAt(x + volRight - P().TextWidth(vol), y, vol);
    report::PrintLn("");
  };
  if (table) row("nr", "antal", "paket namn", "m\xE5tt (cm)", "volym (L)");
  for (std::size_t i = 0; i < items.size(); ++i) {
    const packing::PackItem& item = items[i];
    if (item.antal <= 0) continue;
    const std::string nr = w.Nr(static_cast<int>(i + 1));
    const std::string antal = std::to_string(item.antal) + " st";
    if (table) {
      row(nr, antal, Quoted(item.namn.view()), Dims(item.box), Litres(item.box.volume));
    } else {
      w.Text(nr + ": " + antal + " " + Quoted(item.namn.view()) + ", " + Dims(item.box) + " cm, " +
                 Litres(item.box.volume) + " L",
             0, 4 * cw);
    }
  }
  double volume = 0;
  for (const packing::PackItem& item : items)
    volume += item.box.volume * std::max<int>(0, item.antal);
  w.Text("totalt " + std::to_string(o.log.total) + " paket, " + Litres(volume) + " L");
}

// A parcel's weight as its slip section and label give it (Windows-1252):
// "" when no carton of the shipment has a weight, "vikt saknas för N paket"
// when N of its cartons have none, else "12,3 kg".
std::string ParcelWeight(const packing::Parcel& p, bool anyWeight) {
  if (!anyWeight) return "";
  if (p.unweighed > 0) return "vikt saknas f\xF6r " + std::to_string(p.unweighed) + " paket";
  return packing::KgText(p.gross_g) + " kg";
}

// A split shipment: how many parcels, and per parcel its carton, count,
// volume, air and weight.
void PrintParcelList(SlipWriter& w, const packing::SkickaRec& shipment, const PackingOutcome& o) {
  const auto& parcels = o.log.parcels;
  w.Title(std::to_string(parcels.size()) + " kolli", (1 + int(parcels.size())) * w.LineH());
  w.Text("ingen enskild kartong i registret rymmer hela s\xE4ndningen; den packas i " +
         std::to_string(parcels.size()) + " kolli.");
  const bool anyWeight = shipment.innervikt > 0 || shipment.bruttovikt > 0 || shipment.utanvikt > 0;
  double volume = 0, air = 0;
  for (std::size_t k = 0; k < parcels.size(); ++k) {
    const packing::Parcel& p = parcels[k];
    std::int64_t count = 0;
    for (std::int32_t n : p.counts) count += n;
    volume += p.carton.box.volume;
    air += p.airvolume;
    std::string line = "kolli " + std::to_string(k + 1) + ": " + shell::IntZero(p.rec, 4) + " " +
                       Quoted(p.carton.pnamn.view()) + ", " + std::to_string(count) + " paket, " +
                       Litres(p.carton.box.volume) + " L, luft " + Litres(p.airvolume) + " L";
    if (const std::string weight = ParcelWeight(p, anyWeight); !weight.empty())
      line += ", " + weight;
    w.Text(line, 0, 4 * w.CharW());
  }
  w.Text("totalt " + Litres(volume) + " L, luft " + Litres(air) + " L");
}

// One parcel's carton: number and name, size, volume and air, weight.
void PrintParcelOuter(SlipWriter& w, const packing::SkickaRec& shipment, const PackingOutcome& o,
                      std::size_t k) {
  const packing::Parcel& p = o.log.parcels[k];
  w.Title("kolli " + std::to_string(k + 1) + " av " + std::to_string(o.log.parcels.size()),
          3 * w.LineH());
  const int valueX = 11 * w.CharW();
  w.Field("kartong:", shell::IntZero(p.rec, 4) + " " + Quoted(p.carton.pnamn.view()), valueX);
  w.Field("inre m\xE5tt:", Dims(p.carton.box) + " cm", valueX);
  std::string volume = Litres(p.carton.box.volume) + " L, luft " + Litres(p.airvolume) + " L";
  if (p.carton.box.volume > 0)
    volume += " (" + shell::RealZero0(100.0 * p.airvolume / p.carton.box.volume, 0) + " %)";
  w.Field("volym:", volume, valueX);
  const bool anyWeight = shipment.innervikt > 0 || shipment.bruttovikt > 0 || shipment.utanvikt > 0;
  if (const std::string weight = ParcelWeight(p, anyWeight); !weight.empty()) {
    if (p.unweighed > 0) {
      w.Text(weight);
    } else {
      w.Field("vikt:", weight + " brutto, inneh\xE5ll " + packing::KgText(p.contents_g) + " kg",
              valueX);
    }
  }
}

// The top view of one layer: the carton's floor, what lies below the layer
// in grey, the layer's boxes in their colours.
QImage TopView(const PackingOutcome& o, const std::vector<BoxCm>& cm, const SlipLayer& layer,
               int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(Qt::white);
  QPainter p(&img);
  const double sx = width / static_cast<double>(o.outer.box.len);
  const double sy = height / static_cast<double>(o.outer.box.width);
  const int edge = std::max(1, width / 250);
  auto rect = [&](const BoxCm& b) {
    const int x0 = static_cast<int>(std::lround(b.l0 * sx));
    const int x1 = static_cast<int>(std::lround(b.l1 * sx));
    const int y0 = static_cast<int>(std::lround(b.w0 * sy));
    const int y1 = static_cast<int>(std::lround(b.w1 * sy));
    return QRect(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0));
  };
  auto box = [&](const QRect& r, const QColor& fill, const QColor& line) {
    p.fillRect(r, line);
    p.fillRect(r.adjusted(edge, edge, -edge, -edge), fill);
  };
  p.fillRect(img.rect(), QColor(246, 246, 246));
  const int bottom = layer.bottom;
  for (std::size_t i = 0; i < o.placements.size(); ++i) {
    if (o.placements[i].x < bottom) box(rect(cm[i]), QColor(214, 214, 214), QColor(160, 160, 160));
  }
  for (std::size_t i : layer.boxes) {
    const packing::Rgb c = packing::ItemColour(o.placements[i].item);
    box(rect(cm[i]), ToQColor(c), ToQColor(packing::FaceShade(c, 3)));
  }
  // The carton's walls.
  const int wall = std::max(2, width / 150);
  p.fillRect(0, 0, width, wall, Qt::black);
  p.fillRect(0, height - wall, width, wall, Qt::black);
  p.fillRect(0, 0, wall, height, Qt::black);
  p.fillRect(width - wall, 0, wall, height, Qt::black);
  return img;
}

// The layers from the bottom up, each beside its top view.
void PrintLayers(SlipWriter& w, const PackingOutcome& o) {
  w.Title("packning lager f\xF6r lager, nerifr\xE5n och upp", 2 * w.LineH());
  const packing::BoxRec& outer = o.outer.box;
  if (o.placements.empty() || outer.len <= 0 || outer.width <= 0) {
    w.Text("inga paket att packa");
    return;
  }
  std::vector<BoxCm> cm;
  cm.reserve(o.placements.size());
  for (const packing::PlacedBox& b : o.placements) cm.push_back(PlacedCm(b, outer));
  const std::vector<SlipLayer> layers = SlipLayers(o.placements);

  // The top view at the column's right, in the carton's proportions, at
  // most 36 % of the column wide and 11 lines high.
  const int gap = 2 * w.CharW();
  int viewW = w.Width() * 9 / 25;
  int viewH = static_cast<int>(std::lround(viewW * static_cast<double>(outer.width) / outer.len));
  const int maxH = 11 * w.LineH();
  if (viewH > maxH) {
    viewW = static_cast<int>(std::lround(viewW * static_cast<double>(maxH) / viewH));
    viewH = maxH;
  }
  viewW = std::max(viewW, 1);
  viewH = std::max(viewH, 1);
  const int viewX = w.Width() - viewW;
  const int textRight = viewX - gap;
  const int pixelsW = std::min(viewW, kTopViewPixels);
  const int pixelsH =
      std::max(1, static_cast<int>(std::lround(pixelsW * static_cast<double>(viewH) / viewW)));
  // The caption under each view, in the small font, wrapped to the view.
  report::PushFont('S');
  const std::vector<std::string> caption = w.Wrap(
      "ovanifr\xE5n, l\xE4ngden (" + std::to_string(outer.len) + " cm) \xE5t h\xF6ger", viewW);
  report::PopFont();
  const int captionH = static_cast<int>(caption.size()) * w.smallLine() + w.smallLine() / 2;

  for (std::size_t n = 0; n < layers.size(); ++n) {
    const SlipLayer& layer = layers[n];
    report::ShowCount(static_cast<int>(n + 1), static_cast<int>(layers.size()));
    const double h0 = cm[layer.boxes.front()].h0;
    const std::string title = "lager " + std::to_string(n + 1) +
                              (layer.bottom <= 1 ? std::string(", p\xE5 botten")
                                                 : ", " + shell::RealZero0(h0, 0) + " cm upp");
    // The block: a blank line, the title, the view and its caption.
    const int block = w.LineH() + viewH + captionH;
    w.KeepTogether(block);
    w.Blank();
    report::NeedRoom(w.heading(), 1);
    const int top = w.Y();
    const int page = J().page, col = J().curcol;
    TextAt(w.Left(), top, title);
    report::PrintLn("");

    // The view with each of the layer's boxes marked by its inner carton's
    // number where the number fits, and the caption below.
    const int vx = w.Left() + viewX, vy = top;
    P().StretchDraw(QRect(vx, vy, viewW, viewH), TopView(o, cm, layer, pixelsW, pixelsH));
    report::PushFont('S');
    const double sx = viewW / static_cast<double>(outer.len);
    const double sy = viewH / static_cast<double>(outer.width);
    for (std::size_t i : layer.boxes) {
      const std::string nr = w.Nr(o.placements[i].item);
      const int bx0 = vx + static_cast<int>(std::lround(cm[i].l0 * sx));
      const int bx1 = vx + static_cast<int>(std::lround(cm[i].l1 * sx));
      const int by0 = vy + static_cast<int>(std::lround(cm[i].w0 * sy));
      const int by1 = vy + static_cast<int>(std::lround(cm[i].w1 * sy));
      const int tw = P().TextWidth(nr);
      if (tw + 4 < bx1 - bx0 && J().line_height + 2 < by1 - by0)
        TextAt((bx0 + bx1 - tw) / 2, (by0 + by1 - J().line_height) / 2, nr);
    }
    for (std::size_t i = 0; i < caption.size(); ++i)
      TextAt(vx, vy + viewH + J().line_height / 4 + static_cast<int>(i) * J().line_height,
             caption[i]);
    report::PopFont();

    // The groups: a colour square, then "nr: antal st "namn", sida nedåt
    // ... cm, höjd ... cm".
    const int sq = w.LineH() * 7 / 10;
    for (const SlipGroup& g : layer.groups) {
      // A box names an inner carton of the item list; one that names none
      // (an outcome not of this search) has no line.
      if (g.item < 1 || static_cast<std::size_t>(g.item) > o.log.items.size()) continue;
      const packing::PackItem& item = o.log.items[static_cast<std::size_t>(g.item - 1)];
      const std::string text = w.Nr(g.item) + ": " + std::to_string(g.count) + " st " +
                               Quoted(item.namn.view()) + ", " +
                               SideDownText(item.box, g.orientation);
      w.KeepTogether(w.LineH());
      const int y = w.Y();
      P().StretchDraw(QRect(w.Left(), y + (w.LineH() - sq) / 2, sq, sq),
                      Swatch(packing::ItemColour(g.item)));
      w.Text(text, sq + w.CharW(), 3 * w.CharW(), textRight);
    }
    // On past the view and its caption (unless the lines went on in the
    // next page column, below the view already).
    const int end = top + viewH + captionH;
    if (J().page == page && J().curcol == col && w.Y() < end) w.Skip(end - w.Y());
  }
}

// The 3D picture in its first view, across the column.
void Print3d(SlipWriter& w, const PackingOutcome& o) {
  packing::Picture3d pic =
      packing::DrawPacking3d(o.outer, o.log.items, o.placements, 0, k3dWidth, k3dHeight);
  // On paper there is one view, so its name says nothing.
  DropViewName(pic);
  int width = w.Width();
  int height = static_cast<int>(std::lround(width * static_cast<double>(k3dHeight) / k3dWidth));
  const int maxH = static_cast<int>(J().H * 0.55);
  if (height > maxH) {
    width = static_cast<int>(std::lround(width * static_cast<double>(maxH) / height));
    height = maxH;
  }
  w.Title("3D-bild", w.Rows(height) * w.LineH());
  w.KeepTogether(w.Rows(height) * w.LineH());
  P().StretchDraw(QRect(w.Left(), w.Y(), width, height), ToQImage(pic));
  w.Skip(height);
}

// Every carton the search tried or passed over, with the reason.
void PrintWhyNot(SlipWriter& w, const PackingOutcome& o) {
  w.Title("varf\xF6r inte mindre", 2 * w.LineH());
  if (o.log.cartons.empty()) {
    w.Text("ingen kartong pr\xF6vad");
    return;
  }
  for (const packing::CartonVerdict& v : o.log.cartons) {
    w.Text(shell::IntZero(v.rec, 4) + " " + Quoted(v.pnamn.view()) + ", " + Dims(v.box) + " cm, " +
               Litres(v.box.volume) + " L: " + packing::VerdictText(o.log, v),
           0, 5 * w.CharW());
  }
}

}  // namespace

std::vector<SlipLayer> SlipLayers(std::span<const packing::PlacedBox> placements) {
  std::map<int, SlipLayer> byBottom;
  for (std::size_t i = 0; i < placements.size(); ++i) {
    SlipLayer& layer = byBottom[placements[i].x];
    layer.bottom = placements[i].x;
    layer.boxes.push_back(i);
  }
  std::vector<SlipLayer> layers;
  layers.reserve(byBottom.size());
  for (auto& [bottom, layer] : byBottom) {
    std::map<std::pair<int, int>, int> counts;
    for (std::size_t i : layer.boxes) ++counts[{placements[i].item, placements[i].orientation}];
    for (const auto& [key, count] : counts) layer.groups.push_back({key.first, key.second, count});
    layers.push_back(std::move(layer));
  }
  return layers;
}

BoxCm PlacedCm(const packing::PlacedBox& b, const packing::BoxRec& outer) {
  const double cl = outer.len / static_cast<double>(packing::kGridSide);
  const double cw = outer.width / static_cast<double>(packing::kGridSide);
  const double ch = outer.height / static_cast<double>(packing::kGridSide);
  BoxCm c;
  c.l0 = (b.y - 1) * cl;
  c.l1 = c.l0 + b.cy * cl;
  c.w0 = (b.z - 1) * cw;
  c.w1 = c.w0 + b.cz * cw;
  c.h0 = (b.x - 1) * ch;
  c.h1 = c.h0 + b.cx * ch;
  return c;
}

std::string SideDownText(const packing::BoxRec& box, int orientation) {
  const packing::Placement d = packing::Orient(box, orientation);
  return "sida ned\xE5t " + std::to_string(d.along_len) + " \xD7 " + std::to_string(d.along_width) +
         " cm, h\xF6jd " + std::to_string(d.along_height) + " cm";
}

bool SearchCancelled(const packing::SearchLog& log) {
  return std::any_of(log.cartons.begin(), log.cartons.end(), [](const packing::CartonVerdict& v) {
    return v.verdict == packing::Verdict::kAborted;
  });
}

bool PrintPackingSlip(const packing::SkickaRec& shipment, const PackingOutcome& outcome,
                      QWidget* owner) {
  const std::string heading =
      shipment.Lnr.empty() ? std::string("packsedel") : "packsedel " + shipment.Lnr.str();
  if (!report::printerinit(heading, config::RapportInst.skrivare, owner)) return false;
  report::ShowStatus1(Win1252View(heading));
  report::PrintHeading(heading);
  report::PrintRule();
  if (!outcome.log.parcels.empty()) {
    // A split: the parcels in short, the whole list, then a section per
    // parcel as a single carton's slip has it, and why no single carton.
    SlipWriter w(heading, outcome.log.items);
    PrintShipment(w, shipment);
    PrintParcelList(w, shipment, outcome);
    if (!report::Aborted()) PrintInner(w, outcome);
    for (std::size_t k = 0; k < outcome.log.parcels.size() && !report::Aborted(); ++k) {
      const PackingOutcome parcel = ParcelOutcome(outcome, k);
      PrintParcelOuter(w, shipment, outcome, k);
      if (!report::Aborted()) PrintInner(w, parcel, "innerpaket i kolli " + std::to_string(k + 1));
      if (!report::Aborted()) PrintLayers(w, parcel);
      if (!report::Aborted()) Print3d(w, parcel);
    }
    if (!report::Aborted()) PrintWhyNot(w, outcome);
  } else {
    SlipWriter w(heading, outcome.log.items);
    PrintShipment(w, shipment);
    PrintOuter(w, shipment, outcome);
    if (!report::Aborted()) PrintInner(w, outcome);
    if (outcome.found && !report::Aborted()) PrintLayers(w, outcome);
    if (outcome.found && !report::Aborted()) Print3d(w, outcome);
    if (!report::Aborted()) PrintWhyNot(w, outcome);
  }
  report::printerexit(false);
  return true;
}

}  // namespace registers
