/*
 * Sets up the bank giro form dialog as a TGiroFormDlg given its own fixed object name, caption,
 * hint and field names, and nothing more.
 */
#include "giro/bankgiro_dialog.h"

namespace giro {

namespace {

const GiroDialogTexts kTexts = {
    "TbankgiroDlg",
    "bankgiro",
    "fyll i en bankgirotalong och skriv ut enligt etikettinställningarna",
    "girotext",
    "giroadress",
    "tillgiro",
    "tillnamn1",
    "tillnamn2",
    "frombankgiro",
    nullptr,
    "attbetala",
    true};

}  // namespace

// TGiroFormDlg builds, loads and checks the whole form; `rec` is the form's own record number, so
// its key is not refused as a duplicate.
TbankgiroDlg::TbankgiroDlg(QWidget* owner, Tgirotyp kind, std::int32_t rec)
    : TGiroFormDlg(owner, kind, kTexts, rec) {}

}  // namespace giro
