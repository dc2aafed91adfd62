// The data-directory chooser: a drive (file-system root) list bound to a
// directory tree, OK and Cancel, and a status line that shows hints.
#pragma once

#include <QDialog>
#include <QString>

class QComboBox;
class QFileSystemModel;
class QPushButton;
class QStatusBar;
class QTreeView;

namespace shell {

class Tedatadir : public QDialog {
  Q_OBJECT

 public:
  Tedatadir(QWidget* owner, const QString& dir);

  QString tmpdir;  // the directory the dialog was opened with; restored on Cancel
  QString sdir;    // the directory chosen so far; the dialog's result

  // Refreshes the directory tree from sdir: a directory that does not exist
  // becomes the empty text; one the tree cannot show leaves a status message.
  void ShowDir();
  QString egetdir() const { return sdir; }
  // The directory the tree has selected (its root when nothing is).
  QString ListDirectory() const;
  // Selects `path` in the tree; false when the tree cannot show it.
  bool SetListDirectory(const QString& path);

  void BitBtn1Click();  // OK
  void BitBtn2Click();  // Cancel
  void DriveComboBox1Change();
  void DirectoryListBox1DblClick();

  QComboBox* DriveComboBox1;
  QTreeView* DirectoryListBox1;
  QPushButton* BitBtn1;
  QPushButton* BitBtn2;
  QPushButton* NewFolderButton;  // exists, never shown
  QStatusBar* StatusBar1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* e) override;

 private:
  // Expands the tree down to the folder last chosen and shows it; run again
  // as the tree's folders are read in the background.
  void ShowInTree();

  QFileSystemModel* model_;
  QString shown_;
};

// Opens the chooser with `title`, starting at `dir`. On OK `dir` becomes the
// chosen directory, on Cancel the empty text; answers `dir`.
QString ChooseDir(QWidget* owner, const QString& title, QString& dir);

}  // namespace shell
