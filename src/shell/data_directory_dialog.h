// Tedatadir: the data-directory chooser, a drive (file-system root) list bound to a
// directory tree, "ny mapp", OK and Cancel, and a status line that shows
// hints.
//
// The tree reads folders in the background. It opens at once on the start
// directory; after that only the user moves it (clicks, keys, double-clicks):
// folders that finish loading never change the highlighted one. Enter in the
// tree is OK on the highlighted folder.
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

  void okClick();      // OK
  void cancelClick();  // Cancel
  void driveComboChange();
  void directoryTreeDblClick();
  // "ny mapp": asks for a name (through the platform's modal seam) and makes
  // that folder in the highlighted one, which it then highlights. A folder
  // that cannot be made beeps and names itself in the status line.
  void NewFolderButtonClick();

  QComboBox* driveCombo;
  QTreeView* directoryTree;
  QPushButton* okButton;
  QPushButton* cancelButton;
  QPushButton* NewFolderButton;
  QStatusBar* statusBar;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  QFileSystemModel* model_;
  // Until the user first touches the tree, folders that finish loading above
  // the start directory push it down; the tree scrolls it back into view.
  bool userMoved_ = false;
};

// Opens the chooser with `title`, starting at `dir`. On OK `dir` becomes the
// chosen directory, on Cancel the empty text; answers `dir`.
QString ChooseDir(QWidget* owner, const QString& title, QString& dir);

}  // namespace shell
