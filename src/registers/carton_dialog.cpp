#include "registers/carton_dialog.h"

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

QString Win(std::string_view win1252) {
  return platform::FromWin(Win1252View(win1252));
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
  for (QLineEdit* e : {edArea1, edArea2, edArea3, edVol}) SetReadOnlyField(e);
  SetDigitsOnly(edArea3);
  gbl->addWidget(a1.box, 0, 0);
  gbl->addWidget(a2.box, 0, 1);
  gbl->addWidget(a3.box, 1, 0);
  gbl->addWidget(vol.box, 1, 1);
  top->addWidget(gbAnmavg);

  AddButtonRow(top, okButton, "okButton", cancelButton, "cancelButton");

  connect(okButton, &QPushButton::clicked, this, [this] { okButtonClick(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClick(); });
  // "On exit" of the name and dimension fields: the focus leaving them.
  for (QLineEdit* e : {edName, edLength, edwidth, edheight}) e->installEventFilter(this);

  FormCreate();
}

void TPaketDlgForm::FormCreate() {
  edlnr->setText(Win(PaketBuf.Lnr.view()));
  edName->setText(Win(PaketBuf.pnamn.view()));
  ShowCarton();
  adjustSize();
  shell::ScaleForm(*this);
  shell::FixSize(*this);
}

void TPaketDlgForm::ShowCarton() {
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
  if (std::int64_t{l} * w * h == 0) {
    refusal = kZeroText;
  } else {
    // The products are stored as 32-bit whole numbers first: a dimension text
    // beyond 32 bits, or a product beyond them, cannot be stored.
    packing::BoxRec trial{};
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

bool TPaketDlgForm::StoreCarton() {
  PaketBuf.Lnr = platform::ToWin(edlnr->text());
  PaketBuf.pnamn = platform::ToWin(edName->text());
  std::int32_t l = 1, w = 1, h = 1;
  if (!ReadDimensions(l, w, h)) return false;
  packing::BoxRec& b = PaketBuf.box;
  b.len = l;
  b.height = h;
  b.width = w;
  packing::DeriveBox(b);  // ReadDimensions made sure the products fit
  edArea1->setText(Win(shell::RealZero0(b.area[0], 0)));
  edArea2->setText(Win(shell::RealZero0(b.area[1], 0)));
  edArea3->setText(Win(shell::RealZero2(b.area[2], 0)));
  edVol->setText(Win(shell::RealZero2(b.volume, 0)));
  return true;
}

void TPaketDlgForm::okButtonClick() {
  if (!StoreCarton()) return;
  closed_ = true;
  QDialog::accept();
}

void TPaketDlgForm::cancelButtonClick() {
  PaketBuf = tmpPaket;
  closed_ = true;
  QDialog::reject();
}

void TPaketDlgForm::reject() {
  cancelButtonClick();
}

bool TPaketDlgForm::eventFilter(QObject* watched, QEvent* e) {
  if (e->type() == QEvent::FocusOut && !closed_) {
    // Only a move of the focus inside the dialog is an exit from the field;
    // the window losing the focus (another window, the dialog closing) is not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) StoreCarton();
  }
  return TRecordDialog::eventFilter(watched, e);
}

}  // namespace registers
