#include "registers/register_forms.h"

#include "platform/host.h"
#include "registers/pack_files.h"
#include "registers/paket_dialog.h"
#include "registers/skicka_dialog.h"
#include "shell/text.h"

namespace registers {

using packing::PaketBuf;
using packing::SkickaBuf;

namespace {

// The four steps every register's DoTheDialog takes with its record dialog.
template <typename Dialog>
void RunRecordDialog(regform::TERegFormDlg& reg, bool add, int ix, std::int32_t rec) {
  Dialog dlg(&reg, add);
  reg.DoTheDialogJob1(add, rec);
  int ret = platform::host().ShowModal(dlg);
  reg.DoTheDialogJob2(add, ix, ret, rec);
}

template <typename Register>
void OpenRegister(QWidget* owner) {
  if (!FilesOpen) return;
  Register reg(owner);
  platform::host().ShowModal(reg);
}

}  // namespace

TPaketRegForm::TPaketRegForm(QWidget* owner) : regform::TERegFormDlg(owner) {
  setObjectName(QStringLiteral("TPaketRegForm"));
  setWindowTitle(QStringLiteral("Kartonger Register"));
  FormCreate();
}

regform::allStrng TPaketRegForm::FormRegStr() {
  return shell::PadRight(PaketBuf.Lnr.view(), '.', 5) + " " +
         shell::PadRight(PaketBuf.pnamn.view(), '.', 31) + " ";
}

bool TPaketRegForm::CheckBeforeAdding() {
  return PaketFull();
}

void TPaketRegForm::DoTheDialog(bool add, int ix, std::int32_t rec) {
  RunRecordDialog<TPaketDlgForm>(*this, add, ix, rec);
}

void TPaketRegForm::FixtSelect(isam::FixtRtnTypes FixtRtn, std::string_view sStri, std::int32_t& Rc,
                               bool& Exst, bool& FileEnd) {
  PaketFixt(FixtRtn, sStri, Rc, Exst, FileEnd);
}

void TPaketRegForm::PutRecSelect(std::int32_t dRec) {
  PaketPut(dRec);
}

void TPaketRegForm::AddRecSelect(bool recs, std::int32_t& dRec) {
  PaketAdd(recs, dRec);
}

void TPaketRegForm::DelRecSelect(isam::FixtRtnTypes delRtn, std::string_view sStri,
                                 std::int32_t dRec, bool recs) {
  PaketDel(delRtn, sStri, dRec, recs);
}

TSkickaRegForm::TSkickaRegForm(QWidget* owner) : regform::TERegFormDlg(owner) {
  setObjectName(QStringLiteral("TSkickaRegForm"));
  setWindowTitle(QStringLiteral("SkickaKartonger Register"));
  FormCreate();
}

regform::allStrng TSkickaRegForm::FormRegStr() {
  return shell::PadRight(SkickaBuf.Lnr.view(), '.', 5) + " " +
         shell::PadRight(SkickaBuf.Date.view(), '.', 11) + " " +
         shell::PadRight(SkickaBuf.adr[0].view(), '.', 31);
}

bool TSkickaRegForm::CheckBeforeAdding() {
  return SkickaFull();
}

void TSkickaRegForm::DoTheDialog(bool add, int ix, std::int32_t rec) {
  RunRecordDialog<TSkickaDlgForm>(*this, add, ix, rec);
}

void TSkickaRegForm::FixtSelect(isam::FixtRtnTypes FixtRtn, std::string_view sStri,
                                std::int32_t& Rc, bool& Exst, bool& FileEnd) {
  SkickaFixt(FixtRtn, sStri, Rc, Exst, FileEnd);
}

void TSkickaRegForm::PutRecSelect(std::int32_t dRec) {
  SkickaPut(dRec);
}

void TSkickaRegForm::AddRecSelect(bool recs, std::int32_t& dRec) {
  SkickaAdd(recs, dRec);
}

void TSkickaRegForm::DelRecSelect(isam::FixtRtnTypes delRtn, std::string_view sStri,
                                  std::int32_t dRec, bool recs) {
  SkickaDel(delRtn, sStri, dRec, recs);
}

void OpenPaketRegister(QWidget* owner) {
  OpenRegister<TPaketRegForm>(owner);
}
void OpenSkickaRegister(QWidget* owner) {
  OpenRegister<TSkickaRegForm>(owner);
}

}  // namespace registers
