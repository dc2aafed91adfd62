#include "registers/carton_shipment_registers.h"

#include <QBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>

#include "base/text.h"
#include "labels/label_sheet.h"
#include "report/writer.h"

#include "platform/qt_text.h"

namespace registers {

using packing::PaketBuf;
using packing::SkickaBuf;

namespace {

template <typename Register>
void OpenRegister(QWidget* owner) {
  if (!FilesOpen) return;
  Register reg(owner);
  platform::host().ShowModal(reg);
}

}  // namespace

TPaketRegForm::TPaketRegForm(QWidget* owner) : TPackRegister<PaketOps>(owner) {
  setObjectName(QStringLiteral("TPaketRegForm"));
  setWindowTitle(QStringLiteral("Kartonger Register"));
  FormCreate();
}

regform::allStrng TPaketRegForm::FormRegStr() {
  return shell::PadRight(PaketBuf.Lnr.view(), '.', 5) + " " +
         shell::PadRight(PaketBuf.pnamn.view(), '.', 31) + " " + CartonWeightColumns(PaketBuf);
}

namespace {

// Character columns of the printed carton list (the list starts at column
// 5, as every register list does): the number, then the name, then the
// measurements and the volume after the name column.
constexpr int kNumberCol = 5;
constexpr int kNameCol = kNumberCol + 6;
constexpr int kMinNameCols = 16;
// Right ends of the three sides and of the volume, from the name column's end.
constexpr int kLenEnd = 6;
constexpr int kWidthEnd = kLenEnd + 7;
constexpr int kHeightEnd = kWidthEnd + 7;
constexpr int kVolumeEnd = kHeightEnd + 12;
// The second line of a carton with a weight, a load or a rule, from the
// name column: "vikt" and the grams ending at kWeightEnd, "g"; "maxlast" at
// kLoadCol and its kilograms ending at kLoadEnd, "kg"; the rules at kRulesCol.
// 78 columns in all, which a portrait page holds in the list's font.
constexpr int kWeightEnd = kNameCol + 12;
constexpr int kLoadCol = kWeightEnd + 4;
constexpr int kLoadEnd = kLoadCol + 15;
constexpr int kRulesCol = kLoadEnd + 5;
// "x", the multiplication sign in Windows-1252.
constexpr const char* kTimes = "\xD7";

}  // namespace

bool TPaketRegForm::StartPrint() {
  // The name column fits the widest name printed, measured in the list's
  // font, so that the measurements never run into a name.
  nameCols_ = kMinNameCols;
  if (!TPackRegister<PaketOps>::StartPrint()) return false;
  for (int i = 0; i < LineCount(); ++i) {
    if (!LineSelected(i)) continue;
    std::int32_t rec = LineRec(i).rec;
    bool exst = false;
    bool fileEnd = false;
    FixtSelect(isam::RcRtn, "", rec, exst, fileEnd);
    if (exst) nameCols_ = std::max(nameCols_, report::TextCols(PaketBuf.pnamn.view()) + 2);
  }
  return true;
}

void TPaketRegForm::DoThePrint(int i, int n) {
  report::ShowCount(i, n);
  const std::int32_t weight = packing::CartonWeight(PaketBuf);
  const std::int32_t load = packing::CartonMaxLoad(PaketBuf);
  std::string rules;
  if (!packing::OuterCarton(PaketBuf)) rules = "ej ytterkartong";
  if (packing::Upright(PaketBuf)) rules += rules.empty() ? "denna sida upp" : ", denna sida upp";
  const bool second = weight > 0 || load > 0 || !rules.empty();
  // A carton's two lines stay together in one page column.
  report::NeedRoom("", second ? 2 : 1);
  const packing::BoxRec& b = PaketBuf.box;
  const int end = kNameCol + nameCols_;
  report::PrintAt(kNumberCol, PaketBuf.Lnr.view());
  report::PrintAt(kNameCol, PaketBuf.pnamn.view());
  report::PrintAt(end + kLenEnd, shell::IntZero(b.len, 0), true);
  report::PrintAt(end + kLenEnd + 1, kTimes);
  report::PrintAt(end + kWidthEnd, shell::IntZero(b.width, 0), true);
  report::PrintAt(end + kWidthEnd + 1, kTimes);
  report::PrintAt(end + kHeightEnd, shell::IntZero(b.height, 0), true);
  report::PrintAt(end + kHeightEnd + 1, "cm");
  report::PrintAt(end + kVolumeEnd, shell::RealZero2(b.volume, 0), true);
  report::PrintAt(end + kVolumeEnd + 1, "L");
  report::PrintLn("");
  if (!second) return;
  if (weight > 0) {
    report::PrintAt(kNameCol, "vikt");
    report::PrintAt(kWeightEnd, shell::IntZero(weight, 0), true);
    report::PrintAt(kWeightEnd + 1, "g");
  }
  if (load > 0) {
    report::PrintAt(kLoadCol, "maxlast");
    report::PrintAt(kLoadEnd, packing::KgText(load), true);
    report::PrintAt(kLoadEnd + 1, "kg");
  }
  report::PrintAt(kRulesCol, rules);
  report::PrintLn("");
}

int TPaketRegForm::EraseEntry() {
  refusal_.clear();
  inUseKnown_ = SelectedCount() == 0 || CartonsInUse(inUse_);
  const int result = TPackRegister<PaketOps>::EraseEntry();
  if (!refusal_.empty()) {
    shell::ErrBeep();
    statusBar->showMessage(platform::FromWin(Win1252View(refusal_)));
  }
  inUse_.clear();
  return result;
}

bool TPaketRegForm::CheckBeforeDeleting() {
  if (!inUseKnown_) {
    // Without the shipments nobody can tell whether one holds the carton.
    if (refusal_.empty()) refusal_ = "S\xE4ndningarna kan ej l\xE4sas. Kan ej radera!";
    return false;
  }
  auto it = inUse_.find(current_);
  if (it == inUse_.end()) return true;
  if (refusal_.empty()) {
    refusal_ = "Kartong \"" + PaketBuf.pnamn.str() + "\" anv\xE4nds i s\xE4ndning " +
               it->second.Lnr + " \"" + it->second.Date + "\". Kan ej radera!";
  }
  return false;
}

void TPaketRegForm::FixtSelect(isam::FixtRtnTypes FixtRtn, std::string_view sStri, std::int32_t& Rc,
                               bool& Exst, bool& FileEnd) {
  TPackRegister<PaketOps>::FixtSelect(FixtRtn, sStri, Rc, Exst, FileEnd);
  current_ = Exst ? Rc : 0;
}

TSkickaRegForm::TSkickaRegForm(QWidget* owner) : TPackRegister<SkickaOps>(owner) {
  setObjectName(QStringLiteral("TSkickaRegForm"));
  setWindowTitle(QStringLiteral("SkickaKartonger Register"));
  adressetiketterButton = new QPushButton(QStringLiteral("adressetiketter"), this);
  adressetiketterButton->setObjectName(QStringLiteral("adressetiketterButton"));
  const QString hint = QString::fromUtf8("skriv ut adressetiketter för valda sändningar");
  adressetiketterButton->setToolTip(hint);
  adressetiketterButton->setStatusTip(hint);
  // Below the print button, in the base's column of buttons.
  for (QBoxLayout* column : findChildren<QBoxLayout*>()) {
    const int at = column->indexOf(printbtn);
    if (at >= 0) {
      column->insertWidget(at + 1, adressetiketterButton);
      break;
    }
  }
  connect(adressetiketterButton, &QPushButton::clicked, this,
          &TSkickaRegForm::adressetiketterClick);
  FormCreate();
}

void TSkickaRegForm::adressetiketterClick() {
  if (SelectedCount() > 0) {
    if (labels::EtikettStart("etiketter", this)) {
      const int n = LineCount();
      for (int i = 0; i < n && !report::Aborted(); ++i) {
        if (!LineSelected(i)) continue;
        std::int32_t rec = LineRec(i).rec;
        bool exst = false;
        bool fileEnd = false;
        FixtSelect(isam::RcRtn, "", rec, exst, fileEnd);
        if (!exst) continue;
        // One label per parcel of a stored split; one for a single carton
        // (and for a split whose parcels are not whole). A shipment without
        // an address gets no empty label.
        for (const std::string& text : AddressLabelTexts(SkickaBuf, StoredSplit(SkickaBuf))) {
          report::ShowCount(i + 1, n);
          labels::EtikettPrint(labels::DrawLabel, text, "", 0);
        }
      }
    }
    labels::EtikettStop();
  }
  UpdateStatusMsg();
}

regform::allStrng TSkickaRegForm::FormRegStr() {
  std::string line = shell::PadRight(SkickaBuf.Lnr.view(), '.', 5) + " " +
                     shell::PadRight(SkickaBuf.Date.view(), '.', 11) + " " +
                     shell::PadRight(SkickaBuf.adr[0].view(), '.', 31);
  // The number of parcels of a split, then the gross weight (all parcels
  // together), when the shipment has one.
  if (const int kolli = packing::ParcelCount(SkickaBuf); kolli > 0) {
    line += " " + std::to_string(kolli) + " kolli";
  }
  if (const std::string weight = packing::GrossWeightText(SkickaBuf); !weight.empty()) {
    line += " " + weight;
  }
  return line;
}

std::string CartonWeightColumns(const packing::PaketRec& p) {
  std::string text;
  auto add = [&text](const std::string& part) {
    if (!text.empty()) text += ' ';
    text += part;
  };
  if (packing::CartonWeight(p) > 0)
    add("vikt " + packing::KgText(packing::CartonWeight(p)) + " kg");
  if (packing::CartonMaxLoad(p) > 0) {
    add("maxlast " + packing::KgText(packing::CartonMaxLoad(p)) + " kg");
  }
  if (!packing::OuterCarton(p)) add("ej ytterkartong");
  if (packing::Upright(p)) add("denna sida upp");
  return text;
}

void OpenPaketRegister(QWidget* owner) {
  OpenRegister<TPaketRegForm>(owner);
}
void OpenSkickaRegister(QWidget* owner) {
  OpenRegister<TSkickaRegForm>(owner);
}

}  // namespace registers
