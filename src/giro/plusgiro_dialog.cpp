/*
 * Binds the plus giro form dialog to TGiroFormDlg through one table of names. Its tenth entry is
 * null and its last flag is false, unlike the post giro table.
 */
#include "giro/plusgiro_dialog.h"

namespace giro {

namespace {

const GiroDialogTexts kTexts = {"TplusgiroDlg", "plusgiroblankett",
                                nullptr,        "Memo2",
                                "Memo1",        "Edit2",
                                "Edit3",        "Edit5",
                                "Edit4",        nullptr,
                                "SpinEdit2",    false};

}  // namespace

TplusgiroDlg::TplusgiroDlg(QWidget* owner, Tgirotyp kind, std::int32_t rec)
    : TGiroFormDlg(owner, kind, kTexts, rec) {}

}  // namespace giro
