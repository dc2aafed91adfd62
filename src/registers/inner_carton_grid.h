// TPaketSelectDlg: the inner-carton grid "välj antal kartonger": every carton of the carton
// register in key order with its number, name and volume and an editable
// count. On OK the whole list goes into `pakets` of SkickaBuf, one entry per
// listed carton from entry 0 on (counts of 0 included), and the two totals
// stay in `antaltot` and `volymtot` for the shipment dialog to take.
//
// The grid numbers its rows as the list does: row 0 is the header row, row r
// (1 <= r <= nitems) shows the carton whose record number is kk[r - 1].prec.
// Columns 0..2 (number, name, volume) are fixed; column 3 (count) is edited.
// A count is a whole number 0..32767 (its editor takes nothing else), and the
// totals follow every keystroke. A stored count below 0 is shown, summed and
// kept as 0.
//
// SkickaBuf is not touched before OK; cancel puts back the copy taken when
// the grid was loaded. Reading the carton file moves PaketBuf, which OK puts
// back.
#pragma once

#include <cstdint>

#include "packing/records.h"
#include "registers/record_dialog.h"

class QTableWidget;
class QPushButton;

namespace registers {

class TPaketSelectDlg : public TRecordDialog {
  Q_OBJECT

 public:
  static constexpr int kColNr = 0;
  static constexpr int kColName = 1;
  static constexpr int kColVolume = 2;
  static constexpr int kColCount = 3;
  // Cartons above this record number cannot be listed (nor put in a shipment).
  static constexpr int kMaxListedRec = 998;

  explicit TPaketSelectDlg(QWidget* owner);

  QTableWidget* sgPaketSkicka = nullptr;
  QPushButton* btnOk = nullptr;
  QPushButton* cancelButton = nullptr;

  packing::SkickaRec tmpSkicka{};
  packing::PaketRec tmpPaket{};
  packing::InPaketArr kk{};
  // Sum of the counts. 64-bit: 998 counts of up to 32 bits each cannot
  // overflow it; the shipment dialog refuses a total its record cannot hold.
  std::int64_t antaltot = 0;
  std::int32_t nitems = 0;
  double volymtot = 0.0;

  void LoadGrid();
  void FillGrid();
  void ShowTotals();
  // A cell's text was changed by the user: the totals again from the grid.
  void sgPaketSkickaSetEditText(int row, int col);
  void btnOkClick();
  void cancelClick();

 public slots:
  void reject() override;

 private:
  void FormCreate();
  bool filling_ = false;
};

}  // namespace registers
