/*
 * Builds the program's two about windows and the info command that picks one of them at random.
 * TAboutBox shows the product identification, version, build stamp, program icon, a logo and a
 * memory report; Fill writes these in the constructor and again each time the window is shown.
 * TAboutBoxX shows a splash picture, seven radio buttons, two link labels, a message line and a
 * status line. A click on that window closes it, and its status tips go to ShowHintOf. infoExecute
 * draws from a generator seeded from the clock and shows the chosen window modally through the
 * platform host.
 */
#include "shell/about.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>
#include <random>

#include "base/codepage.h"
#include "base/text.h"
#include "config/maker.h"
#include "platform/qt_text.h"
#include "shell/frame.h"
#include "shell/hints.h"
#include "shell/info_bar.h"
#include "shell/link_label.h"
#include "shell/scale.h"

namespace shell {

namespace {

// Bytes per mebibyte (2 to the 20th), used to turn the two free-space amounts into mb.
constexpr std::uint64_t kMb = 1048576;

// Used share in percent; 0 for a resource the machine does not have (no page
// file), where the plain formula would divide by zero.
double UsedPercent(std::uint64_t free, std::uint64_t total) {
  if (total == 0) return 0.0;
  // Example: 1 GiB free of 4 GiB total gives (1 - 0.25) x 100 = 75.
  return (1.0 - static_cast<double>(free) / static_cast<double>(total)) * 100.0;
}

std::mt19937& Random() {
  // Seeded once, on the first call, from the system clock's tick count, so each run of the program
  // draws a different sequence. Later calls reuse the same generator.
  static std::mt19937 gen(
      static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));
  return gen;
}

}  // namespace

std::string MemoryReport(const platform::MemoryStatus& m) {
  char buf[512];
  // Each total is shifted right by 20 to give whole mebibytes: 8589934592 bytes >> 20 = 8192. The
  // percentages print with no decimals in a field at least two wide. snprintf cuts off any output
  // longer than the buffer.
  std::snprintf(
      buf, sizeof buf,
      "system %d%% av totalt %dmb\r\npagefile %2.0f%% av totalt %dmb\r\nvirtual %2.0f%% "
      "av totalt %dmb\r\nsystemleft %2.0fmb\r\ntotalleft %2.0fmb",
      static_cast<int>(m.load_percent), static_cast<int>(m.total_physical >> 20),
      UsedPercent(m.free_page_file, m.total_page_file), static_cast<int>(m.total_page_file >> 20),
      UsedPercent(m.free_address_space, m.total_address_space),
      static_cast<int>(m.total_address_space >> 20), static_cast<double>(MemLowPhysical) / kMb,
      static_cast<double>(MemLowAddressSpace) / kMb);
  return buf;
}

TAboutBox::TAboutBox(QWidget* owner, Win1252View product)
    : QDialog(owner),
      ProductName(new QLabel(this)),
      Version(new QLabel(this)),
      Maker(new QLabel(this)),
      Comments(new QPlainTextEdit(this)),
      ProgramIcon(new QLabel(this)),
      LogoIcon(new QLabel(this)),
      OKButton(new QPushButton(QStringLiteral("OK"), this)),
      product_(product) {
  setObjectName(QStringLiteral("TAboutBox"));
  Comments->setReadOnly(true);
  Comments->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  LogoIcon->setPixmap(SplashPicture(1, QSize(120, 45)));
  OKButton->setDefault(true);
  connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* frame = new QGroupBox(this);
  auto* top = new QHBoxLayout;
  top->addWidget(ProgramIcon);
  auto* names = new QVBoxLayout;
  names->addWidget(ProductName);
  names->addWidget(Version);
  names->addWidget(Maker);
  top->addLayout(names);
  top->addWidget(LogoIcon);
  auto* inner = new QVBoxLayout(frame);
  inner->addLayout(top);
  inner->addWidget(Comments);
  auto* outer = new QVBoxLayout(this);
  outer->addWidget(frame);
  outer->addWidget(OKButton, 0, Qt::AlignHCenter);
  resize(340, 300);
  ScaleForm(*this);
  FixSize(*this);
  Fill();
}

void TAboutBox::Fill() {
  setWindowTitle(QApplication::applicationDisplayName());
  ProductName->setText(platform::FromWin(product_));
  ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
  Version->setText(QStringLiteral("ver ") + QString::fromLatin1(VersionText));
  Maker->setText(QStringLiteral("kvist programvara") + QString::fromLatin1(BuildStamp));
  QString report = QString::fromLatin1(MemoryReport(platform::host().Memory()));
  // The report's lines end in CR LF; removing the CRs leaves a single LF at each line break in the
  // text box.
  Comments->setPlainText(report.remove(QLatin1Char('\r')));
}

void TAboutBox::showEvent(QShowEvent* event) {
  Fill();  // the memory status at the moment of showing
  QDialog::showEvent(event);
}

TAboutBoxX::TAboutBoxX(QWidget* owner, Win1252View product)
    : QDialog(owner), products_(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("TAboutBoxX"));
  setWindowTitle(QStringLiteral("k  v  i  s  t"));
  setToolTip(QStringLiteral("klicka n\u00E5nstans f\u00F6r att \u00E5terv\u00E4nda"));

  auto* picture = new QLabel(this);
  picture->setPixmap(SplashPicture(0, QSize(200, 160)));
  auto* family = new QGroupBox(this);
  auto* familyLayout = new QVBoxLayout(family);
  const char* names[] = {"kvist kassa",   "kvist kund",     "kvist order",  "kvist lager",
                         "kvist faktura", "kvist packning", "kvist etikett"};
  int id = 0;
  for (const char* name : names) {
    auto* b = new QRadioButton(QString::fromLatin1(name), family);
    products_->addButton(b, id++);
    familyLayout->addWidget(b);
  }
  // Ids were given in list order from 0, so this checks the sixth of the seven buttons.
  products_->button(5)->setChecked(true);

  auto* krafsen = new QGroupBox(QStringLiteral("Krafsen"), this);
  auto* links = new QVBoxLayout(krafsen);
  links_ = {
      new TLinkLabel(QString::fromLatin1(config::kMakerWebHost), config::MakerWebUrl(), krafsen),
      new TLinkLabel(QString::fromLatin1(config::kMakerMailAddress),
                     config::MakerMailUrl(platform::Win1252ToUtf8(product)), krafsen)};
  for (TLinkLabel* l : links_) links->addWidget(l);

  // A link that opens nothing is refused: a beep, and the window says which.
  message_ = new TWrapLabel(this);
  message_->setObjectName(QStringLiteral("message"));
  for (TLinkLabel* l : links_) {
    // Each lambda captures its own label, so the message names the address of the link that
    // failed. A later failure overwrites an earlier message.
    l->clicked = [this, l] {
      if (!l->Open())
        message_->setText(QStringLiteral("Kan ej \u00F6ppna ") + QString::fromStdString(l->url()));
    };
  }
  auto* status = new QStatusBar(this);
  // The bar takes the object name kHintFieldName. event() below passes status tips to ShowHintOf
  // with only this dialog as its target.
  status->setObjectName(QString::fromLatin1(kHintFieldName));
  status->setSizeGripEnabled(false);
  auto* row = new QHBoxLayout;
  row->addWidget(picture);
  row->addWidget(family);
  auto* outer = new QVBoxLayout(this);
  outer->addLayout(row);
  outer->addWidget(krafsen);
  outer->addWidget(message_);
  outer->addWidget(status);
  // The status line shows the hint of what the mouse is over.
  status_ = status;
  // The dialog's own status tip is its tooltip text, shown while the mouse is over the window
  // background. Each link's status tip is its address.
  setStatusTip(toolTip());
  for (TLinkLabel* l : links_) l->setStatusTip(QString::fromStdString(l->url()));
  resize(420, 320);
  ScaleForm(*this);
  FixSize(*this);
}

QString TAboutBoxX::StatusMessage() const {
  return message_->text();
}

void TAboutBoxX::mousePressEvent(QMouseEvent*) {
  // Any press that reaches the dialog itself accepts it. The position and button of the press are
  // ignored.
  accept();
}

bool TAboutBoxX::event(QEvent* e) {
  // Status tips that reach the dialog are consumed here and go to ShowHintOf, so the base class
  // never handles them.
  if (e->type() == QEvent::StatusTip) {
    ShowHintOf(this, static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QDialog::event(e);
}

void infoExecute(QWidget* owner, Win1252View product) {
  // A fair draw of 0 or 1, so each window comes up with equal chance. The window lives on the
  // stack and is destroyed when the modal call returns.
  if (std::uniform_int_distribution<int>(0, 1)(Random()) == 0) {
    TAboutBox box(owner, product);
    platform::host().ShowModal(box);
  } else {
    TAboutBoxX box(owner, product);
    platform::host().ShowModal(box);
  }
}

}  // namespace shell
