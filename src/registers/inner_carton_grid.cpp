#include "registers/inner_carton_grid.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstring>

#include "base/text.h"
#include "platform/host.h"
#include "platform/qt_text.h"
#include "registers/pack_files.h"
#include "shell/scale.h"

namespace registers {

using packing::PaketBuf;
using packing::SkickaBuf;

namespace {

const QColor kFixedColour(240, 202, 166);

// Column widths in letters "X" of the grid's font.
constexpr int kColumnLetters[4] = {5, 32, 11, 5};
const char* const kHeaders[4] = {"Nr", "Namn", "Volym (L)", "Antal"};

QTableWidgetItem* FixedItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(Qt::ItemIsEnabled);
  item->setBackground(kFixedColour);
  return item;
}

// The count column's editor: a one-line field that takes only a whole number
// 0..kMaxCount, and hands each keystroke's text to the grid at once, so that
// the totals follow the typing and not only the closing of the editor.
class CountDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                        const QModelIndex& /*index*/) const override {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("countEditor"));
    edit->setFrame(false);
    SetCountOnly(edit);
    auto* self = const_cast<CountDelegate*>(this);
    connect(edit, &QLineEdit::textEdited, self, [self, edit] { emit self->commitData(edit); });
    return edit;
  }

  // The grid gives the editor its cell's text back after every commit; the
  // same text is not set again, so the cursor stays where the user typed.
  void setEditorData(QWidget* editor, const QModelIndex& index) const override {
    auto* edit = qobject_cast<QLineEdit*>(editor);
    const QString text = index.data(Qt::EditRole).toString();
    if (edit != nullptr && edit->text() == text) return;
    QStyledItemDelegate::setEditorData(editor, index);
  }
};

// The window everything here belongs to: the top of the owner chain.
QWidget* MainWindowOf(QWidget* w) {
  while (w != nullptr && w->parentWidget() != nullptr) w = w->parentWidget();
  return w;
}

}  // namespace

TPaketSelectDlg::TPaketSelectDlg(QWidget* owner) : TRecordDialog(owner) {
  setObjectName(QStringLiteral("TPaketSelectDlg"));
  setWindowTitle(QString::fromUtf8("välj antal kartonger"));

  sgPaketSkicka = new QTableWidget(this);
  sgPaketSkicka->setObjectName(QStringLiteral("sgPaketSkicka"));
  sgPaketSkicka->setColumnCount(4);
  // The header is the grid's own fixed row 0, so Qt's headers stay hidden.
  sgPaketSkicka->horizontalHeader()->hide();
  sgPaketSkicka->verticalHeader()->hide();
  sgPaketSkicka->setShowGrid(true);
  sgPaketSkicka->setSelectionMode(QAbstractItemView::SingleSelection);
  sgPaketSkicka->setEditTriggers(QAbstractItemView::AllEditTriggers);
  sgPaketSkicka->setTabKeyNavigation(false);
  sgPaketSkicka->setItemDelegateForColumn(kColCount, new CountDelegate(sgPaketSkicka));

  auto* top = new QVBoxLayout(this);
  top->addWidget(sgPaketSkicka, 1);
  AddButtonRow(top, btnOk, "btnOk", cancelButton, "BitBtn2");

  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelClick(); });
  connect(sgPaketSkicka, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!filling_) sgPaketSkickaSetEditText(item->row(), item->column());
  });

  FormCreate();
}

void TPaketSelectDlg::FormCreate() {
  LoadGrid();
  const QFontMetrics fm(sgPaketSkicka->font());
  int width = 0;
  for (int c = 0; c < 4; ++c) {
    const int w = fm.horizontalAdvance(QString(kColumnLetters[c], QLatin1Char('X')));
    sgPaketSkicka->setColumnWidth(c, w);
    width += w;
  }
  sgPaketSkicka->setMinimumWidth(width + 2 * sgPaketSkicka->frameWidth() + 24);
  resize(width + 60, 420);
  shell::ScaleForm(*this);
  shell::FixSize(*this);
  // Centred on the main window.
  if (QWidget* main = MainWindowOf(parentWidget())) {
    const QPoint c = main->geometry().center();
    move(c.x() - this->width() / 2, c.y() - height() / 2);
  }
}

void TPaketSelectDlg::LoadGrid() {
  tmpSkicka = SkickaBuf;
  tmpPaket = PaketBuf;
  antaltot = 0;
  volymtot = 0.0;
  nitems = 0;
  FillGrid();
  ShowTotals();
}

void TPaketSelectDlg::FillGrid() {
  filling_ = true;
  std::memset(kk, 0, sizeof kk);
  sgPaketSkicka->clearContents();
  sgPaketSkicka->setRowCount(1);
  for (int c = 0; c < 4; ++c) sgPaketSkicka->setItem(0, c, FixedItem(kHeaders[c]));

  shell::PushCursor();
  platform::host().SetCursor(platform::kCursorWait);
  std::int32_t rec = 0;
  bool exst = false;
  bool fileEnd = false;
  PaketFixt(isam::ClearRtn, "", rec, exst, fileEnd);
  // Each key names one record, so a sound index yields at most FileLen keys;
  // the bound only keeps a damaged index from walking forever.
  const std::int64_t bound = std::int64_t{isam::FileLen(PaketFB)} + 1;
  for (std::int64_t steps = 0; steps < bound; ++steps) {
    PaketFixt(isam::NextRtn, "", rec, exst, fileEnd);
    if (fileEnd) break;
    if (!exst || rec < 1 || rec > kMaxListedRec) continue;
    if (nitems >= kMaxListedRec) break;
    const int row = nitems + 1;
    sgPaketSkicka->setRowCount(row + 1);
    const double volume = PaketBuf.box.volume;
    sgPaketSkicka->setItem(row, kColNr, FixedItem(platform::FromWin(PaketBuf.Lnr)));
    sgPaketSkicka->setItem(row, kColName, FixedItem(platform::FromWin(PaketBuf.pnamn)));
    sgPaketSkicka->setItem(row, kColVolume,
                           FixedItem(QString::fromLatin1(shell::RealZero2(volume, 0))));
    std::int32_t count = 0;
    kk[nitems] = {rec, 0};
    for (int i = 0; i < packing::kInPaketEntries - 1; ++i) {
      if (SkickaBuf.pakets[i].prec == rec) {
        // A count below 0 (only a damaged or old file holds one) is no
        // carton: shown, summed and kept as 0.
        count = SkickaBuf.pakets[i].antal < 0 ? 0 : SkickaBuf.pakets[i].antal;
        kk[nitems] = {rec, count};
        break;
      }
    }
    sgPaketSkicka->setItem(row, kColCount,
                           new QTableWidgetItem(QString::fromLatin1(shell::IntZero(count, 0))));
    antaltot += count;
    volymtot += count * volume;
    ++nitems;
  }
  shell::PopCursor();
  sgPaketSkicka->setRowCount(nitems + 1);
  filling_ = false;
}

void TPaketSelectDlg::ShowTotals() {
  ShowStatus(QString::fromLatin1("Antal: " + shell::IntZero(nitems, 0) +
                                 " Totalt: " + shell::IntZero(antaltot, 0) +
                                 " Total volym: " + shell::RealZero2(volymtot, 0)));
}

void TPaketSelectDlg::sgPaketSkickaSetEditText(int /*row*/, int col) {
  if (col != kColCount) return;
  antaltot = 0;
  volymtot = 0.0;
  for (int r = 1; r <= nitems; ++r) {
    const QTableWidgetItem* v = sgPaketSkicka->item(r, kColVolume);
    const QTableWidgetItem* n = sgPaketSkicka->item(r, kColCount);
    const auto volume = ParseReal(v != nullptr ? v->text() : QString());
    if (!volume) continue;
    const auto count = ParseCount(n != nullptr ? n->text() : QString());
    if (!count) continue;
    antaltot += *count;
    volymtot += *count * *volume;
  }
  ShowTotals();
}

void TPaketSelectDlg::btnOkClick() {
  for (int r = 1; r <= nitems; ++r) {
    const QTableWidgetItem* nr = sgPaketSkicka->item(r, kColNr);
    const QTableWidgetItem* n = sgPaketSkicka->item(r, kColCount);
    std::int32_t rec = 0;
    bool exst = false;
    bool fileEnd = false;
    PaketFixt(isam::FindRtn, platform::ToWin(nr != nullptr ? nr->text() : QString()).bytes(), rec,
              exst, fileEnd);
    if (!exst) continue;
    const auto count = ParseCount(n != nullptr ? n->text() : QString());
    if (!count) continue;
    for (int i = 0; i < packing::kInPaketEntries - 1; ++i) {
      if (kk[i].prec == rec) {
        kk[i] = {rec, *count};
        break;
      }
    }
  }
  std::memcpy(SkickaBuf.pakets, kk, sizeof kk);
  PaketBuf = tmpPaket;
  QDialog::accept();
}

void TPaketSelectDlg::cancelClick() {
  SkickaBuf = tmpSkicka;
  QDialog::reject();
}

void TPaketSelectDlg::reject() {
  cancelClick();
}

}  // namespace registers
