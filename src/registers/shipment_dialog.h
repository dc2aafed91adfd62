// TSkickaDlgForm: the shipment dialog "paketpackning": the shipment's date and addressee,
// the inner cartons chosen in the inner-carton grid with their count and
// volume, and the outer carton the search finds, with its volume and the
// unused volume ("luft"), drawn into the 500 x 500 packing picture.
//
// The grid and the search change SkickaBuf directly while the dialog is
// open (pakets, npakets, innervolume, prec, airvolume); OK keeps those
// changes and copies the visible fields over them; cancel puts back the copy
// `tmpSkicka` taken at creation. The dialog owns the occupancy grid of the
// search (absent when memory is short: the search button then does nothing)
// and the picture for its whole life.
//
// A split shipment (no single carton holds it) shows "3 kolli" and a line
// per parcel: its carton, count, volume, air and gross weight; the found-
// carton fields then give the parcels together. OK hands the parcels of a
// search made in the dialog to the store (SkickaParcels); a stored split
// reopens from its stored parcels, and its picture, slip and labels come
// from them packed again (no new search) while they still pack.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "packing/picture.h"
#include "packing/records.h"
#include "packing/trial.h"
#include "registers/pack_files.h"
#include "registers/record_dialog.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QLabel;
class QPushButton;
class QTreeWidget;

namespace registers {

struct PackingOutcome;

// The text of a shipment's address label: its non-empty address lines, CR LF
// between them, and "vikt 12,3 kg" when the parcel's gross weight is known
// in full (Windows-1252).
std::string AddressLabelText(const packing::SkickaRec& s);
// The address labels of a shipment: one (AddressLabelText) for a single
// carton, or with `parcels` (its whole stored or found split) one per
// parcel, each ending "kolli 1 av 3" and, when its weight is known in full,
// "vikt 12,3 kg". None when every address line is empty.
std::vector<std::string> AddressLabelTexts(const packing::SkickaRec& s,
                                           std::span<const KolliRec> parcels);

class TSkickaDlgForm : public TRecordDialog {
  Q_OBJECT

 public:
  // Shown in the status line when OK meets an inner count that the stored
  // shipment cannot hold.
  static constexpr const char* kCountRangeText = "antal paket måste ligga mellan -32768 och 32767";
  // Shown instead of a search when the carton register holds no carton, or
  // the shipment no inner carton with a count.
  static constexpr const char* kNoCartonsText = "Inga kartonger i registret!";
  static constexpr const char* kNoInnerText =
      "Inga innerpaket att packa! Välj ingående paket först.";
  // Shown when the counter's "avbryt" (or Escape) stopped the search before
  // a carton was found: the search did not show that none fits.
  static constexpr const char* kSearchCancelledText = "Sökningen avbröts";
  // Shown instead of an address label when every address line is empty.
  static constexpr const char* kNoAddressText = "Ingen adress att skriva ut!";
  // Shown when a stored split no longer packs (a carton changed, or the
  // parcels do not add up to the list) and the search ran again instead.
  static constexpr const char* kReplannedText =
      "De sparade kollina gick inte att packa igen; sökningen gjordes om";

  // Takes the copy of SkickaBuf and builds the window; `add` tells a new shipment.
  TSkickaDlgForm(QWidget* owner, bool add);
  ~TSkickaDlgForm() override;

  bool adding = false;
  packing::SkickaRec tmpSkicka{};
  packing::Picture bm{500, 500};
  std::unique_ptr<packing::PackGrid> PackGrid;
  // What the last search in this dialog found, for the picture window's
  // pages and the packing slip (absent before the first search).
  std::unique_ptr<PackingOutcome> lastSearch;

  QLineEdit* edNummer = nullptr;
  QLineEdit* edDatum = nullptr;
  QGroupBox* addressGroup = nullptr;
  QLineEdit* edadr1 = nullptr;
  QLineEdit* edadr2 = nullptr;
  QLineEdit* edadr3 = nullptr;
  QLineEdit* edadr4 = nullptr;
  QGroupBox* innerGroup = nullptr;
  QPushButton* innerCartonsButton = nullptr;
  QLineEdit* edAntalinner = nullptr;
  QLineEdit* edVolinner = nullptr;
  // The inner cartons' weight and, once an outer carton is found, the
  // parcel's gross weight, in kilograms (empty while no carton of the
  // shipment has a weight; "saknas för N paket" when some have none).
  QLineEdit* edViktinner = nullptr;
  QLineEdit* edBrutto = nullptr;
  QPushButton* searchButton = nullptr;
  // "tät packning": whether the search also tries the dense packer; kept in
  // the shipment (packing::DensePacking), on for every shipment stored
  // without it.
  QCheckBox* densePackingBox = nullptr;
  QGroupBox* gbpaket = nullptr;
  QLineEdit* edLnr = nullptr;
  QLineEdit* edName = nullptr;
  QLineEdit* edVol = nullptr;
  QLineEdit* edLuft = nullptr;
  // "3 kolli" and the parcels, one line each; hidden for a single carton.
  QLabel* kolliLabel = nullptr;
  QTreeWidget* parcelList = nullptr;
  QPushButton* showPackingButton = nullptr;
  QPushButton* adressetikettButton = nullptr;
  QPushButton* packingSlipButton = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;

  // The parcels the dialog shows and OK stores: the stored split when the
  // shipment is opened (when it is whole), then what each search found
  // (empty for a single carton or none).
  std::vector<KolliRec> parcels;
  // Whether a search ran in this dialog: OK then replaces the stored parcels.
  bool searched = false;

  // The outer carton of SkickaBuf (prec) into the four found-carton fields,
  // when it still exists; otherwise the fields keep what they showed. A
  // split shows "3 kolli", the parcels' volume and air together.
  void ShowFoundCarton();
  // `parcels` into the parcel lines, shown or hidden.
  void ShowParcels();
  // Takes a search's outcome as the dialog's own: lastSearch, the parcels,
  // the fields and the picture (the search leaves SkickaBuf as it found it).
  void AdoptOutcome(bool found, PackingOutcome outcome);
  // The visible fields into SkickaBuf, each text cut to its field.
  void StoreShipment();
  // OK: refused (status text, beep, dialog stays open) when the inner count
  // does not fit the shipment record; otherwise the fields are stored.
  void okButtonClick();
  void cancelButtonClick();
  // "ingående paket": the inner-carton grid, modally.
  void innerCartonsClick();
  // "leta ytterkartong": the search over the carton file with the counter
  // window; when it finds a carton, the drawing of the packing and the
  // picture window. Refused (status text, beep) when the carton register or
  // the shipment's list is empty; a failed or cancelled search clears the
  // found carton and the picture, and a cancelled one says so.
  void searchClick();
  void densePackingToggled(bool on);
  // "adressetikett": the four address lines as they stand (empty ones
  // dropped) printed as one label on the selected label setting, in a job
  // "etiketter". Refused (status text, beep) when every line is empty.
  void adressetikettClick();
  // "packsedel": the packing slip of the shipment as shown, printed on the
  // selected report setting. It uses the last search's outcome while that
  // still belongs to the shipment's inner cartons, and otherwise runs the
  // search first (as "leta ytterkartong" does, without the picture window).
  // Refused like the search when there is nothing to search with, and
  // nothing is printed when the search is cancelled. When no carton fits,
  // the slip says so and explains every carton of the register.
  void packingSlipClick();
  // "visa packning": the picture window of the shipment's packing as it
  // stands: the last search's while it is current, a stored split packed
  // again, or else a new search.
  void showPackingClick();

 public slots:
  void reject() override;

 private:
  void FormCreate();
  void ClearFoundCarton();
  // The two weight fields from SkickaBuf.
  void ShowWeights();
  // The parcel lines from `parcels`.
  void FillParcels();
  // Set once the dialog has its fixed size.
  bool fitted_ = false;
  // The search with the counter window into lastSearch, the fields and the
  // picture; false, with the outcome in the status line, when it found
  // nothing or could not run.
  bool RunSearch();
  // Makes lastSearch the shipment's current packing: kept while it belongs
  // to the shipment's list and carton, else the stored split packed again,
  // else a new search (saying so when a stored split no longer packed).
  // False when nothing could be searched.
  bool CurrentOutcome();
  // The stored split packed again into lastSearch; false when it is not
  // whole or no longer packs.
  bool ReplanStored();
};

}  // namespace registers
