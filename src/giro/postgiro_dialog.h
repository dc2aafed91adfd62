// TpostgiroDlg: the post giro form dialog "postgiroblankett", the only one with a reference field,
// on a picture of its form (see TGiroFormDlg).
#pragma once

#include "giro/giro_form_dialog.h"

namespace giro {

class TpostgiroDlg : public TGiroFormDlg {
  Q_OBJECT

 public:
  // CreateG(owner, kind).
  TpostgiroDlg(QWidget* owner, Tgirotyp kind, std::int32_t rec = 0);
};

}  // namespace giro
