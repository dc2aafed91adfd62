// The carton dialog "kartong": where a carton's name and inner length, width
// and height (whole centimetres) are entered. It shows the three face areas
// and the volume that follow from the dimensions.
//
// The dialog edits PaketBuf directly: leaving the name or a dimension field
// writes what was typed into the buffer, so the buffer follows the dialog;
// cancel puts back the copy `tmpPaket` taken at creation. OK leaves the new
// values in PaketBuf for the carton register to store.
//
// Also here: the small building blocks the packing program's record dialogs
// share (labelled edits, read-only look, status-line hints, number reading).
#pragma once

#include <QDialog>
#include <QRegularExpression>
#include <QString>
#include <QValidator>
#include <cstdint>
#include <optional>
#include <string>

#include "packing/records.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QVBoxLayout;
class QGroupBox;

namespace registers {

// A dialog of the packing program with a one-panel status line. The line
// holds the dialog's message (a refusal, a search's outcome, the totals)
// until the next message replaces it; the hint (status tip) of the control
// under the mouse is shown over it while the mouse is there, and the message
// is back when the mouse leaves.
class TRecordDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TRecordDialog(QWidget* owner);

  QStatusBar* StatusBar1 = nullptr;
  QLabel* StatusMessage1 = nullptr;  // the message, inside StatusBar1

  // The text the status line shows now: the hint under the mouse, if any,
  // otherwise the message.
  QString StatusText() const;
  // The message, whether or not a hint covers it now.
  QString StatusMessage() const;
  void ShowStatus(const QString& text);

 protected:
  bool event(QEvent* e) override;
  // The dialog's foot: the OK button (the default) and "Avbryt" at the right,
  // then the status line, added to `top`. The buttons get the given names.
  void AddButtonRow(QVBoxLayout* top, QPushButton*& ok, const char* ok_name, QPushButton*& cancel,
                    const char* cancel_name);
};

// A line edit with a label above it (the label is the edit's buddy), added to
// `parent`'s layout by the caller through the returned pair's container.
struct LabeledEdit {
  QWidget* box;
  QLineEdit* edit;
  QLabel* label;
};
LabeledEdit MakeLabeledEdit(QWidget* parent, const QString& name, const QString& label,
                            const QString& hint);
// The label of a labelled edit made by MakeLabeledEdit (nullptr for another edit).
QLabel* EditLabel(const QLineEdit* edit);
// Read-only, reachable by mouse but not by Tab, on the tool-tip background.
void SetReadOnlyField(QLineEdit* edit);
// What a one-line field takes. Line breaks and tabs in typed or pasted text
// are taken out first: a run of them inside the text becomes one blank, at
// either end it is dropped (a pasted three-line name becomes one line). The
// rest must then match `pattern`, when one is given, and as a number lie in
// 0..`max_value`, when that is not negative (an empty text is taken: it
// reads as no number).
class SingleLineValidator : public QValidator {
  Q_OBJECT

 public:
  explicit SingleLineValidator(QObject* parent, const QString& pattern = {}, int max_value = -1);
  State validate(QString& input, int& pos) const override;

 private:
  QRegularExpression pattern_;
  bool has_pattern_ = false;
  int max_value_ = -1;
};

// A free-text one-line field: line breaks and tabs are taken out.
void SetSingleLine(QLineEdit* edit);
// Accepts only the digits 0..9 (line breaks and tabs taken out).
void SetDigitsOnly(QLineEdit* edit);
// The largest count a shipment's list holds for one carton.
constexpr int kMaxCount = 32767;
// A count: digits only, 0..kMaxCount.
void SetCountOnly(QLineEdit* edit);
// A count text as the grid and the search read it: a whole number in
// 0..kMaxCount, otherwise nothing.
std::optional<std::int32_t> ParseCount(const QString& text);

// Reading a field's text as a whole number: blanks around it are ignored,
// a sign is allowed. `out_of_range` is set when the text is a well-formed
// number that does not fit in 32 bits (std::nullopt is answered then).
std::optional<std::int32_t> ParseInt32(const QString& text, bool* out_of_range = nullptr);
// The same for a real number with a point as decimal separator; only finite
// values parse.
std::optional<double> ParseReal(const QString& text);

class TPaketDlgForm : public TRecordDialog {
  Q_OBJECT

 public:
  // Shown in the status line when a product of the dimensions is 0.
  static constexpr const char* kZeroText = "längd, bredd eller höjd kan inte vara noll";
  // Shown when a dimension or a product of dimensions does not fit in a
  // 32-bit whole number.
  static constexpr const char* kTooLargeText = "längd, bredd eller höjd är för stor";

  // Takes the copy of PaketBuf and builds the window; `add` tells a new carton.
  TPaketDlgForm(QWidget* owner, bool add);

  bool adding = false;
  packing::PaketRec tmpPaket{};

  QLineEdit* edlnr = nullptr;
  QLineEdit* edName = nullptr;
  QLineEdit* edLength = nullptr;
  QLineEdit* edwidth = nullptr;
  QLineEdit* edheight = nullptr;
  QGroupBox* gbAnmavg = nullptr;
  QLineEdit* edArea1 = nullptr;
  QLineEdit* edArea2 = nullptr;
  QLineEdit* edArea3 = nullptr;
  QLineEdit* edVol = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;

  // The stored dimensions into the fields (only when changing a carton).
  void ShowCarton();
  // The three dimension texts; a text that does not parse counts as 1. False
  // (with a status text and a beep) when a product is 0 or leaves 32 bits.
  bool ReadDimensions(std::int32_t& l, std::int32_t& w, std::int32_t& h);
  // The typed number, name and (when they are sound) dimensions into
  // PaketBuf, with the areas and volume derived and shown.
  bool StoreCarton();
  void okButtonClick();
  void cancelButtonClick();

 public slots:
  // Escape and the window's close both mean cancel.
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void FormCreate();
  // Set once the dialog has been closed, so that the focus leaving a field
  // as the window goes away cannot write into PaketBuf after cancel restored it.
  bool closed_ = false;
};

}  // namespace registers
