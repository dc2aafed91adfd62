/*
 * Sets up the carton and shipment register windows, the lines they list, and their opening
 * routines. The carton register guards deletion in three steps. EraseEntry learns which cartons
 * shipments use before the inherited erase runs, FixtSelect records the selected record's number,
 * and CheckBeforeDeleting refuses a carton found in use, keeping the first refusal for the status
 * line.
 */
#include "registers/register_forms.h"

#include <QStatusBar>

#include "base/text.h"
#include "platform/qt_text.h"

namespace registers {

using packing::PaketBuf;
using packing::SkickaBuf;

namespace {

template <typename Register>
void OpenRegister(QWidget* owner) {
  // Without open files nothing is shown; the register lives on the stack and is destroyed when the
  // modal call returns.
  if (!FilesOpen) return;
  Register reg(owner);
  platform::host().ShowModal(reg);
}

}  // namespace

TPaketRegForm::TPaketRegForm(QWidget* owner) : TPackRegister<PaketOps>(owner) {
  setObjectName(QStringLiteral("TPaketRegForm"));
  setWindowTitle(QStringLiteral("Kartonger Register"));
  FormCreate();
}

regform::allStrng TPaketRegForm::FormRegStr() {
  return shell::PadRight(PaketBuf.Lnr.view(), '.', 5) + " " +
         shell::PadRight(PaketBuf.pnamn.view(), '.', 31) + " ";
}

int TPaketRegForm::EraseEntry() {
  refusal_.clear();
  // Shipments are read only when something is selected. CheckBeforeDeleting relies on
  // in_use_known_ and in_use_, so both are set before the inherited erase.
  in_use_known_ = SelectedCount() == 0 || CartonsInUse(in_use_);
  const int result = TPackRegister<PaketOps>::EraseEntry();
  if (!refusal_.empty()) {
    shell::ErrBeep();
    StatusBar1->showMessage(platform::FromWin(refusal_));
  }
  in_use_.clear();
  return result;
}

bool TPaketRegForm::CheckBeforeDeleting() {
  if (!in_use_known_) {
    // Without the shipments nobody can tell whether one holds the carton.
    if (refusal_.empty()) refusal_ = "S\xE4ndningarna kan ej l\xE4sas. Kan ej radera!";
    return false;
  }
  auto it = in_use_.find(current_);
  if (it == in_use_.end()) return true;
  // Only the first refusal is kept, so with several entries selected the status line names the
  // first carton refused.
  if (refusal_.empty()) {
    refusal_ = "Kartong \"" + PaketBuf.pnamn.str() + "\" anv\xE4nds i s\xE4ndning " +
               it->second.Lnr + " \"" + it->second.Date + "\". Kan ej radera!";
  }
  return false;
}

void TPaketRegForm::FixtSelect(isam::FixtRtnTypes FixtRtn, std::string_view sStri, std::int32_t& Rc,
                               bool& Exst, bool& FileEnd) {
  TPackRegister<PaketOps>::FixtSelect(FixtRtn, sStri, Rc, Exst, FileEnd);
  // Remembers the selected record's number, 0 when it does not exist, for CheckBeforeDeleting to
  // look up.
  current_ = Exst ? Rc : 0;
}

TSkickaRegForm::TSkickaRegForm(QWidget* owner) : TPackRegister<SkickaOps>(owner) {
  setObjectName(QStringLiteral("TSkickaRegForm"));
  setWindowTitle(QStringLiteral("SkickaKartonger Register"));
  FormCreate();
}

regform::allStrng TSkickaRegForm::FormRegStr() {
  return shell::PadRight(SkickaBuf.Lnr.view(), '.', 5) + " " +
         shell::PadRight(SkickaBuf.Date.view(), '.', 11) + " " +
         shell::PadRight(SkickaBuf.adr[0].view(), '.', 31);
}

void OpenPaketRegister(QWidget* owner) {
  OpenRegister<TPaketRegForm>(owner);
}
void OpenSkickaRegister(QWidget* owner) {
  OpenRegister<TSkickaRegForm>(owner);
}

}  // namespace registers
