#include "registers/register_forms.h"

#include "shell/text.h"

namespace registers {

using packing::PaketBuf;
using packing::SkickaBuf;

namespace {

template <typename Register>
void OpenRegister(QWidget* owner) {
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
