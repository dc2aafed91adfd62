// TERegFormDlg: the one window through which every register is listed, added
// to, changed, deleted from and printed. It holds a sorted list with one text
// line per stored record (each line carries its record number, `Ttherec`) and
// five buttons. It knows no record type: everything that touches the data
// file goes through the virtual hooks a register overrides. The base owns the
// list, the selection rules, the order of hook calls and the status line.
//
// Invariant: line i and the record number attached to line i describe the
// same record; the line text is what FormRegStr returned while that record was
// the register's current record. The list is sorted by its text, so registers
// put a fixed-width key first.
//
// A derived register calls FormCreate at the end of its constructor (the
// hooks cannot be reached from the base's constructor).
#pragma once

#include <QDialog>
#include <cstdint>
#include <string>
#include <string_view>

#include "isam/access.h"

class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace regform {

// A list line or print line: Windows-1252, at most 255 characters.
using allStrng = std::string;

// The object kept with each list line: the entry's record number.
struct Ttherec {
  std::int32_t rec;
};

class TERegFormDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TERegFormDlg(QWidget* owner);
  ~TERegFormDlg() override;

  // Hooks, in the order of their slots.
  virtual void EditEntry(bool add);
  virtual int EraseEntry();
  virtual allStrng FormRegStr() = 0;
  // True: the register is full and nothing may be added.
  virtual bool CheckBeforeAdding() { return true; }
  virtual bool StartPrint();
  virtual void StopPrint();
  virtual allStrng FormPrintStr() { return FormRegStr(); }
  virtual void DoThePrint(int i, int n);
  virtual bool CheckBeforeDeleting() { return true; }
  virtual void DoTheDialog(bool add, int ix, std::int32_t rec) = 0;
  virtual void FixtSelect(isam::FixtRtnTypes FixtRtn, std::string_view sStri, std::int32_t& Rc,
                          bool& Exst, bool& FileEnd) = 0;
  virtual void PutRecSelect(std::int32_t dRec) = 0;
  virtual void AddRecSelect(bool recs, std::int32_t& dRec) = 0;
  virtual void DelRecSelect(isam::FixtRtnTypes delRtn, std::string_view sStri, std::int32_t dRec,
                            bool recs) = 0;

  // Called by every register's DoTheDialog before and after its record dialog.
  // A new record the file does not take gets no line: the status line says
  // "<NotStoredWhat()> sparades ej: " with the engine's error number and text
  // (unless the register's own hook refused it with a message of its own,
  // leaving no engine error), and the list stays as it was.
  void DoTheDialogJob1(bool add, std::int32_t rec);
  void DoTheDialogJob2(bool add, int ix, int ret, std::int32_t& rec);
  // What a record of the register is called in that message.
  virtual std::string NotStoredWhat() const { return "posten"; }

  // Button and list handlers.
  void ERegFrameDlgnewbtnClick() { EditEntry(true); }
  void ERegFrameDlgchangebtnClick() { EditEntry(false); }
  void ERegFrameDlgdeletebtnClick() { EraseEntry(); }
  void ERegFrameDlgprintbtnClick() { PrintSelected(); }
  void ERegListBoxClick();

  // The list: line texts as Windows-1252 and their record numbers.
  int LineCount() const;
  allStrng LineText(int i) const;
  Ttherec LineRec(int i) const;
  bool LineSelected(int i) const;
  int SelectedCount() const;
  QString StatusText() const;

  bool multi = false;
  QListWidget* ERegListBox;
  QPushButton* newbtn;
  QPushButton* changebtn;
  QPushButton* deletebtn;
  QPushButton* printbtn;
  QPushButton* closebtn;
  // The status line's message: `statusBar` holds it (a register shows its
  // messages with statusBar->showMessage), `statusLine` shows it whole,
  // wrapped onto more lines when it is long. The hints of the controls go
  // to `hintField`, never over the message.
  QStatusBar* statusBar;
  QLabel* statusLine;
  QLabel* hintField;

 public slots:
  // Escape closes like the close button, with the OK result.
  void reject() override;

 protected:
  void FormCreate();
  void LoadEntries();
  void UpdateStatusMsg();
  void PrintSelected();
  bool event(QEvent* e) override;

 private:
  int AddLine(const allStrng& text, std::int32_t rec);
};

}  // namespace regform
