// TPaketDlgForm: the carton dialog "kartong", where a carton's name and
// inner length, width and height (whole centimetres) are entered. It shows
// the three face areas and the volume that follow from the dimensions.
//
// The dialog edits PaketBuf directly: leaving the name or a dimension field
// writes what was typed into the buffer, so the buffer follows the dialog;
// cancel puts back the copy `tmpPaket` taken at creation. OK leaves the new
// values in PaketBuf for the carton register to store.
#pragma once

#include <cstdint>

#include "packing/records.h"
#include "registers/record_dialog.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace registers {

class TPaketDlgForm : public TRecordDialog {
  Q_OBJECT

 public:
  // Shown in the status line when a product of the dimensions is 0.
  static constexpr const char* kZeroText = "längd, bredd eller höjd kan inte vara noll";
  // Shown when a dimension or a product of dimensions does not fit in a
  // 32-bit whole number.
  static constexpr const char* kTooLargeText = "längd, bredd eller höjd är för stor";
  // Shown when the maximum load is typed as 0 (an empty field is no limit).
  static constexpr const char* kZeroLoadText =
      "maxlast kan inte vara noll, lämna fältet tomt för ingen gräns";
  // Largest weight and load: 1000 kg.
  static constexpr int kMaxGrams = 1000000;

  // Takes the copy of PaketBuf and builds the window; `add` tells a new carton.
  TPaketDlgForm(QWidget* owner, bool add);

  bool adding = false;
  packing::PaketRec tmpPaket{};

  QLineEdit* edlnr = nullptr;
  QLineEdit* edName = nullptr;
  QLineEdit* edLength = nullptr;
  QLineEdit* edwidth = nullptr;
  QLineEdit* edheight = nullptr;
  QGroupBox* gbAnmavg = nullptr;
  QLineEdit* edArea1 = nullptr;
  QLineEdit* edArea2 = nullptr;
  QLineEdit* edArea3 = nullptr;
  QLineEdit* edVol = nullptr;
  // The carton's weight in grams ("vikt"), its maximum load in kilograms
  // with one decimal ("maxlast", empty for no limit), whether it may be the
  // outer carton ("ytterkartong") and whether it must stand upright ("denna
  // sida upp"); kept in PaketRec's vikt, maxlast and flaggor.
  QGroupBox* gbVikt = nullptr;
  QLineEdit* edVikt = nullptr;
  QLineEdit* edMaxlast = nullptr;
  QCheckBox* cbYtter = nullptr;
  QCheckBox* cbUpp = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;

  // The stored dimensions into the fields (only when changing a carton).
  void ShowCarton();
  // The three dimension texts; a text that does not parse counts as 1. False
  // (with a status text and a beep) when a product is 0 or leaves 32 bits.
  bool ReadDimensions(std::int32_t& l, std::int32_t& w, std::int32_t& h);
  // The typed number, name and (when they are sound) dimensions into
  // PaketBuf, with the areas and volume derived and shown.
  bool StoreCarton();
  // The weight, load and flag fields into PaketBuf. False (with a status
  // text and a beep) when the load is 0. A field whose text is still the one
  // shown for the stored value keeps that value.
  bool StoreWeights();
  void okButtonClick();
  void cancelButtonClick();

 public slots:
  // Escape and the window's close both mean cancel.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FormCreate();
  // Set once the dialog has been closed, so that the focus leaving a field
  // as the window goes away cannot write into PaketBuf after cancel restored it.
  bool closed_ = false;
};

}  // namespace registers
