// TEEtikettRegForm: the label register "etikettegister", the register window
// over the label file with TEtikettDlg as its record dialog; its print
// command prints the selected labels on label sheets, each once (taking the
// setting's copies of cells), in one job "etiketter". And the opening
// routine of the main window's "etikettregister" item.
#pragma once

#include "labels/label_file.h"
#include "regform/register_dialog.h"

namespace labels {

class TEEtikettRegForm : public regform::TERegFormDlg {
  Q_OBJECT

 public:
  // Init(owner): the register window, caption "etikettegister".
  explicit TEEtikettRegForm(QWidget* owner);

  // The first line of the label, cut to 30 characters.
  regform::allStrng FormRegStr() override;
  bool CheckBeforeAdding() override;
  bool StartPrint() override;
  void StopPrint() override;
  void DoThePrint(int i, int n) override;
  std::string NotStoredWhat() const override { return "etiketten"; }
  void DoTheDialog(bool add, int ix, std::int32_t rec) override;
  void FixtSelect(isam::FixtRtnTypes FixtRtn, std::string_view sStri, std::int32_t& Rc, bool& Exst,
                  bool& FileEnd) override;
  void PutRecSelect(std::int32_t dRec) override;
  void AddRecSelect(bool recs, std::int32_t& dRec) override;
  void DelRecSelect(isam::FixtRtnTypes delRtn, std::string_view sStri, std::int32_t dRec,
                    bool recs) override;
};

// Opens the label file (made when it does not exist), shows the label
// register modally while it is open and closes the file afterwards. When the
// file cannot be opened: no window, and the status message "fel med
// Etikettfilerna" followed by the engine's error number and text.
void OpenEtikettReg(QWidget* owner);

}  // namespace labels
