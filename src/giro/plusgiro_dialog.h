// TplusgiroDlg: the plus giro form dialog "plusgiroblankett", on a picture of its form (see
// TGiroFormDlg).
#pragma once

#include "giro/giro_form_dialog.h"

namespace giro {

class TplusgiroDlg : public TGiroFormDlg {
  Q_OBJECT

 public:
  // CreateG(owner, kind).
  TplusgiroDlg(QWidget* owner, Tgirotyp kind, std::int32_t rec = 0);
};

}  // namespace giro
