/*
 * Runs the carton record dialog over the shared buffer PaketBuf. The constructor copies PaketBuf
 * into tmpPaket, lays out the fields and watches the name, dimension, weight and load fields;
 * FormCreate then fills them from the buffer. Each time the focus leaves a watched field,
 * StoreCarton writes the number and name, then StoreWeights, then the checked dimensions and their
 * derived areas and volume, into PaketBuf. OK stores once more and closes only when that succeeds;
 * cancel, Escape and the window's close put tmpPaket back. closed_ keeps focus events that come
 * while the window goes away from writing again.
 */
#include "registers/carton_dialog.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "platform/qt_text.h"
#include "shell/scale.h"

namespace registers {

using packing::PaketBuf;

namespace {

QString Utf(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// Record texts are Windows-1252 byte strings; every text shown from PaketBuf goes through here.
QString Win(std::string_view win1252) {
  return platform::FromWin(Win1252View(win1252));
}

// The weight field's text for a stored weight: grams, empty when not known.
QString WeightText(std::int32_t grams) {
  // StoreWeights compares the typed text with this string, so a weight field left as shown keeps
  // the stored value exactly.
  return grams > 0 ? QString::number(grams) : QString();
}

// The load field's text: kilograms with one decimal, empty for no limit.
QString LoadText(std::int32_t grams) {
  // Also the reference text for StoreWeights: an untouched load field leaves PaketBuf.maxlast
  // alone instead of being parsed and rounded again.
  return grams > 0 ? Win(packing::KgText(grams)) : QString();
}

}  // namespace

TPaketDlgForm::TPaketDlgForm(QWidget* owner, bool add)
    : TRecordDialog(owner), adding(add), tmpPaket(PaketBuf) {
  setObjectName(QStringLiteral("TPaketDlgForm"));
  setWindowTitle(QStringLiteral("kartong"));
  // Fixed dialog border, no title-bar buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

  auto* top = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  top->addLayout(grid);

  auto lnr = MakeLabeledEdit(this, QStringLiteral("edlnr"), Utf("löpnummer"), Utf("löpnummer"));
  edlnr = lnr.edit;
  SetReadOnlyField(edlnr);
  SetDigitsOnly(edlnr);
  edlnr->setMaxLength(4);

  auto name = MakeLabeledEdit(this, QStringLiteral("edName"), Utf("paketnamn"), Utf("paketnamn"));
  edName = name.edit;
  edName->setMaxLength(30);
  SetSingleLine(edName);

  auto len = MakeLabeledEdit(this, QStringLiteral("edLength"), Utf("längd cm"),
                             Utf("paketets längd i cm"));
  edLength = len.edit;
  auto wid =
      MakeLabeledEdit(this, QStringLiteral("edwidth"), Utf("bredd cm"), Utf("paketets bredd i cm"));
  edwidth = wid.edit;
  auto hei =
      MakeLabeledEdit(this, QStringLiteral("edheight"), Utf("höjd cm"), Utf("paketets höjd i cm"));
  edheight = hei.edit;
  // A new carton starts at 1 x 1 x 1, because ShowCarton only overwrites these texts when changing
  // a carton.
  for (QLineEdit* e : {edLength, edwidth, edheight}) {
    SetDigitsOnly(e);
    e->setText(QStringLiteral("1"));
  }

  grid->addWidget(lnr.box, 0, 0);
  grid->addWidget(name.box, 0, 1, 1, 2);
  grid->addWidget(len.box, 1, 0);
  grid->addWidget(wid.box, 1, 1);
  grid->addWidget(hei.box, 1, 2);

  gbAnmavg = new QGroupBox(Utf("paketuppgifter"), this);
  gbAnmavg->setObjectName(QStringLiteral("gbAnmavg"));
  auto* gbl = new QGridLayout(gbAnmavg);
  auto a1 = MakeLabeledEdit(gbAnmavg, QStringLiteral("edArea1"), Utf("area1 cm²"), Utf("l x b"));
  auto a2 = MakeLabeledEdit(gbAnmavg, QStringLiteral("edArea2"), Utf("area2 cm²"), Utf("l x h"));
  auto a3 = MakeLabeledEdit(gbAnmavg, QStringLiteral("edArea3"), Utf("area3 cm²"), Utf("b x h"));
  auto vol = MakeLabeledEdit(gbAnmavg, QStringLiteral("edVol"), Utf("volym L"), Utf("volym"));
  edArea1 = a1.edit;
  edArea2 = a2.edit;
  edArea3 = a3.edit;
  edVol = vol.edit;
  // The areas and the volume are never typed; StoreCarton fills them from DeriveBox.
  for (QLineEdit* e : {edArea1, edArea2, edArea3, edVol}) SetReadOnlyField(e);
  SetDigitsOnly(edArea3);
  gbl->addWidget(a1.box, 0, 0);
  gbl->addWidget(a2.box, 0, 1);
  gbl->addWidget(a3.box, 1, 0);
  gbl->addWidget(vol.box, 1, 1);
  top->addWidget(gbAnmavg);

  gbVikt = new QGroupBox(Utf("vikt och packning"), this);
  gbVikt->setObjectName(QStringLiteral("gbVikt"));
  auto* gvl = new QGridLayout(gbVikt);
  auto vikt = MakeLabeledEdit(gbVikt, QStringLiteral("edVikt"), Utf("vikt g"),
                              Utf("kartongens egen vikt i gram; tomt = okänd"));
  auto maxlast = MakeLabeledEdit(gbVikt, QStringLiteral("edMaxlast"), Utf("maxlast kg"),
                                 Utf("största vikt innehållet får ha, kg med en decimal; tomt = "
                                     "ingen gräns"));
  edVikt = vikt.edit;
  edMaxlast = maxlast.edit;
  edVikt->setValidator(new SingleLineValidator(edVikt, QStringLiteral("[0-9]*"), kMaxGrams));
  // Up to four whole kilograms and one optional decimal after a comma or a point, e.g. "15,5",
  // "12." or "".
  edMaxlast->setValidator(
      new SingleLineValidator(edMaxlast, QStringLiteral("[0-9]{0,4}([.,][0-9]?)?")));
  cbYtter = new QCheckBox(Utf("ytterkartong"), gbVikt);
  cbYtter->setObjectName(QStringLiteral("cbYtter"));
  cbYtter->setToolTip(Utf("får väljas som ytterkartong när en sändning packas"));
  cbYtter->setStatusTip(cbYtter->toolTip());
  cbUpp = new QCheckBox(Utf("denna sida upp"), gbVikt);
  cbUpp->setObjectName(QStringLiteral("cbUpp"));
  cbUpp->setToolTip(Utf("packas stående: vrids bara runt höjden, som alltid pekar uppåt"));
  cbUpp->setStatusTip(cbUpp->toolTip());
  gvl->addWidget(vikt.box, 0, 0);
  gvl->addWidget(maxlast.box, 0, 1);
  gvl->addWidget(cbYtter, 1, 0);
  gvl->addWidget(cbUpp, 1, 1);
  top->addWidget(gbVikt);

  AddButtonRow(top, okButton, "okButton", cancelButton, "cancelButton");

  // Both buttons go through the handlers, so OK's checks and cancel's restore are the only ways
  // out.
  connect(okButton, &QPushButton::clicked, this, [this] { okButtonClick(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClick(); });
  // "On exit" of the name and dimension fields: the focus leaving them.
  for (QLineEdit* e : {edName, edLength, edwidth, edheight, edVikt, edMaxlast})
    e->installEventFilter(this);

  // Runs last, once every field it fills exists.
  FormCreate();
}

void TPaketDlgForm::FormCreate() {
  edlnr->setText(Win(PaketBuf.Lnr.view()));
  edName->setText(Win(PaketBuf.pnamn.view()));
  ShowCarton();
  adjustSize();
  // adjustSize first, so scaling and fixing the size start from the laid-out size.
  shell::ScaleForm(*this);
  shell::FixSize(*this);
}

void TPaketDlgForm::ShowCarton() {
  // The weight and the flags of a new carton are those of a cleared record.
  edVikt->setText(WeightText(PaketBuf.vikt));
  edMaxlast->setText(LoadText(PaketBuf.maxlast));
  cbYtter->setChecked(packing::OuterCarton(PaketBuf));
  cbUpp->setChecked(packing::Upright(PaketBuf));
  // A new carton keeps the "1" dimensions and shows no areas or volume until a field is left.
  if (adding) return;
  const packing::BoxRec& b = PaketBuf.box;
  edLength->setText(Win(shell::IntZero(b.len, 0)));
  edwidth->setText(Win(shell::IntZero(b.width, 0)));
  edheight->setText(Win(shell::IntZero(b.height, 0)));
  edArea1->setText(Win(shell::RealZero0(b.area[0], 0)));
  edArea2->setText(Win(shell::RealZero0(b.area[1], 0)));
  edArea3->setText(Win(shell::RealZero0(b.area[2], 0)));
  edVol->setText(Win(shell::RealZero2(b.volume, 0)));
}

// Every output starts at 1, so a field that does not parse leaves that side at 1: "40", "abc",
// "20" gives 40 x 1 x 20.
bool TPaketDlgForm::ReadDimensions(std::int32_t& l, std::int32_t& w, std::int32_t& h) {
  l = 1;
  w = 1;
  h = 1;
  bool tooLarge = false;
  auto read = [&tooLarge](const QLineEdit* e, std::int32_t& v) {
    bool out = false;
    if (auto n = ParseInt32(e->text(), &out)) v = *n;
    tooLarge = tooLarge || out;
  };
  read(edLength, l);
  read(edwidth, w);
  read(edheight, h);
  const char* refusal = nullptr;
  // The product is taken in 64 bits, so three 32-bit sides cannot wrap to a false zero or a false
  // fit. A "0" in any field is refused as zero before the size check runs.
  if (std::int64_t{l} * w * h == 0) {
    refusal = kZeroText;
  } else {
    // The products are stored as 32-bit whole numbers first: a dimension text
    // beyond 32 bits, or a product beyond them, cannot be stored.
    packing::BoxRec trial{};
    // The trial box is thrown away; only the outcome of DeriveBox counts here, and PaketBuf is not
    // touched.
    trial.len = l;
    trial.width = w;
    trial.height = h;
    if (tooLarge || !packing::DeriveBox(trial)) refusal = kTooLargeText;
  }
  if (refusal != nullptr) {
    ShowStatus(Utf(refusal));
    shell::ErrBeep();
    return false;
  }
  return true;
}

bool TPaketDlgForm::StoreWeights() {
  const QString vikt = edVikt->text().trimmed();
  if (vikt != WeightText(PaketBuf.vikt)) {
    const auto g = ParseInt32(vikt);
    // A typed weight that is empty, zero or does not parse stores 0, shown as an empty field;
    // larger weights are cut to kMaxGrams.
    PaketBuf.vikt = g && *g > 0 ? std::min(*g, kMaxGrams) : 0;
  }
  const QString load = edMaxlast->text().trimmed();
  if (load != LoadText(PaketBuf.maxlast)) {
    std::int32_t grams = 0;
    if (!load.isEmpty()) {
      QString point = load;
      // The decimal comma becomes a point, and a trailing point is dropped so "15." reads as 15.
      point.replace(QLatin1Char(','), QLatin1Char('.'));
      if (point.endsWith(QLatin1Char('.'))) point.chop(1);
      const auto kg = ParseReal(point);
      // Rounded to tenths of a kilogram, then into grams: "15,4" gives 154 tenths, 15400 g. "0,0"
      // gives 0 and is refused; an empty field keeps 0, which means no limit.
      grams = kg ? static_cast<std::int32_t>(std::lround(*kg * 10.0) * 100) : 0;
      if (grams <= 0) {
        ShowStatus(Utf(kZeroLoadText));
        shell::ErrBeep();
        return false;
      }
    }
    PaketBuf.maxlast = std::min(grams, kMaxGrams * 10);
  }
  // Bits this dialog does not know stay as they are (only repair clears them).
  std::uint8_t flags = PaketBuf.flaggor & static_cast<std::uint8_t>(~packing::kKnownCartonFlags);
  if (!cbYtter->isChecked()) flags |= packing::kFlagNotOuter;
  if (cbUpp->isChecked()) flags |= packing::kFlagUpright;
  PaketBuf.flaggor = flags;
  return true;
}

bool TPaketDlgForm::StoreCarton() {
  PaketBuf.Lnr = platform::ToWin(edlnr->text());
  PaketBuf.pnamn = platform::ToWin(edName->text());
  // Weights go first; a refused load returns before the dimensions are read, with number and name
  // already written to PaketBuf.
  if (!StoreWeights()) return false;
  std::int32_t l = 1, w = 1, h = 1;
  if (!ReadDimensions(l, w, h)) return false;
  packing::BoxRec& b = PaketBuf.box;
  b.len = l;
  b.height = h;
  b.width = w;
  // Writes the dimensions only after ReadDimensions accepted them; on refusal the box keeps its
  // earlier sides, areas and volume.
  packing::DeriveBox(b);  // ReadDimensions made sure the products fit
  edArea1->setText(Win(shell::RealZero0(b.area[0], 0)));
  edArea2->setText(Win(shell::RealZero0(b.area[1], 0)));
  edArea3->setText(Win(shell::RealZero2(b.area[2], 0)));
  edVol->setText(Win(shell::RealZero2(b.volume, 0)));
  return true;
}

void TPaketDlgForm::okButtonClick() {
  // On a refusal the dialog stays open, its status text and beep already given.
  if (!StoreCarton()) return;
  // Set before accepting, because closing the window can still send a focus-out to the watched
  // fields.
  closed_ = true;
  QDialog::accept();
}

void TPaketDlgForm::cancelButtonClick() {
  // Undoes everything the field exits wrote into PaketBuf while the dialog was open.
  PaketBuf = tmpPaket;
  closed_ = true;
  QDialog::reject();
}

void TPaketDlgForm::reject() {
  cancelButtonClick();
}

bool TPaketDlgForm::eventFilter(QObject* watched, QEvent* e) {
  // Only the watched fields get here for their focus events; after a close nothing more is stored.
  if (e->type() == QEvent::FocusOut && !closed_) {
    // Only a move of the focus inside the dialog is an exit from the field;
    // the window losing the focus (another window, the dialog closing) is not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    // StoreCarton's result is ignored here; a refusal only shows its message, and the user may go
    // on editing.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) StoreCarton();
  }
  // Passes every event on, so the field still receives its own focus-out.
  return TRecordDialog::eventFilter(watched, e);
}

}  // namespace registers
