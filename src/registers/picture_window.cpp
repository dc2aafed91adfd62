/*
 * Turns a packing search's result into pictures and a three-page dialog. TakeOutcome snapshots the
 * search into a PackingOutcome, and ParcelOutcome cuts one parcel out of a result that is split
 * into several parcels. PlacementsPicture and the ToQImage overloads turn placements and drawn
 * pictures into Qt images; Packing3dView draws its 3D picture only when needed and keeps it for
 * the current turn and size. Tritapaketform keeps its own copy of the outcome plus one outcome per
 * parcel. It shows the flat picture, the 3D view and the "varför inte mindre" list on stacked
 * pages, which are switched by status-line buttons and shortcuts. ShowPackingPicture builds the
 * dialog, fills it with SetPicture and then SetOutcome, and shows it modally.
 */
#include "registers/picture_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "packing/picture.h"

#include "base/text.h"
#include "platform/host.h"
#include "platform/qt_text.h"
#include "shell/scale.h"

namespace registers {

namespace {

// The Swedish literals in this file are UTF-8; record texts go through Win instead.
QString Utf(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Texts taken from packing records and helpers are Windows-1252 bytes and are converted through
// the platform layer.
QString Win(std::string_view win1252) {
  return platform::FromWin(Win1252View(win1252));
}

}  // namespace

// The outer carton is read from packing::PaketBuf and the carton list from packing::SkickaBuf when
// this is called, so it must run before those buffers change. Placements are copied only when a
// packing was found, so a failed search yields an empty list. The log is moved in.
PackingOutcome TakeOutcome(bool found, const packing::PackGrid& grid, packing::SearchLog log) {
  PackingOutcome out;
  out.found = found;
  out.outer = packing::PaketBuf;
  out.log = std::move(log);
  if (found) out.placements.assign(grid.placements().begin(), grid.placements().end());
  // The shipment's carton list is copied whole, so the outcome keeps its contents even if
  // SkickaBuf is edited later.
  std::memcpy(out.pakets, packing::SkickaBuf.pakets, sizeof out.pakets);
  return out;
}

// Builds the outcome that shows only parcel k. An index past the end returns a copy of the whole
// outcome. Item lists and carton verdicts are copied from the whole log, but each item's count
// becomes the parcel's count. For example, parcel counts {3, 0} give antal 3 and 0 and a total of
// 3. The new log's own parcel list stays empty.
PackingOutcome ParcelOutcome(const PackingOutcome& whole, std::size_t k) {
  if (k >= whole.log.parcels.size()) return whole;
  const packing::Parcel& parcel = whole.log.parcels[k];
  PackingOutcome out;
  out.found = true;
  out.outer = parcel.carton;
  out.placements = parcel.placements;
  std::memcpy(out.pakets, whole.pakets, sizeof out.pakets);
  packing::SearchLog& log = out.log;
  log.items = whole.log.items;
  log.item_recs = whole.log.item_recs;
  log.item_entries = whole.log.item_entries;
  log.cartons = whole.log.cartons;
  log.dense = whole.log.dense;
  log.total = 0;
  for (std::size_t i = 0; i < log.items.size(); ++i) {
    // Items beyond the parcel's count list count as 0.
    const std::int32_t n = i < parcel.counts.size() ? parcel.counts[i] : 0;
    log.items[i].antal = static_cast<std::int16_t>(n);
    log.total += n;
  }
  log.contents_g = parcel.contents_g;
  log.unweighed = parcel.unweighed;
  return out;
}

// Rebuilds a grid from the placements alone, with no search, and paints each box's cells in its
// colour. Grid coordinates start at 1. Each box is clipped to 1..kGridSide on every axis: for
// example x = 9, cx = 4 fills x 9..12 unless kGridSide is smaller.
packing::Picture PlacementsPicture(std::span<const packing::PlacedBox> placements, int width,
                                   int height) {
  packing::Picture picture(width, height);
  // 512000 bytes: on the heap, and no picture when memory is short.
  std::unique_ptr<packing::PackGrid> grid(new (std::nothrow) packing::PackGrid());
  // Without memory the picture is returned as constructed, with nothing drawn.
  if (!grid) return picture;
  for (const packing::PlacedBox& b : placements) {
    const int x1 = std::min<int>(b.x + b.cx - 1, packing::kGridSide);
    const int y1 = std::min<int>(b.y + b.cy - 1, packing::kGridSide);
    const int z1 = std::min<int>(b.z + b.cz - 1, packing::kGridSide);
    for (int x = std::max<int>(b.x, 1); x <= x1; ++x)
      for (int y = std::max<int>(b.y, 1); y <= y1; ++y)
        for (int z = std::max<int>(b.z, 1); z <= z1; ++z)
          grid->cells[packing::PackGrid::Index(x, y, z)] = b.colour();
  }
  // DrawPacking reads the placement slots and the placed count as well as the cells, so both are
  // set to match.
  grid->placement_slots.assign(placements.begin(), placements.end());
  grid->placed = placements.size();
  packing::DrawPacking(*grid, picture, ToolTipColour());
  return picture;
}

// Repaints at once so the new image replaces the old one.
void StretchImage::setImage(const QImage& image) {
  image_ = image;
  update();
}

// The image is stretched to the whole widget, without keeping its aspect ratio. A null image
// paints nothing.
void StretchImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!image_.isNull()) p.drawImage(rect(), image_);
}

// Copies pixel by pixel into a 32-bit RGB image, writing each row straight through its scanline.
QImage ToQImage(const packing::Picture& picture) {
  QImage image(picture.width(), picture.height(), QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      const packing::Rgb c = picture.pixel(x, y);
      line[x] = qRgb(c.r, c.g, c.b);
    }
  }
  return image;
}

// The picture's texts are drawn by Qt over the pixels, each with its own pixel size and weight.
// Each text's box runs from its point to the right edge and is two text heights tall.
QImage ToQImage(const packing::Picture3d& picture) {
  QImage image = ToQImage(picture.picture);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(Qt::black);
  for (const packing::PictureText& t : picture.texts) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(t.size);
    font.setBold(t.bold);
    painter.setFont(font);
    painter.drawText(QRect(t.x, t.y, image.width() - t.x, 2 * t.size), Qt::AlignLeft | Qt::AlignTop,
                     Win(t.text));
  }
  return image;
}

// Removes every text that starts with "vy "; rfind at position 0 tests only the start.
void DropViewName(packing::Picture3d& picture) {
  std::erase_if(picture.texts,
                [](const packing::PictureText& t) { return t.text.rfind("vy ", 0) == 0; });
}

// The inactive tool-tip background from Qt's palette, as 8-bit RGB. This is the same background
// the header gives read-only fields.
packing::Rgb ToolTipColour() {
  const QColor c = QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue())};
}

Packing3dView::Packing3dView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Image3d"));
  // Strong focus lets the view take the focus, which ShowPage gives it, and shows the focus frame
  // drawn in paintEvent.
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setMinimumSize(200, 150);
}

// Only the pointer is kept, so the outcome must outlive the view or be replaced first. The cached
// picture is dropped, but the turn stays as it was.
void Packing3dView::SetOutcome(const PackingOutcome* outcome) {
  outcome_ = outcome;
  picture_.reset();
  image_ = QImage();
  drawnTurn_ = -1;
  update();
}

void Packing3dView::Turn(int quarters) {
  // Wraps the turn into 0..kViews3d-1, negative steps included: with four views, turn 0 turned by
  // -1 gives ((-1 % 4) + 4) % 4 = 3.
  turn_ = ((turn_ + quarters) % packing::kViews3d + packing::kViews3d) % packing::kViews3d;
  update();
  emit turned(turn_);
}

// Draws only on demand and redraws only when there is no picture, the turn has changed or the
// widget's size differs from the cached image. A missing or unfound outcome clears both the
// picture and the image.
void Packing3dView::Draw() {
  if (outcome_ == nullptr || !outcome_->found) {
    picture_.reset();
    image_ = QImage();
    return;
  }
  // At least 1 × 1, so a collapsed widget still asks for a valid picture size.
  const QSize want = size().expandedTo(QSize(1, 1));
  if (picture_ && drawnTurn_ == turn_ && image_.size() == want) return;
  picture_ = packing::DrawPacking3d(outcome_->outer, outcome_->log.items, outcome_->placements,
                                    turn_, want.width(), want.height());
  // The page names the view between its turn buttons.
  DropViewName(*picture_);
  image_ = ToQImage(*picture_);
  drawnTurn_ = turn_;
}

// Draws first, so callers get the picture for the current turn and size even before any paint.
const QImage& Packing3dView::image() {
  Draw();
  return image_;
}

const packing::Picture3d* Packing3dView::picture() {
  Draw();
  return picture_ ? &*picture_ : nullptr;
}

void Packing3dView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // White first, so areas without a picture, or an outcome with none, show white.
  p.fillRect(rect(), Qt::white);
  Draw();
  if (!image_.isNull()) p.drawImage(0, 0, image_);
  if (hasFocus()) {
    // Where the arrow keys go: a thin frame inside the picture's edge.
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}

// Pages are added to the stack in the order of the page buttons, so a stack index and a button id
// name the same page.
Tritapaketform::Tritapaketform(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Tritapaketform"));
  setWindowTitle(QStringLiteral("ritar och packar paket"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pages = new QStackedWidget(this);
  pages->setObjectName(QStringLiteral("pages"));

  // 1: the packing picture, the whole page.
  pictureView = new StretchImage(pages);
  pictureView->setObjectName(QStringLiteral("Image1"));
  pictureView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  pages->addWidget(pictureView);

  // 2: the 3D picture above its turn buttons.
  auto* page3d = new QWidget(pages);
  page3d->setObjectName(QStringLiteral("page3d"));
  auto* lay3d = new QVBoxLayout(page3d);
  lay3d->setContentsMargins(0, 0, 0, 4);
  lay3d->setSpacing(4);
  view3d = new Packing3dView(page3d);
  view3d->setToolTip(Utf("vänster- och högerpil vrider bilden"));
  turnLeftButton = new QPushButton(Utf("◄ vrid"), page3d);
  turnLeftButton->setObjectName(QStringLiteral("turnLeftButton"));
  turnLeftButton->setToolTip(Utf("vrid bilden ett kvarts varv åt vänster (vänsterpil)"));
  turnRightButton = new QPushButton(Utf("vrid ►"), page3d);
  turnRightButton->setObjectName(QStringLiteral("turnRightButton"));
  turnRightButton->setToolTip(Utf("vrid bilden ett kvarts varv åt höger (högerpil)"));
  for (QPushButton* b : {turnLeftButton, turnRightButton}) {
    // The arrow keys turn the picture; the buttons are for the mouse and
    // would only take the focus from the picture.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
  }
  viewLabel = new QLabel(page3d);
  viewLabel->setObjectName(QStringLiteral("viewLabel"));
  viewLabel->setAlignment(Qt::AlignCenter);
  // Wide enough for the widest view label plus a margin, so the row does not shift as the turn
  // changes.
  viewLabel->setMinimumWidth(viewLabel->fontMetrics().horizontalAdvance(Utf("vy 4 av 4")) + 16);
  auto* turnRow = new QHBoxLayout;
  turnRow->addStretch(1);
  turnRow->addWidget(turnLeftButton);
  turnRow->addWidget(viewLabel);
  turnRow->addWidget(turnRightButton);
  turnRow->addStretch(1);
  lay3d->addWidget(view3d, 1);
  lay3d->addLayout(turnRow);
  pages->addWidget(page3d);
  // With view3d as the context object, the connections end when the view is destroyed.
  connect(turnLeftButton, &QPushButton::clicked, view3d, [this] { view3d->Turn(-1); });
  connect(turnRightButton, &QPushButton::clicked, view3d, [this] { view3d->Turn(1); });
  connect(view3d, &Packing3dView::turned, this, [this](int turn) { ShowTurn(turn); });
  // The arrow keys turn the picture wherever the focus is on its page.
  const struct {
    Qt::Key key;
    int by;
  } turnKeys[] = {{Qt::Key_Left, -1}, {Qt::Key_Right, 1}};
  for (const auto& k : turnKeys) {
    auto* s = new QShortcut(QKeySequence(k.key), page3d);
    // The arrows act only while the focus is on the 3D page or one of its children, so on the
    // "varför inte mindre" page they still move through the list.
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, view3d, [this, by = k.by] { view3d->Turn(by); });
  }
  // Sets the first label text before any turn has been made.
  ShowTurn(0);

  // 3: "varför inte mindre", the search's account.
  auto* pageWhy = new QWidget(pages);
  pageWhy->setObjectName(QStringLiteral("pageWhyNot"));
  auto* layWhy = new QVBoxLayout(pageWhy);
  layWhy->setContentsMargins(8, 8, 8, 8);
  auto* whyTitle = new QLabel(
      Utf("varför inte mindre: registrets kartonger upp till den valda, minsta först, och "
          "varför de inte dög"),
      pageWhy);
  whyTitle->setObjectName(QStringLiteral("whyNotTitle"));
  whyTitle->setWordWrap(true);
  whyNotTitle = whyTitle;
  whyNotList = new QTreeWidget(pageWhy);
  whyNotList->setObjectName(QStringLiteral("whyNotList"));
  whyNotList->setRootIsDecorated(false);
  whyNotList->setAllColumnsShowFocus(true);
  whyNotList->setUniformRowHeights(true);
  whyNotList->setHeaderLabels(
      {Utf("nummer"), Utf("paket namn"), Utf("inre mått (cm)"), Utf("volym (L)"), Utf("orsak")});
  whyNotList->headerItem()->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
  whyNotList->header()->setStretchLastSection(true);
  whyNotList->header()->setSectionsMovable(false);
  layWhy->addWidget(whyTitle);
  layWhy->addWidget(whyNotList, 1);
  pages->addWidget(pageWhy);

  // The page buttons at the right of the status line, the parcel chooser
  // before them.
  statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("StatusBar1"));
  parcelChooser = new QComboBox(statusBar);
  parcelChooser->setObjectName(QStringLiteral("parcelChooser"));
  parcelChooser->setToolTip(Utf("välj kolli att visa (Alt+PgDown, Alt+PgUp)"));
  parcelChooser->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  // Like the page buttons it never keeps the focus from the page.
  parcelChooser->setFocusPolicy(Qt::NoFocus);
  // Hidden until SetOutcome brings a result split into parcels.
  parcelChooser->setVisible(false);
  statusBar->addPermanentWidget(parcelChooser);
  connect(parcelChooser, &QComboBox::activated, this, [this](int k) { ShowParcel(k); });
  for (const auto& k : {std::pair{Qt::Key_PageDown, 1}, std::pair{Qt::Key_PageUp, -1}}) {
    auto* s = new QShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, k.first)), this);
    connect(s, &QShortcut::activated, this, [this, by = k.second] {
      // Steps to the next or previous parcel without wrapping: clamped at the first and last, and
      // ignored when there are no parcels.
      if (!parcels_.empty()) ShowParcel(std::clamp(parcel_ + by, 0, int(parcels_.size()) - 1));
    });
  }
  auto* group = new QButtonGroup(this);
  group->setExclusive(true);
  // Alt+1..3 are shortcuts of the window rather than mnemonics of the
  // buttons: not every platform shows or honours mnemonics.
  const char* pageTexts[kPages] = {"1 bild", "2 3D-bild", "3 varför inte mindre"};
  const char* pageTips[kPages] = {"packningen som den ritas i rutnätet (Alt+1)",
                                  "packningen i kartongens rätta proportioner, i fyra vyer (Alt+2)",
                                  "varför ingen mindre kartong dög (Alt+3)"};
  for (int i = 0; i < kPages; ++i) {
    auto* b = new QToolButton(statusBar);
    b->setObjectName(QStringLiteral("pageButton%1").arg(i + 1));
    b->setText(Utf(pageTexts[i]));
    b->setToolTip(Utf(pageTips[i]));
    b->setCheckable(true);
    b->setAutoRaise(true);
    // The keys switch pages; focus on a button would only take the arrow
    // keys from the picture.
    b->setFocusPolicy(Qt::NoFocus);
    group->addButton(b, i);
    statusBar->addPermanentWidget(b);
    pageButtons[static_cast<std::size_t>(i)] = b;
    auto* key = new QShortcut(
        QKeySequence(QKeyCombination(Qt::AltModifier, static_cast<Qt::Key>(Qt::Key_1 + i))), this);
    connect(key, &QShortcut::activated, this, [this, i] { ShowPage(i); });
  }
  // The window opens on the picture page. The later pages stay disabled until SetOutcome enables
  // them.
  pageButtons[kPicturePage]->setChecked(true);
  for (int i = k3dPage; i < kPages; ++i)
    pageButtons[static_cast<std::size_t>(i)]->setEnabled(false);
  connect(group, &QButtonGroup::idClicked, this, [this](int id) { ShowPage(id); });
  // These step through the pages with wrap-around and skip disabled pages; see StepPage.
  const struct {
    QKeySequence keys;
    int by;
  } pageKeys[] = {
      {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
      {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
      {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
      {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
  };
  for (const auto& k : pageKeys) {
    auto* s = new QShortcut(k.keys, this);
    connect(s, &QShortcut::activated, this, [this, by = k.by] { StepPage(by); });
  }

  layout->addWidget(pages, 1);
  layout->addWidget(statusBar);
  resize(kClientWidth, kClientHeight);
  // Scaling comes before centring, so the centring uses the final size.
  shell::ScaleForm(*this);
  // Centred on the main window.
  if (owner != nullptr) {
    const QRect main = owner->window()->geometry();
    move(main.center().x() - width() / 2, main.center().y() - height() / 2);
  }
}

void Tritapaketform::SetPicture(const packing::Picture& picture) {
  pictureView->setImage(ToQImage(picture));
}

// Rebuilds the parcel outcomes and their chooser entries from the dialog's own copy. The 3D view
// gets its pointer only after the loop, because push_back may move parcels_ and leave earlier
// pointers dangling. The 3D page is enabled only when a packing was found; the "varför inte
// mindre" page is always enabled.
void Tritapaketform::SetOutcome(const PackingOutcome& outcome) {
  outcome_ = outcome;
  parcels_.clear();
  parcel_ = 0;
  parcelChooser->clear();
  const auto& parcels = outcome_->log.parcels;
  for (std::size_t k = 0; k < parcels.size(); ++k) {
    parcels_.push_back(ParcelOutcome(*outcome_, k));
    parcelChooser->addItem(
        Win("kolli " + std::to_string(k + 1) + " av " + std::to_string(parcels.size()) + ": " +
            shell::IntZero(parcels[k].rec, 4) + " \"" + parcels[k].carton.pnamn.str() + "\""));
  }
  parcelChooser->setVisible(!parcels_.empty());
  view3d->SetOutcome(parcels_.empty() ? &*outcome_ : &parcels_.front());
  // This also redraws the flat picture from the first parcel, replacing any image SetPicture
  // showed.
  if (!parcels_.empty()) ShowParcel(0);
  pageButtons[k3dPage]->setEnabled(outcome_->found);
  pageButtons[kWhyNotPage]->setEnabled(true);
  whyNotTitle->setText(
      parcels_.empty()
          ? Utf("varför inte mindre: registrets kartonger upp till den valda, minsta först, och "
                "varför de inte dög")
          : Utf("varför inte mindre: ingen enskild kartong i registret rymde hela sändningen, "
                "så den packas i %1 kolli; kartongerna, minsta först, och varför de inte dög")
                .arg(parcels_.size()));
  FillWhyNot();
}

// An out-of-range index is ignored. Otherwise the chooser, the 3D view and a 500 × 500 flat
// picture all follow parcel k.
void Tritapaketform::ShowParcel(int k) {
  if (k < 0 || k >= static_cast<int>(parcels_.size())) return;
  parcel_ = k;
  parcelChooser->setCurrentIndex(k);
  const PackingOutcome& p = parcels_[static_cast<std::size_t>(k)];
  view3d->SetOutcome(&p);
  pictureView->setImage(ToQImage(PlacementsPicture(p.placements, 500, 500)));
}

int Tritapaketform::page() const {
  return pages->currentIndex();
}

void Tritapaketform::ShowPage(int p) {
  // Out-of-range or disabled pages are ignored, so shortcuts cannot open a page that has nothing
  // to show.
  if (p < 0 || p >= kPages || !pageButtons[static_cast<std::size_t>(p)]->isEnabled()) return;
  pages->setCurrentIndex(p);
  // The buttons are in an exclusive group, so checking this one unchecks the others, also when the
  // page was chosen by a key.
  pageButtons[static_cast<std::size_t>(p)]->setChecked(true);
  // The focus goes where the page's keys act.
  QWidget* focus = p == k3dPage       ? static_cast<QWidget*>(view3d)
                   : p == kWhyNotPage ? static_cast<QWidget*>(whyNotList)
                                      : nullptr;
  if (focus != nullptr) {
    focus->setFocus(Qt::OtherFocusReason);
  } else if (QWidget* had = focusWidget()) {
    had->clearFocus();
  }
}

// Tries the other kPages - 1 pages in the given direction, wrapping, and shows the first enabled
// one. If none is enabled, the page stays. With three pages, going back from page 0 tries page 2
// and then page 1.
void Tritapaketform::StepPage(int by) {
  for (int i = 1; i < kPages; ++i) {
    const int p = ((page() + by * i) % kPages + kPages) % kPages;
    if (pageButtons[static_cast<std::size_t>(p)]->isEnabled()) {
      ShowPage(p);
      return;
    }
  }
}

void Tritapaketform::ShowTurn(int turn) {
  // Turns start at 0, views are shown from 1.
  viewLabel->setText(Utf("vy %1 av %2").arg(turn + 1).arg(packing::kViews3d));
}

// Needs SetOutcome first, since it reads the dialog's copy. Each tested carton gets one row; with
// no cartons there is a single row that says none was tried.
void Tritapaketform::FillWhyNot() {
  whyNotList->clear();
  const packing::SearchLog& log = outcome_->log;
  if (log.cartons.empty()) {
    auto* item = new QTreeWidgetItem(whyNotList);
    item->setText(1, Utf("ingen kartong prövad"));
    return;
  }
  for (const packing::CartonVerdict& v : log.cartons) {
    auto* item = new QTreeWidgetItem(whyNotList);
    item->setText(0, Win(shell::IntZero(v.rec, 4)));
    item->setText(1, Win(v.pnamn.view()));
    item->setText(2, Win(std::to_string(v.box.len) + " \xD7 " + std::to_string(v.box.width) +
                         " \xD7 " + std::to_string(v.box.height)));
    item->setText(3, Win(shell::RealZero2(v.box.volume, 0)));
    item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
    item->setText(4, Win(packing::VerdictText(log, v)));
    // The chosen carton's row is bold in every column.
    if (v.verdict == packing::Verdict::kChosen) {
      QFont bold = whyNotList->font();
      bold.setBold(true);
      for (int c = 0; c < whyNotList->columnCount(); ++c) item->setFont(c, bold);
    }
  }
  // Every column but the last fits its contents; the last stretches to the edge.
  for (int c = 0; c + 1 < whyNotList->columnCount(); ++c) whyNotList->resizeColumnToContents(c);
  // A current row lets the arrow keys move through the list as soon as ShowPage gives it the
  // focus.
  whyNotList->setCurrentItem(whyNotList->topLevelItem(0));
}

void ShowPackingPicture(QWidget* owner, const packing::Picture& picture,
                        const PackingOutcome* outcome) {
  // The dialog lives on the stack for as long as the modal show lasts.
  Tritapaketform form(owner);
  form.SetPicture(picture);
  // Without an outcome, only the picture page can be shown.
  if (outcome != nullptr) form.SetOutcome(*outcome);
  platform::host().ShowModal(form);
}

}  // namespace registers
