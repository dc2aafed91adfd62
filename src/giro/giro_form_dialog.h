// TGiroFormDlg: what the three giro form dialogs (TbankgiroDlg, TpostgiroDlg,
// TplusgiroDlg) share: one giro form filled in on a picture of the
// pre-printed form. The picture is drawn by the program: the paper, the
// form's title, every field's box (a comb field's cells one by one) with the
// caption the pre-printed form has for it, and the strip at the foot that is
// read by machine. Every box stands where the field prints (giro_print.h):
// the picture is the form at FormScale-scaled screen pixels per tenth of a
// millimetre, and each field's control lies on its box without a frame, its
// text placed as it will print (a text box's text centred, a comb's
// characters one per cell from the right). The littera is not printed and
// stands below the picture beside the copies.
//
// The dialog edits GiroBuf, the giro register's current form: "ok" checks
// and stores the fields into it and closes with OK (the register then saves
// it); "avbryt" puts back the copy `tmpGiro` taken at creation; "utskrift"
// stores the fields without checks and prints the form the number of times
// the copies field says, on the selected label setting. "ok" refuses a form
// whose key (as it will be stored: an empty payee is "XXX") is already in the
// open giro file, and a giro number or own account that fails the mod-10
// check, and an amount above the form's limit (a form of the shared plus
// and post giro file can hold one: it is shown as stored, not lowered);
// the dialog then beeps, says why in its status bar and stays open.
// "utskrift" refuses such an amount as well.
//
// Limits: the message takes 1185 characters and the address 316, counted as
// stored (a line break counts two), so nothing typed is lost on storing; giro
// number, payee, own account and reference 30; littera 2; the amount 0..999999
// in steps of 5 (post giro 0..9999); copies 1..99.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QRectF>
#include <cstdint>
#include <string>
#include <vector>

#include "giro/giro_file.h"

class QLineEdit;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QStatusBar;

namespace giro {

// The largest amount of a kind's form: 9999 on the post giro form, 999999
// on the others.
int GiroAmountMax(Tgirotyp kind);

// Paints the picture of the form of `kind` (paper, title, every box and comb
// cell with its caption) at `scale` screen pixels per tenth of a millimetre.
// Texts smaller than can be read are left out.
void PaintGiroForm(QPainter& p, Tgirotyp kind, double scale);
// The picture of the form of `kind` fitted into `size` (the main window's
// giro menu items show it).
QPixmap GiroFormPixmap(Tgirotyp kind, QSize size);

// A text printed on the picture of a form (a box's caption or the form's
// title) and where it stands on the picture, in pixels.
struct FormCaption {
  QString text;
  QRectF rect;
};

// What tells the three dialogs apart.
struct GiroDialogTexts {
  const char* object_name;
  const char* caption;
  const char* hint;  // the dialog's own hint, or nullptr
  // The form-designer names of the controls (kept as object names).
  const char* message;
  const char* address;
  const char* giro;
  const char* payee;
  const char* littera;
  const char* account;
  const char* reference;  // nullptr: no reference field
  const char* amount;
  // Whether the giro number takes the label setting's font "stor" (the
  // other receiver's fields always do, the payer's take "mellan").
  bool giro_big;
};

class TGiroFormDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr const char* kDuplicateHead = "Mottagare och littera finns redan registrerad. ";
  static constexpr const char* kDuplicateTail = " Måste vara unik.";
  static constexpr const char* kBadGiro = "fel på gironummer";
  // Followed by the form's limit and " kr på blanketten".
  static constexpr const char* kAmountTooLarge = "för stort belopp, högst ";

  // CreateG(owner, kind): the dialog over GiroBuf; `rec` the record number
  // being changed (0 for a new form).
  TGiroFormDlg(QWidget* owner, Tgirotyp kind, const GiroDialogTexts& texts, std::int32_t rec = 0);

  Tgirotyp girokd;
  TGiroRec tmpGiro{};

  QPlainTextEdit* messageMemo = nullptr;  // gtxt
  QPlainTextEdit* addressMemo = nullptr;  // gadrtxt
  QLineEdit* giroEdit = nullptr;          // TillG
  QLineEdit* payeeEdit = nullptr;         // Mottagare
  QLineEdit* litteraEdit = nullptr;       // Lnr
  QLineEdit* accountEdit = nullptr;       // EgetKonto
  QLineEdit* referenceEdit = nullptr;     // Referens (post giro only)
  QSpinBox* amountSpin = nullptr;         // AttBetala
  QSpinBox* copiesSpin = nullptr;         // "SpinEdit1"
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;
  QPushButton* printButton = nullptr;  // "utskrift"
  QStatusBar* statusBar = nullptr;
  QWidget* formPicture = nullptr;

  void okButtonClick();
  void cancelButtonClick();
  void printButtonClick();
  // Writes the fields into GiroBuf, each cut to its field.
  void StoreFields();
  // The message and address as stored: Windows-1252, CR LF between lines.
  std::string MessageText() const;
  std::string AddressText() const;
  QString StatusText() const;
  // Why "ok" and "utskrift" refuse an amount above the form's limit.
  QString AmountTooLarge() const;
  // The picture's scale (pixels per tenth of a millimetre) and the captions
  // and title drawn on it.
  double PictureScale() const;
  const std::vector<FormCaption>& Captions() const;

 public slots:
  void reject() override;

 protected:
  bool event(QEvent* e) override;

 private:
  void LoadFields();
  // Beeps, says why in the status bar and puts the focus on `field`.
  void Refuse(const QString& text, QLineEdit* field);
  std::int32_t rec_;
  bool hintShown_ = false;  // the status bar shows a hint, not a message
};

}  // namespace giro
