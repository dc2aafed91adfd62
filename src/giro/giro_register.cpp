/*
 * Connects the generic register window to the giro file of one kind. TEGiroRegForm answers the
 * register's hooks by handing them to the giro file routines: the list and print lines both come
 * from GiroListLine of the current form GiroBuf, and select, store, add and delete go to GiroFixt,
 * GiroPut, GiroAdd and GiroDel. It opens the form dialog of its kind as the record dialog.
 * OpenGiroReg opens the file, runs the window modally only while the file is open, and closes the
 * file on both paths.
 */
#include "giro/giro_register.h"

#include <memory>

#include "base/messages.h"
#include "base/text.h"
#include "giro/bankgiro_dialog.h"
#include "giro/plusgiro_dialog.h"
#include "giro/postgiro_dialog.h"
#include "platform/host.h"

namespace giro {

namespace {

// The form dialog of a kind; none for postgiro1 and bankgiro1.
std::unique_ptr<QDialog> MakeGiroDialog(QWidget* owner, Tgirotyp kind, std::int32_t rec) {
  // The record number is passed on unchanged; DoTheDialog passes 0 when adding.
  switch (kind) {
    case plusgiro:
      return std::make_unique<TplusgiroDlg>(owner, kind, rec);
    case postgiro:
      return std::make_unique<TpostgiroDlg>(owner, kind, rec);
    case bankgiro:
      return std::make_unique<TbankgiroDlg>(owner, kind, rec);
    default:
      return nullptr;
  }
}

}  // namespace

TEGiroRegForm::TEGiroRegForm(QWidget* owner, Tgirotyp kind)
    : regform::TERegFormDlg(owner), girokd(kind) {
  setObjectName(QStringLiteral("TEGiroRegForm"));
  setWindowTitle(QStringLiteral("giroregister"));
  FormCreate();
}

regform::allStrng TEGiroRegForm::FormRegStr() {
  return GiroListLine(GiroBuf);
}

bool TEGiroRegForm::CheckBeforeAdding() {
  return GiroFull();
}

regform::allStrng TEGiroRegForm::FormPrintStr() {
  return GiroListLine(GiroBuf);
}

void TEGiroRegForm::DoTheDialog(bool add, int ix, std::int32_t rec) {
  std::unique_ptr<QDialog> dlg = MakeGiroDialog(this, girokd, add ? 0 : rec);
  // A kind without a dialog returns before DoTheDialogJob1, so the register's before and after
  // steps run only around a dialog that is shown; the modal result goes on to DoTheDialogJob2.
  if (!dlg) return;
  DoTheDialogJob1(add, rec);
  const int ret = platform::host().ShowModal(*dlg);
  DoTheDialogJob2(add, ix, ret, rec);
}

void TEGiroRegForm::FixtSelect(isam::FixtRtnTypes FixtRtn, std::string_view sStri, std::int32_t& Rc,
                               bool& Exst, bool& FileEnd) {
  GiroFixt(FixtRtn, sStri, Rc, Exst, FileEnd);
}

void TEGiroRegForm::PutRecSelect(std::int32_t dRec) {
  GiroPut(dRec);
}

void TEGiroRegForm::AddRecSelect(bool recs, std::int32_t& dRec) {
  GiroAdd(recs, dRec);
}

void TEGiroRegForm::DelRecSelect(isam::FixtRtnTypes delRtn, std::string_view sStri,
                                 std::int32_t dRec, bool recs) {
  GiroDel(delRtn, sStri, dRec, recs);
}

void OpenGiroReg(QWidget* owner, Tgirotyp kind) {
  OpenGiroFile(kind, true);
  if (GiroOpen) {
    TEGiroRegForm reg(owner, kind);
    platform::host().ShowModal(reg);
  } else {
    // The engine's own reason follows, so the clerk knows what to repair.
    shell::MyMsg = ("fel med girofilerna: " + shell::IntRight(isam::IsamError, 5) + " " +
                    shell::msgtext(isam::IsamError).bytes())
                       .substr(0, 160);
    shell::MsgNr(1);
  }
  // Reached after a failed open too, so the file is closed on both paths.
  CloseGiroFile();
}

}  // namespace giro
