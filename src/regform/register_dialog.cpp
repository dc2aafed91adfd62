/*
 * A dialog that lists the records of a register file and lets the user add, change, delete and
 * print them. Each list line shows the record's formatted text and keeps its record number under
 * kRecRole. Every action on a line first finds the record again by the line's key and that number
 * through FixtSelect, and only then formats, edits, deletes or prints it. FormCreate must run
 * before the dialog is shown, since it fills the list. A hidden QStatusBar holds the messages, and
 * a visible label copies them.
 */
#include "regform/register_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolTip>
#include <QVBoxLayout>

#include "base/messages.h"
#include "base/text.h"
#include "config/konfig.h"
#include "isam/engine.h"
#include "platform/host.h"
#include "platform/qt_text.h"
#include "report/writer.h"
#include "shell/hints.h"
#include "shell/info_bar.h"
#include "shell/scale.h"

namespace regform {

namespace {

constexpr int kRecRole = Qt::UserRole;
// List lines are cut to 255 bytes both when they are added and when they are read back.
constexpr std::size_t kLineMax = 255;

QString Tr(const char* utf8) {
  return QString::fromUtf8(utf8);
}

// The first 30 bytes of a list line serve as the key, passed to FixtSelect together with the
// line's record number.
std::string KeyOf(const allStrng& line) {
  return line.substr(0, 30);
}

// Answers the title of the first top-level main window, or an empty string when there is none; it
// begins the print title.
QString MainWindowCaption() {
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(w) != nullptr) return w->windowTitle();
  }
  return QString();
}

}  // namespace

// The window hints show a title bar without the default window buttons, and reject() is routed to
// accept(), so every way out of the dialog ends as Accepted.
TERegFormDlg::TERegFormDlg(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ERegListBox(new QListWidget(this)),
      newbtn(new QPushButton(Tr("&Ny"), this)),
      changebtn(new QPushButton(Tr("&Ändra"), this)),
      deletebtn(new QPushButton(Tr("&Radera"), this)),
      printbtn(new QPushButton(Tr("S&kriv"), this)),
      closebtn(new QPushButton(Tr("&Stäng"), this)),
      statusBar(new QStatusBar(this)),
      statusLine(new shell::TWrapLabel(this)),
      hintField(shell::MakeHintField(this)) {
  setObjectName(QStringLiteral("TERegFormDlg"));
  setWindowTitle(QStringLiteral("register"));

  ERegListBox->setObjectName(QStringLiteral("ERegListBox"));
  // With sorting on, a line added later lands at its sorted row, not at the end, which is why
  // AddLine asks for the row of the item.
  ERegListBox->setSortingEnabled(true);
  QFont font(QStringLiteral("Courier New"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setBold(true);
  font.setPixelSize(13);
  ERegListBox->setFont(font);
  // The list has the tool tips' background, like the read-only fields of the
  // record dialogs: the colour the style gives tool tips, not the widget's own.
  QPalette pal = ERegListBox->palette();
  const QColor tip = QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    pal.setColor(group, QPalette::Base, tip);
  ERegListBox->setPalette(pal);

  struct Hint {
    QWidget* w;
    const char* text;
  } hints[] = {
      {ERegListBox, "dubbelklicka för att ändra vald registerpost"},
      {newbtn, "lägg in en ny registerpost"},
      {changebtn, "ändra den valda  registerposten"},
      {deletebtn, "radera den valda registerposten"},
      {printbtn, "skriv ut valda etiketter"},
      {closebtn, "stäng och återgå"},
  };
  for (const Hint& h : hints) shell::SetHint(h.w, Tr(h.text));
  closebtn->setDefault(true);
  statusBar->setSizeGripEnabled(false);
  // The status bar is never shown: it only stores the message, messageChanged copies each one into
  // statusLine, and StatusText reads it back.
  statusBar->hide();
  statusLine->setObjectName(QStringLiteral("StatusBar1"));
  statusLine->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  statusLine->setMargin(2);
  connect(statusBar, &QStatusBar::messageChanged, statusLine, &QLabel::setText);

  connect(newbtn, &QPushButton::clicked, this, &TERegFormDlg::ERegFrameDlgnewbtnClick);
  connect(changebtn, &QPushButton::clicked, this, &TERegFormDlg::ERegFrameDlgchangebtnClick);
  connect(deletebtn, &QPushButton::clicked, this, &TERegFormDlg::ERegFrameDlgdeletebtnClick);
  connect(printbtn, &QPushButton::clicked, this, &TERegFormDlg::ERegFrameDlgprintbtnClick);
  connect(closebtn, &QPushButton::clicked, this, &QDialog::accept);
  connect(ERegListBox, &QListWidget::itemClicked, this, &TERegFormDlg::ERegListBoxClick);
  // The count follows every change of the selection, by keyboard (arrows,
  // Shift, Ctrl+A, Space) or a mouse drag, not only a click on a line.
  connect(ERegListBox, &QListWidget::itemSelectionChanged, this, &TERegFormDlg::ERegListBoxClick);
  connect(ERegListBox, &QListWidget::itemDoubleClicked, this,
          &TERegFormDlg::ERegFrameDlgchangebtnClick);

  auto* buttons = new QVBoxLayout;
  for (QPushButton* b : {newbtn, changebtn, deletebtn, printbtn}) buttons->addWidget(b);
  buttons->addStretch();
  buttons->addWidget(closebtn);
  auto* row = new QHBoxLayout;
  row->addWidget(ERegListBox, 1);
  row->addLayout(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row, 1);
  layout->addWidget(hintField);
  layout->addWidget(statusLine);
  layout->addWidget(statusBar);
  resize(560, 380);
}

TERegFormDlg::~TERegFormDlg() = default;

// multi is set before the selection mode is chosen, so the list always allows extended selection
// here.
void TERegFormDlg::FormCreate() {
  multi = true;
  LoadEntries();
  shell::ScaleForm(*this);
  ERegListBox->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection
                                      : QAbstractItemView::SingleSelection);
}

void TERegFormDlg::reject() {
  accept();
}

int TERegFormDlg::AddLine(const allStrng& text, std::int32_t rec) {
  // Returns the sorted row of the new line, which DoTheDialogJob2 uses to select it.
  auto* item = new QListWidgetItem(platform::FromWin(Win1252View(text).substr(0, kLineMax)));
  item->setData(kRecRole, rec);
  ERegListBox->addItem(item);
  return ERegListBox->row(item);
}

int TERegFormDlg::LineCount() const {
  return ERegListBox->count();
}

allStrng TERegFormDlg::LineText(int i) const {
  return platform::ToWin(ERegListBox->item(i)->text()).substr(0, kLineMax).bytes();
}

Ttherec TERegFormDlg::LineRec(int i) const {
  // A line whose record data was cleared by EraseEntry gives record 0 here, because an empty
  // QVariant converts to 0.
  return Ttherec{ERegListBox->item(i)->data(kRecRole).toInt()};
}

bool TERegFormDlg::LineSelected(int i) const {
  return ERegListBox->item(i)->isSelected();
}

int TERegFormDlg::SelectedCount() const {
  return static_cast<int>(ERegListBox->selectedItems().size());
}

QString TERegFormDlg::StatusText() const {
  return statusBar->currentMessage();
}

// Reads the file from its start: ClearRtn resets, then each NextRtn call gives the next record
// until fileEnd, and only records that exist are listed.
void TERegFormDlg::LoadEntries() {
  shell::PushCursor();
  platform::host().SetCursor(platform::kCursorWait);
  std::int32_t rc = 0;
  bool exst = false;
  bool fileEnd = false;
  FixtSelect(isam::ClearRtn, "", rc, exst, fileEnd);
  FixtSelect(isam::NextRtn, "", rc, exst, fileEnd);
  while (!fileEnd) {
    if (exst) AddLine(FormRegStr(), rc);
    FixtSelect(isam::NextRtn, "", rc, exst, fileEnd);
  }
  UpdateStatusMsg();
  shell::PopCursor();
}

void TERegFormDlg::EditEntry(bool add) {
  if (add) {
    if (CheckBeforeAdding()) {
      shell::ErrBeep();
      statusBar->showMessage(Tr("maxantalet uppnått kan ej addera registerpost!"));
      return;
    }
    DoTheDialog(true, -1, 0);
  } else {
    int ix = -1;
    // In multi mode the change acts on the first selected line only, since the loop stops as soon
    // as ix is set.
    if (multi) {
      for (int i = 0; i < LineCount() && ix < 0; ++i) {
        if (LineSelected(i)) ix = i;
      }
    } else {
      ix = ERegListBox->currentRow();
    }
    if (ix >= 0) {
      std::int32_t rec = LineRec(ix).rec;
      bool exst = false;
      bool fileEnd = false;
      // The record is read again by key and number, and the dialog opens only if it still exists;
      // a stale line does nothing.
      FixtSelect(isam::RcRtn, KeyOf(LineText(ix)), rec, exst, fileEnd);
      if (exst) DoTheDialog(false, ix, rec);
    }
  }
  repaint();
  UpdateStatusMsg();
}

// Answers 2 when nothing was deleted, and otherwise 1 or 0 after the last deletion, from
// isam::IsamSuccess. The first pass deletes the records and deselects each line it could not or
// may not delete; the second pass removes the lines still selected.
int TERegFormDlg::EraseEntry() {
  int result = 2;
  if (SelectedCount() > 0) {
    for (int i = 0; i < LineCount(); ++i) {
      if (!LineSelected(i)) continue;
      std::int32_t rec = LineRec(i).rec;
      bool exst = false;
      bool fileEnd = false;
      FixtSelect(isam::RcRtn, KeyOf(LineText(i)), rec, exst, fileEnd);
      if (exst && CheckBeforeDeleting()) {
        ERegListBox->item(i)->setData(kRecRole, QVariant());
        DelRecSelect(isam::RcRtn, "", rec, true);
        result = isam::IsamSuccess ? 1 : 0;
      } else {
        ERegListBox->item(i)->setSelected(false);
      }
    }
    // Lines are removed from the bottom up, so the rows not yet visited keep their indices: with
    // rows 1 and 3 selected, row 3 goes first and row 1 stays at 1.
    for (int i = LineCount() - 1; i >= 0; --i) {
      if (LineSelected(i)) delete ERegListBox->takeItem(i);
    }
  }
  UpdateStatusMsg();
  return result;
}

// In change mode the old record is taken out of the file before editing.
void TERegFormDlg::DoTheDialogJob1(bool add, std::int32_t rec) {
  if (!add) DelRecSelect(isam::RcRtn, "", rec, false);
}

void TERegFormDlg::DoTheDialogJob2(bool add, int ix, int ret, std::int32_t& rec) {
  // In change mode the record is added back whether or not the dialog was accepted, so a record
  // taken out in DoTheDialogJob1 returns even on cancel.
  if (!add || ret == QDialog::Accepted) AddRecSelect(add, rec);
  if (ret != QDialog::Accepted) return;
  // When an add fails, a message is built from the error number right-aligned in 5 and its text,
  // cut to 160 bytes, and shown; the list is left as it was.
  if (add && !isam::IsamSuccess) {
    if (isam::IsamError != 0) {
      shell::MyMsg = (NotStoredWhat() + " sparades ej: " + shell::IntRight(isam::IsamError, 5) +
                      " " + shell::msgtext(isam::IsamError).bytes())
                         .substr(0, 160);
      shell::MsgNr(1);
    }
    UpdateStatusMsg();
    return;
  }
  // A changed record replaces its old line, since its text and sorted place may have changed. For
  // an add the selection is cleared first, so only the new line is selected.
  if (!add && ix >= 0 && ix < LineCount()) delete ERegListBox->takeItem(ix);
  int row = AddLine(FormRegStr(), rec);
  QListWidgetItem* item = ERegListBox->item(row);
  if (add) ERegListBox->clearSelection();
  ERegListBox->setCurrentItem(item, QItemSelectionModel::Select);
  item->setSelected(true);
}

void TERegFormDlg::ERegListBoxClick() {
  // Shows the total number of lines and, in brackets, the number selected, each written by
  // shell::IntRight at width 4.
  statusBar->showMessage(QString::fromLatin1(shell::IntRight(LineCount(), 4) + " [" +
                                             shell::IntRight(SelectedCount(), 4) + "]"));
}

void TERegFormDlg::UpdateStatusMsg() {
  Win1252String shown;
  // The status changes only when a message is waiting; otherwise the last one stays shown.
  if (shell::TakeStatusMsg(&shown)) statusBar->showMessage(platform::FromWin(shown));
}

// StopPrint runs even when StartPrint fails, whenever something is selected.
void TERegFormDlg::PrintSelected() {
  if (SelectedCount() > 0) {
    if (StartPrint()) {
      int n = LineCount();
      for (int i = 0; i < n; ++i) {
        if (!LineSelected(i)) continue;
        std::int32_t rec = LineRec(i).rec;
        bool exst = false;
        bool fileEnd = false;
        FixtSelect(isam::RcRtn, KeyOf(LineText(i)), rec, exst, fileEnd);
        // The count passes the row number plus one and the total number of lines, so the third row
        // of 7 gives ShowCount(3, 7), whatever the number of selected lines.
        if (exst) DoThePrint(i + 1, n);
      }
    }
    StopPrint();
  }
  UpdateStatusMsg();
}

bool TERegFormDlg::StartPrint() {
  // The title is the main window's caption, ": " and this dialog's title, converted to 1252 and
  // cut to 255 bytes.
  const std::string title =
      platform::ToWin(MainWindowCaption() + QStringLiteral(": ") + windowTitle())
          .substr(0, 255)
          .bytes();
  if (!report::printerinit(title, config::RapportInst.skrivare, this)) return false;
  report::ShowStatus1(Win1252View(title));
  report::PrintHeading(title);
  report::PrintRule();
  return true;
}

void TERegFormDlg::StopPrint() {
  report::printerexit(false);
}

void TERegFormDlg::DoThePrint(int i, int n) {
  // FormPrintStr formats the record that FixtSelect has just read for this line; the line is
  // printed at column 5 after room for one line is ensured.
  allStrng line = FormPrintStr();
  report::ShowCount(i, n);
  report::NeedRoom("", 1);
  report::GotoCol(5);
  report::PrintLn(line);
}

bool TERegFormDlg::event(QEvent* e) {
  // Status tips are shown in this dialog's hint field and marked as handled, so they are not
  // passed on to the owner window.
  if (e->type() == QEvent::StatusTip) {
    shell::ShowHintOf(this, static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QDialog::event(e);
}

}  // namespace regform
