// TPaketRegForm and TSkickaRegForm: the carton register and the shipment
// register, register windows whose hooks work on the carton and shipment
// files and the buffers PaketBuf and SkickaBuf, with the carton dialog and
// the shipment dialog as their record dialogs.
#pragma once

#include <map>
#include <string>

#include "platform/host.h"
#include "regform/register_dialog.h"
#include "registers/carton_dialog.h"
#include "registers/pack_files.h"
#include "registers/shipment_dialog.h"

namespace registers {

// The hooks both registers share: each forwards to its file's operation
// (`Ops` names them) and runs `Ops::Dialog` as the record dialog.
template <typename Ops>
class TPackRegister : public regform::TERegFormDlg {
 public:
  using regform::TERegFormDlg::TERegFormDlg;

  bool CheckBeforeAdding() override { return Ops::Full(); }
  void DoTheDialog(bool add, int ix, std::int32_t rec) override {
    typename Ops::Dialog dlg(this, add);
    DoTheDialogJob1(add, rec);
    int ret = platform::host().ShowModal(dlg);
    DoTheDialogJob2(add, ix, ret, rec);
  }
  void FixtSelect(isam::FixtRtnTypes FixtRtn, std::string_view sStri, std::int32_t& Rc, bool& Exst,
                  bool& FileEnd) override {
    Ops::Fixt(FixtRtn, sStri, Rc, Exst, FileEnd);
  }
  void PutRecSelect(std::int32_t dRec) override { Ops::Put(dRec); }
  void AddRecSelect(bool recs, std::int32_t& dRec) override { Ops::Add(recs, dRec); }
  void DelRecSelect(isam::FixtRtnTypes delRtn, std::string_view sStri, std::int32_t dRec,
                    bool recs) override {
    Ops::Del(delRtn, sStri, dRec, recs);
  }
};

struct PaketOps {
  using Dialog = TPaketDlgForm;
  static constexpr auto Full = PaketFull;
  static constexpr auto Fixt = PaketFixt;
  static constexpr auto Put = PaketPut;
  static constexpr auto Add = PaketAdd;
  static constexpr auto Del = PaketDel;
};

struct SkickaOps {
  using Dialog = TSkickaDlgForm;
  static constexpr auto Full = SkickaFull;
  static constexpr auto Fixt = SkickaFixt;
  static constexpr auto Put = SkickaPut;
  static constexpr auto Add = SkickaAdd;
  static constexpr auto Del = SkickaDel;
};

class TPaketRegForm : public TPackRegister<PaketOps> {
  Q_OBJECT

 public:
  explicit TPaketRegForm(QWidget* owner);
  // Number, "." to 5, a blank, name with "." to 31, a blank, then
  // CartonWeightColumns.
  regform::allStrng FormRegStr() override;

  // The printed list: per carton its number, its name, its inner length,
  // width and height ("40 x 30 x 20 cm" with the multiplication sign) and
  // its volume in litres ("24.00 L"), each in a column of its own; the
  // numbers right-aligned. The name column is as wide as the widest name
  // printed. A carton with a weight, a maximum load or a rule gets a second
  // line under its name, in columns of their own: "vikt 350 g" (grams, as
  // the dialog takes it), "maxlast 15,0 kg" and the rules in words ("ej
  // ytterkartong", "denna sida upp"); a carton without any prints its one
  // line as cartons always did. (Beside the volume they would run off a
  // portrait page.)
  bool StartPrint() override;
  void DoThePrint(int i, int n) override;

  // Deletes the selected cartons that no shipment holds. A carton a shipment
  // holds stays (its number would otherwise pass to the next new carton and
  // the shipment would show that one): a beep, and the status line names the
  // first refused carton's first shipment.
  int EraseEntry() override;
  bool CheckBeforeDeleting() override;
  // Remembers the record number read, for CheckBeforeDeleting.
  void FixtSelect(isam::FixtRtnTypes FixtRtn, std::string_view sStri, std::int32_t& Rc, bool& Exst,
                  bool& FileEnd) override;

 private:
  std::map<std::int32_t, ShipmentRef> inUse_;  // built once per delete command
  bool inUseKnown_ = false;
  std::int32_t current_ = 0;  // record number of the carton in PaketBuf
  std::string refusal_;       // the status text of the first refusal, Windows-1252
  int nameCols_ = 0;          // the printed name column's width, in character columns
};

class TSkickaRegForm : public TPackRegister<SkickaOps> {
  Q_OBJECT

 public:
  explicit TSkickaRegForm(QWidget* owner);
  // Number, "." to 5, a blank, date with "." to 11, a blank, first address line with "." to 31;
  // then " 3 kolli" for a split shipment, and a blank and the gross weight
  // (packing::GrossWeightText) when there is one.
  regform::allStrng FormRegStr() override;

  // "adressetiketter": the address labels of the selected shipments, in list
  // order, one label each (one per parcel of a stored split), in one label job "etiketter". Nothing
  // selected: no job, as for the print button.
  void adressetiketterClick();

  QPushButton* adressetiketterButton = nullptr;
};

// The carton's weight, load and flags as its list line ends (Windows-1252):
// "vikt 1,2 kg maxlast 15,0 kg ej ytterkartong denna sida upp", each part
// only when set; "" for a carton without them, whose line stays as it was.
std::string CartonWeightColumns(const packing::PaketRec& p);

// The opening routines of the main window's register commands: each shows its
// register window modally while the files are open, and does nothing otherwise.
void OpenPaketRegister(QWidget* owner);
void OpenSkickaRegister(QWidget* owner);

}  // namespace registers
