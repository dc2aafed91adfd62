// The carton register and the shipment register: register windows whose
// hooks work on the carton and shipment files and the buffers PaketBuf and
// SkickaBuf, with the carton dialog and the shipment dialog as their record
// dialogs.
#pragma once

#include "regform/reg_form.h"

namespace registers {

class TPaketRegForm : public regform::TERegFormDlg {
  Q_OBJECT

 public:
  explicit TPaketRegForm(QWidget* owner);

  // Number, "." to 5, a blank, name with "." to 31, a blank.
  regform::allStrng FormRegStr() override;
  bool CheckBeforeAdding() override;
  void DoTheDialog(bool add, int ix, std::int32_t rec) override;
  void FixtSelect(isam::FixtRtnTypes FixtRtn, std::string_view sStri, std::int32_t& Rc, bool& Exst,
                  bool& FileEnd) override;
  void PutRecSelect(std::int32_t dRec) override;
  void AddRecSelect(bool recs, std::int32_t& dRec) override;
  void DelRecSelect(isam::FixtRtnTypes delRtn, std::string_view sStri, std::int32_t dRec,
                    bool recs) override;
};

class TSkickaRegForm : public regform::TERegFormDlg {
  Q_OBJECT

 public:
  explicit TSkickaRegForm(QWidget* owner);

  // Number, "." to 5, a blank, date with "." to 11, a blank, first address line with "." to 31.
  regform::allStrng FormRegStr() override;
  bool CheckBeforeAdding() override;
  void DoTheDialog(bool add, int ix, std::int32_t rec) override;
  void FixtSelect(isam::FixtRtnTypes FixtRtn, std::string_view sStri, std::int32_t& Rc, bool& Exst,
                  bool& FileEnd) override;
  void PutRecSelect(std::int32_t dRec) override;
  void AddRecSelect(bool recs, std::int32_t& dRec) override;
  void DelRecSelect(isam::FixtRtnTypes delRtn, std::string_view sStri, std::int32_t dRec,
                    bool recs) override;
};

// The opening routines of the main window's register commands: each shows its
// register window modally while the files are open, and does nothing otherwise.
void OpenPaketRegister(QWidget* owner);
void OpenSkickaRegister(QWidget* owner);

}  // namespace registers
