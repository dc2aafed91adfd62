/*
 * Binds the post giro form dialog to TGiroFormDlg through one table of names. It fills the tenth
 * entry with "Edit1" and sets the last flag to true.
 */
#include "giro/postgiro_dialog.h"

namespace giro {

namespace {

const GiroDialogTexts kTexts = {"TpostgiroDlg", "postgiroblankett",
                                nullptr,        "Memo2",
                                "Memo1",        "Edit2",
                                "Edit3",        "Edit5",
                                "Edit4",        "Edit1",
                                "SpinEdit2",    true};

}  // namespace

TpostgiroDlg::TpostgiroDlg(QWidget* owner, Tgirotyp kind, std::int32_t rec)
    : TGiroFormDlg(owner, kind, kTexts, rec) {}

}  // namespace giro
