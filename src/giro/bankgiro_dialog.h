// TbankgiroDlg: the bank giro form dialog "bankgiro", on a picture of its form (see TGiroFormDlg).
#pragma once

#include "giro/giro_form_dialog.h"

namespace giro {

class TbankgiroDlg : public TGiroFormDlg {
  Q_OBJECT

 public:
  // CreateG(owner, kind).
  TbankgiroDlg(QWidget* owner, Tgirotyp kind, std::int32_t rec = 0);
};

}  // namespace giro
