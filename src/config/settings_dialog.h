// TEKonfigDlg: the settings dialog "inställningar". It edits the ten report
// settings, the ten label settings and the computer name of the configuration
// (config/konfig.h) on two pages, "rapporter" and "etiketter", each with ten
// tabs for settings 1..10.
//
// The dialog has no data of its own: its fields show the selected report
// setting (RapportInst), the selected label setting (EtikettInst) and the
// general area (Global) held in memory. Every switch away from a setting, and
// the closing of the dialog however it is closed, stores the fields into
// memory and writes that setting's slot of the configuration file at once;
// a switch to a setting reads its slot from the file. The general area (the
// setting names among it) reaches the file when the program ends.
//
// Label height, width and the two pitches are unsigned in the file: their
// fields take 0..9999 (tenths of a millimetre) and a minus sign cannot be
// typed there. The margins, signed in the file, take -999..9999.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSpinBox;
class QStatusBar;
class QTabWidget;

namespace config {

struct TFontRec;
struct TSkrivarRec;

// One tab of a setting-tab row: a button-style tab whose caption is drawn
// from the current setting names; the active tab's caption is red.
class TSettingTab : public QPushButton {
  Q_OBJECT

 public:
  TSettingTab(std::function<QString()> caption, QWidget* parent);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Redraws the caption after the setting's name changed; the hint shows
  // the whole name, which a narrow tab cuts.
  void Refresh();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::function<QString()> caption_;
};

// Ten setting tabs in two rows of five. A click, or an arrow key on the
// active tab, selects a tab: `leaving` is called with the old number before
// the change and `entered` with the new one after it; when `entered`
// answers false the old tab is selected again.
class TSettingTabs : public QWidget {
  Q_OBJECT

 public:
  TSettingTabs(std::function<QString(int)> caption, QWidget* parent);
  int current() const { return current_; }  // 1..10
  // Selects tab n without calling the handlers.
  void SetCurrent(int n);
  // Selects tab n as a click does.
  void Select(int n);
  // Redraws the captions from the current setting names.
  void Refresh();
  TSettingTab* tab(int n) const { return tabs_[n - 1]; }

  std::function<void(int)> leaving;
  std::function<bool(int)> entered;

 private:
  TSettingTab* tabs_[10];
  int current_ = 1;
};

// A picture area that a click, Enter or Space on it chooses a file for.
class TPictureBox : public QLabel {
  Q_OBJECT

 public:
  explicit TPictureBox(QWidget* parent);
  std::function<void()> clicked;
  void SetClickable(bool on);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  bool clickable_ = false;
};

// The program's own end pictures 0..4, shown for an entry without a picture file.
QPixmap BuiltInEndPicture(int n, QSize size);

class TEKonfigDlg : public QDialog {
  Q_OBJECT

 public:
  // `zoom` is the main window's scale in percent (100..300): the dialog and
  // the font samples are scaled by it.
  explicit TEKonfigDlg(QWidget* owner, int zoom = 100);

  // Loading reads slot n of the file into memory and fills the page; it
  // answers false, changing nothing, when the file cannot be opened or is too
  // short to hold slot n.
  bool LoadRapport(int n);
  bool LoadEtikett(int n);
  // Saving stores the page's fields into memory as setting n, makes n the
  // selected setting and writes slot n (memory only when the file cannot be
  // opened). Answers true.
  bool SaveRapport(int n);
  bool SaveEtikett(int n);
  void FillRapportPage();
  void FillEtikettPage();

  // The printer button of a page: the printer dialog for the setting's printer.
  void RapportDlgButton2Click();
  void etikettDlgBtn2Click();
  // A font button: which is 0 "stor", 1 "mellan", 2 "liten".
  void RapportFontClick(int which);
  void EtikettFontClick(int which);
  // A click on end picture i (1..4): the picture chooser; cancel removes the picture.
  void PrBildClick(int i);
  void okButtonClick();
  // Saves the selected report and label settings; answers whether closing may go on.
  bool FormCloseQuery();

  // Closing by any way (OK, Escape, the window's close button) saves.
  void done(int r) override;

  QTabWidget* pages;
  QWidget* rapportPage;
  QWidget* etikettPage;
  TSettingTabs* rapportTabs;
  TSettingTabs* etikettTabs;

  QLineEdit* rapportnamn;
  QLineEdit* fottext;
  QPushButton* RapportDlgButton2;
  QLineEdit* RaSkrivarval;
  QPushButton* RapportDlgButton1;
  QPushButton* RaBitBtnFont[3];  // stor, mellan, liten
  QLineEdit* RaEditFont[3];
  QSpinBox* RaKolumnEdit;
  QTabWidget* pictures;
  TPictureBox* PrBild[5];
  QCheckBox* cbAktiv[5];    // 1..4
  QSpinBox* PrBildSize[5];  // 1..4

  QLineEdit* etikettnamn;
  QPushButton* etikettDlgBtn2;
  QLineEdit* EtSkrivarval;
  QPushButton* etikettDlgBtn1;
  QPushButton* EtBitBtnFont[3];
  QLineEdit* EtEditFont[3];
  QSpinBox* EtYmarg;
  QSpinBox* EtXmarg;
  QSpinBox* EtYh;
  QSpinBox* EtXw;
  QSpinBox* EtYdeln;
  QSpinBox* EtXdeln;
  QSpinBox* Etcopies;
  QSpinBox* EtYn;
  QSpinBox* EtXn;

  QLineEdit* datornamn;
  QPushButton* okButton;
  QStatusBar* statusBar;

 protected:
  bool event(QEvent* e) override;

 private:
  QWidget* BuildRapportPage();
  QWidget* BuildEtikettPage();
  void ShowFont(QLineEdit* field, const TFontRec& font);
  void ShowPicture(int i);
  void ChooseFont(TFontRec& font, const std::function<void()>& save);
  void ShowStatusMsg();
  bool LoadFailed(int n);
  // The point size of the font samples: 12 at zoom 100.
  int FontSamplePoints() const;
  void PageChanged(int index);

  int zoom_;
  // Why the settings cannot be saved, when they cannot (shown in the status line).
  QString notSaved_;
};

}  // namespace config
