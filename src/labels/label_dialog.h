// TEtikettDlg: the record dialog "etikett" of the label register, where a
// label's text is written (a memo of at most 240 characters, CR LF between
// lines, in the selected label setting's normal font) or a picture is chosen
// by a click on the picture area (the text then becomes "BITMAP" and the
// picture's path). Its print button prints the label as it stands, the
// number of times its count field says, on the selected label setting.
//
// The dialog edits EtikettBuf: a picture choice writes the buffer at once,
// OK writes the memo's text into it; cancel puts back the copy `tmpEtikett`
// taken at creation (also undoing a picture choice). OK refuses a label
// whose key another label has already: the index holds no duplicates, and a
// record stored without its key could never be listed again.
//
// A picture label keeps a name: the memo's first line when the clerk wrote
// one, else the picture's file name, above the line "BITMAP" + path (see
// label_file.h), so two pictures of one folder are two labels.
//
// The memo holds only what the record can: a keystroke, input or paste that
// would make it longer than 240 characters as stored (a line break counts
// two) or that brings a character Windows-1252 lacks is refused whole, with
// a beep and the reason in the status line; the text already written stays.
// A chosen picture whose path the record cannot hold whole is refused too.
// The status line wraps, so every message is read whole.
#pragma once

#include <QDialog>
#include <QPixmap>
#include <cstdint>
#include <functional>
#include <string>

#include "labels/label_file.h"

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace labels {

// A memo's text as a record stores it: Windows-1252, lines joined by CR LF.
std::string MemoStored(const QString& memo);
// A stored text cut to `n` characters without leaving half a line break.
std::string CutStored(std::string s, std::size_t n);

class TEtikettDlg : public QDialog {
  Q_OBJECT

 public:
  // The status text of a refused duplicate is this, the key in double
  // quotes, and kDuplicateTail.
  static constexpr const char* kDuplicateHead = "Etiketten finns redan registrerad. ";
  static constexpr const char* kDuplicateTail = " Måste vara unik.";
  // A keystroke or paste that would overflow the memo.
  static constexpr const char* kTooLong =
      "etiketten rymmer högst 240 tecken (en radbrytning räknas som två)";
  // A character the record cannot hold: this, the character in double
  // quotes, and kNotStorableTail.
  static constexpr const char* kNotStorableHead = "tecknet ";
  static constexpr const char* kNotStorableTail = " kan ej sparas i etiketten";
  // A picture path the record cannot hold whole: this and the path in double quotes.
  static constexpr const char* kPathRefused = "kan ej spara sökvägen ";

  // `rec`: the record number being changed, 0 for a new label.
  TEtikettDlg(QWidget* owner, std::int32_t rec = 0);

  // The open-picture dialog: given the present picture path (UTF-8), answers
  // the chosen file's full path, or an empty text when cancelled. Tests
  // replace it; by default the platform's dialog, filtered to the picture
  // formats the platform reads, existing files only.
  static std::function<QString(QWidget* owner, const QString& start)> pictureChooser;

  TEtikettRec tmpEtikett{};

  QGroupBox* etikettGroupBox = nullptr;
  QPlainTextEdit* etikettMemo = nullptr;
  QLabel* pictureArea = nullptr;        // "Image1"
  QPushButton* okButton = nullptr;      // "BitBtn1"
  QPushButton* cancelButton = nullptr;  // "BitBtn2"
  QPushButton* printbtn = nullptr;
  QSpinBox* countEdit = nullptr;  // "Edit1" with its up-down
  // "StatusBar1": one line of hints and messages, wrapped over more lines
  // where a message needs them.
  QLabel* statusLine = nullptr;

  // The memo's text as stored: Windows-1252, CR LF between lines, at most 240.
  std::string MemoText() const;
  void ShowPicture();
  void pictureAreaClick();
  void okButtonClick();
  void cancelButtonClick();
  void printbtnClick();
  QString StatusText() const;
  void ShowStatus(const QString& text);
  // Beeps and shows `text`.
  void Refuse(const QString& text);

 public slots:
  void reject() override;

 protected:
  bool event(QEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Why the memo may not hold `after`, the text with `inserted` put in:
  // `inserted` brings a character Windows-1252 lacks, or `after` is longer
  // than 240 characters as stored. Empty when it may.
  static QString MemoRefusal(const QString& after, const QString& inserted);
  std::int32_t rec_;
  QString status_;
  int statusLineHeight_ = 0;  // two lines: the least the status line takes
  QPixmap picture_;
};

}  // namespace labels
