/*
 * Connects the generic register window to the label file: each hook of TEEtikettRegForm hands its
 * work to the label file's routines or to the label sheet printer, which all act on the shared
 * EtikettBuf. OpenEtikettReg opens the file, runs the window modally and closes the file on either
 * path.
 */
#include "labels/label_register.h"

#include <QListWidget>

#include "base/messages.h"
#include "base/text.h"
#include "isam/engine.h"
#include "labels/label_dialog.h"
#include "labels/label_sheet.h"
#include "platform/host.h"
#include "report/writer.h"

namespace labels {

TEEtikettRegForm::TEEtikettRegForm(QWidget* owner) : regform::TERegFormDlg(owner) {
  setObjectName(QStringLiteral("TEEtikettRegForm"));
  setWindowTitle(QStringLiteral("etikettegister"));
  FormCreate();
}

regform::allStrng TEEtikettRegForm::FormRegStr() {
  return LabelKey(EtikettBuf.Etk.view());
}

bool TEEtikettRegForm::CheckBeforeAdding() {
  // EtikettFull clears EtikettBuf and answers true at 299 labels or more.
  return EtikettFull();
}

bool TEEtikettRegForm::StartPrint() {
  return EtikettStart("etiketter", this);
}

void TEEtikettRegForm::StopPrint() {
  EtikettStop();
}

void TEEtikettRegForm::DoThePrint(int i, int n) {
  // Each selected label is drawn once per copy of the job's setting.
  report::ShowCount(i, n);
  EtikettPrint(DrawLabel, EtikettBuf.Etk.view(), "", 0);
}

void TEEtikettRegForm::DoTheDialog(bool add, int ix, std::int32_t rec) {
  // A new label gives the dialog record 0; its copy tmpEtikett is taken before DoTheDialogJob1
  // runs.
  TEtikettDlg dlg(this, add ? 0 : rec);
  DoTheDialogJob1(add, rec);
  const int ret = platform::host().ShowModal(dlg);
  DoTheDialogJob2(add, ix, ret, rec);
}

void TEEtikettRegForm::FixtSelect(isam::FixtRtnTypes FixtRtn, std::string_view sStri,
                                  std::int32_t& Rc, bool& Exst, bool& FileEnd) {
  EtikettFixt(FixtRtn, sStri, Rc, Exst, FileEnd);
}

void TEEtikettRegForm::PutRecSelect(std::int32_t dRec) {
  EtikettPut(dRec);
}

void TEEtikettRegForm::AddRecSelect(bool recs, std::int32_t& dRec) {
  EtikettAdd(recs, dRec);
}

void TEEtikettRegForm::DelRecSelect(isam::FixtRtnTypes delRtn, std::string_view sStri,
                                    std::int32_t dRec, bool recs) {
  EtikettDel(delRtn, sStri, dRec, recs);
}

void OpenEtikettReg(QWidget* owner) {
  OpenEtikettFile(true);
  if (EtikettOpen) {
    TEEtikettRegForm reg(owner);
    platform::host().ShowModal(reg);
  } else {
    // A damaged file is named by the engine's own message, so the clerk
    // knows what to repair.
    shell::MyMsg = ("fel med Etikettfilerna: " + shell::IntRight(isam::IsamError, 5) + " " +
                    shell::msgtext(isam::IsamError).bytes())
                       .substr(0, 160);
    shell::MsgNr(1);
  }
  // Reached on both paths; when the file never opened, this only resets the flag and fileblock
  // pointer.
  CloseEtikettFile();
}

}  // namespace labels
