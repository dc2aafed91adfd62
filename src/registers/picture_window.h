// Tritapaketform: the packing picture window "ritar och packar paket", in
// three pages:
//   1 "bild"                the copy of the shipment dialog's packing picture,
//                           stretched to fill the page;
//   2 "3D-bild"             the packing as solid boxes in the carton's real
//                           proportions, with its legend, in four views turned
//                           by 90 degrees (buttons, or the left and right
//                           arrow keys);
//   3 "varför inte mindre"  every carton the search tried or passed over
//                           before the one chosen, with the reason.
// The page buttons sit in the one-panel status line, so the first page fills
// the window above it exactly as a window of one picture would. Alt+1..3,
// Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+PgDown / Ctrl+PgUp switch pages too; the
// focus goes to the page shown (the 3D picture, the list), never to the page
// buttons, so that the arrow keys always act on the page. Pages 2 and 3 need a
// search's outcome; without one their buttons are disabled. Resizable; closed
// with its title-bar close box (or Escape).
//
// A split shipment's outcome adds the parcel chooser to the left of the page
// buttons ("kolli 1 av 3: 0002 "Mellan""): pages 1 and 2 then show the
// chosen parcel's packing, page 3 why no single carton held the shipment.
// Alt+PgDown / Alt+PgUp step through the parcels.
#pragma once

#include <QDialog>
#include <QImage>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "packing/picture.h"
#include "packing/picture3d.h"
#include "packing/records.h"
#include "packing/search.h"
#include "packing/trial.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStatusBar;
class QToolButton;
class QTreeWidget;

namespace registers {

// What a search leaves for the 3D and explanation pages and for the packing
// slip: whether a carton was found, the carton (a cleared record when none
// was), the search's account (its item list is what the placements' `item`
// indexes), the boxes of the successful trial in the order placed, and the
// shipment's inner-carton list the search was run on (to tell whether the
// outcome still belongs to the shipment).
struct PackingOutcome {
  bool found = false;
  packing::PaketRec outer{};
  packing::SearchLog log;
  std::vector<packing::PlacedBox> placements;
  packing::InPaketArr pakets{};
};

// The outcome of a search that has just ended: the carton from PaketBuf, the
// placements from `grid` (none when nothing was found), the list from
// SkickaBuf.
PackingOutcome TakeOutcome(bool found, const packing::PackGrid& grid, packing::SearchLog log);

// Parcel `k` (0-based) of a split outcome as the outcome of a single carton:
// its carton, its placements, the item list with this parcel's counts (the
// item numbers stay those of the whole shipment), its weights; the whole
// search's account of the cartons (log.cartons) is kept, log.parcels left
// empty. An outcome without that parcel gives itself back.
PackingOutcome ParcelOutcome(const PackingOutcome& whole, std::size_t k);

// The packing picture of `placements` (their grid cells, as a trial leaves
// them) drawn afresh into a picture of that size.
packing::Picture PlacementsPicture(std::span<const packing::PlacedBox> placements, int width,
                                   int height);

// Shows a QImage stretched to the widget's own size.
class StretchImage : public QWidget {
  Q_OBJECT

 public:
  explicit StretchImage(QWidget* parent = nullptr) : QWidget(parent) {}
  void setImage(const QImage& image);
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

// The picture as a QImage (RGB32).
QImage ToQImage(const packing::Picture& picture);
// The 3D picture with its texts drawn over it (Liberation Sans, each text at
// its own pixel size).
QImage ToQImage(const packing::Picture3d& picture);
// Drops the name of the view ("vy 1 av 4") from the picture's texts, for a
// place that names the view itself or shows only one.
void DropViewName(packing::Picture3d& picture);
// The running style's tool-tip background, colour 11 of the packing picture.
packing::Rgb ToolTipColour();

// The 3D picture of an outcome, drawn afresh at the widget's own size in the
// chosen view; shows nothing without an outcome.
class Packing3dView : public QWidget {
  Q_OBJECT

 public:
  explicit Packing3dView(QWidget* parent = nullptr);
  void SetOutcome(const PackingOutcome* outcome);
  int turn() const { return turn_; }
  // Turns the view by `quarters` quarter turns (taken modulo 4).
  void Turn(int quarters);
  // The picture as it is shown now (drawn when its size or view changed).
  const QImage& image();
  // Its texts and legend, as the picture lists them.
  const packing::Picture3d* picture();

 signals:
  void turned(int turn);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void Draw();

  const PackingOutcome* outcome_ = nullptr;
  int turn_ = 0;
  std::optional<packing::Picture3d> picture_;
  QImage image_;
  int drawnTurn_ = -1;
};

class Tritapaketform : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 780;
  static constexpr int kClientHeight = 564;
  enum Page { kPicturePage = 0, k3dPage = 1, kWhyNotPage = 2, kPages = 3 };

  explicit Tritapaketform(QWidget* owner);
  // Replaces the image's picture by a copy of `picture`.
  void SetPicture(const packing::Picture& picture);
  // Gives the 3D and explanation pages a copy of a search's outcome and
  // enables them; a split outcome shows the parcel chooser and its first
  // parcel.
  void SetOutcome(const PackingOutcome& outcome);
  // Shows parcel `k` (0-based) of a split outcome on pages 1 and 2.
  void ShowParcel(int k);
  // The parcel shown (0 for a single carton).
  int parcel() const { return parcel_; }

  int page() const;
  // Shows page `p` when it is enabled; focus goes to the page.
  void ShowPage(int p);
  // The next (or, with -1, the previous) enabled page, round.
  void StepPage(int by);

  QStackedWidget* pages = nullptr;
  StretchImage* pictureView = nullptr;
  Packing3dView* view3d = nullptr;
  QPushButton* turnLeftButton = nullptr;
  QPushButton* turnRightButton = nullptr;
  QLabel* viewLabel = nullptr;
  QTreeWidget* whyNotList = nullptr;
  QLabel* whyNotTitle = nullptr;
  QStatusBar* statusBar = nullptr;
  // The parcels of a split outcome; hidden for a single carton.
  QComboBox* parcelChooser = nullptr;
  std::array<QToolButton*, kPages> pageButtons{};

 private:
  void FillWhyNot();
  void ShowTurn(int turn);

  std::optional<PackingOutcome> outcome_;
  // A split outcome's parcels, each as a single carton's outcome.
  std::vector<PackingOutcome> parcels_;
  int parcel_ = 0;
};

// Creates the window owned by `owner`, gives it a copy of `picture` (and of
// `outcome`, when given), shows it modally (through the platform seam) and
// frees it when it closes.
void ShowPackingPicture(QWidget* owner, const packing::Picture& picture,
                        const PackingOutcome* outcome = nullptr);

}  // namespace registers
