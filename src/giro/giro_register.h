// TEGiroRegForm: the giro register "giroregister", the register window over
// the giro file of its kind, with the form dialog of the kind as its record
// dialog. And the opening routine of the main window's giro menu items.
#pragma once

#include "giro/giro_file.h"
#include "regform/register_dialog.h"

namespace giro {

class TEGiroRegForm : public regform::TERegFormDlg {
  Q_OBJECT

 public:
  // Init(Aowner): the register window, caption "giroregister", for the
  // forms of kind `kind`.
  TEGiroRegForm(QWidget* owner, Tgirotyp kind);

  // The list line (GiroListLine of the current form).
  regform::allStrng FormRegStr() override;
  // Clears the current form and answers true when 199 forms are stored.
  bool CheckBeforeAdding() override;
  regform::allStrng FormPrintStr() override;
  // The form dialog of girokd (none for postgiro1 and bankgiro1).
  void DoTheDialog(bool add, int ix, std::int32_t rec) override;
  void FixtSelect(isam::FixtRtnTypes FixtRtn, std::string_view sStri, std::int32_t& Rc, bool& Exst,
                  bool& FileEnd) override;
  void PutRecSelect(std::int32_t dRec) override;
  void AddRecSelect(bool recs, std::int32_t& dRec) override;
  void DelRecSelect(isam::FixtRtnTypes delRtn, std::string_view sStri, std::int32_t dRec,
                    bool recs) override;

  Tgirotyp girokd;
};

// Opens the giro file of `kind` (made when none of its files exists), shows
// the giro register of the kind modally while it is open and closes the file
// afterwards. When the file cannot be opened: no window, and the status
// message "fel med girofilerna: " with the engine's error number and text.
void OpenGiroReg(QWidget* owner, Tgirotyp kind);

}  // namespace giro
