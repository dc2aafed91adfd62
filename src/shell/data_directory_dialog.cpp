/*
 * A modal chooser for a data directory. A list of file-system roots sits above a directory tree
 * read by a QFileSystemModel, with OK, Cancel, a new-folder button, a hint field and a status bar.
 * sdir holds the choice so far and tmpdir the start. ShowDir and SetListDirectory move the tree's
 * highlight to a path, and ListDirectory reads the highlight back into sdir after each user
 * action. userMoved_, set by the event filter, decides whether background loading may scroll the
 * highlight back into view. ChooseDir runs the dialog and returns the result through its reference
 * argument.
 */
#include "shell/data_directory_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include "base/messages.h"
#include "base/text.h"
#include "platform/host.h"
#include "platform/qt_text.h"
#include "shell/hints.h"
#include "shell/scale.h"

namespace shell {

Tedatadir::Tedatadir(QWidget* owner, const QString& dir)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      tmpdir(dir),
      sdir(dir),
      driveCombo(new QComboBox(this)),
      directoryTree(new QTreeView(this)),
      okButton(new QPushButton(QStringLiteral("OK"), this)),
      cancelButton(new QPushButton(QStringLiteral("Avbryt"), this)),
      NewFolderButton(new QPushButton(QStringLiteral("ny mapp"), this)),
      statusBar(new QStatusBar(this)),
      model_(new QFileSystemModel(this)) {
  setObjectName(QStringLiteral("Tedatadir"));
  setWindowTitle(QStringLiteral("v\u00E4lj bibliotek"));
  setStatusTip(QStringLiteral("v\u00E4ljer biblioteket som  \u00E4r \u00F6ppnat"));
  setToolTip(statusTip());

  // Each root the platform reports becomes one entry, written as an absolute path.
  for (const QFileInfo& drive : QDir::drives()) driveCombo->addItem(drive.absoluteFilePath());
  // Only directories, without . and .., plus the drive entries; files never appear in the tree.
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setRootPath(QString());
  directoryTree->setModel(model_);
  for (int c = 1; c < model_->columnCount(); ++c) directoryTree->hideColumn(c);
  directoryTree->header()->hide();
  directoryTree->setSelectionMode(QAbstractItemView::SingleSelection);
  directoryTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A double-click opens the folder (directoryTreeDblClick); the view's
  // own toggle would close an open one again.
  directoryTree->setExpandsOnDoubleClick(false);
  // The filter sits on the tree, its viewport and its vertical scroll bar, so a click, key or
  // wheel on any of them counts as the user moving the tree.
  directoryTree->installEventFilter(this);
  directoryTree->viewport()->installEventFilter(this);
  directoryTree->verticalScrollBar()->installEventFilter(this);
  const QString newFolderHint = QStringLiteral("skapa en ny mapp i den markerade mappen");
  NewFolderButton->setToolTip(newFolderHint);
  NewFolderButton->setStatusTip(newFolderHint);
  statusBar->setSizeGripEnabled(false);
  okButton->setDefault(true);

  connect(okButton, &QPushButton::clicked, this, &Tedatadir::okClick);
  connect(cancelButton, &QPushButton::clicked, this, &Tedatadir::cancelClick);
  connect(NewFolderButton, &QPushButton::clicked, this, &Tedatadir::NewFolderButtonClick);
  connect(driveCombo, &QComboBox::activated, this, &Tedatadir::driveComboChange);
  connect(directoryTree, &QTreeView::doubleClicked, this, &Tedatadir::directoryTreeDblClick);
  // Each folder the model finishes reading can shift rows. Until the user has touched the tree,
  // the highlight is centred again.
  connect(model_, &QFileSystemModel::directoryLoaded, this, [this] {
    if (!userMoved_)
      directoryTree->scrollTo(directoryTree->currentIndex(), QAbstractItemView::PositionAtCenter);
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(NewFolderButton);
  buttons->addStretch();
  buttons->addWidget(okButton);
  buttons->addWidget(cancelButton);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(driveCombo);
  layout->addWidget(directoryTree, 1);
  layout->addLayout(buttons);
  layout->addWidget(MakeHintField(this));
  layout->addWidget(statusBar);
  resize(360, 380);
  ScaleForm(*this);
  // Runs after the model is attached, so the start directory can be selected before the window is
  // shown.
  ShowDir();
}

QString Tedatadir::ListDirectory() const {
  QModelIndex i = directoryTree->currentIndex();
  // With no highlight this is the process's working directory.
  if (!i.isValid()) return QDir::currentPath();
  return model_->filePath(i);
}

bool Tedatadir::SetListDirectory(const QString& path) {
  QFileInfo info(path);
  // Example: a path to a file, or to a folder without read permission, fails here before the model
  // is asked.
  if (!info.isDir() || !info.isReadable()) return false;
  // Asking the model for a path builds the tree's items down to it at once,
  // without waiting for the background reading.
  QModelIndex i = model_->index(info.absoluteFilePath());
  if (!i.isValid()) return false;
  if (directoryTree->currentIndex() == i) return true;  // already there: no jump
  // Every ancestor is expanded so the row is visible before it becomes current.
  for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) directoryTree->expand(p);
  directoryTree->setCurrentIndex(i);
  directoryTree->scrollTo(i, QAbstractItemView::PositionAtCenter);
  return true;
}

void Tedatadir::ShowDir() {
  if (!QFileInfo(sdir).isDir()) sdir.clear();
  QString target = sdir.isEmpty() ? QDir::currentPath() : sdir;
  // When sdir was empty the fallback is the working directory, and failing to show it sets no
  // message.
  if (!SetListDirectory(target) && !sdir.isEmpty()) {
    MyMsg = "Kan ej visa biblioteket \""_w1252 + platform::ToWin(sdir) + "\""_w1252;
  }
}

void Tedatadir::okClick() {
  sdir = ListDirectory();
  accept();
}

void Tedatadir::cancelClick() {
  // Restores the start, so egetdir after Cancel answers the directory the dialog opened with.
  sdir = tmpdir;
  reject();
}

void Tedatadir::driveComboChange() {
  SetListDirectory(driveCombo->currentText());
  // If the root could not be selected, this reads back the old highlight. ShowDir then finds that
  // folder already current and does not scroll.
  sdir = ListDirectory();
  ShowDir();
}

void Tedatadir::directoryTreeDblClick() {
  directoryTree->expand(directoryTree->currentIndex());
  // The double-clicked row is already current, so it becomes the choice at once.
  sdir = ListDirectory();
}

void Tedatadir::NewFolderButtonClick() {
  const QString parent = ListDirectory();
  QInputDialog ask(this);
  ask.setObjectName(QStringLiteral("nyMapp"));
  ask.setWindowTitle(QStringLiteral("ny mapp"));
  ask.setLabelText(QStringLiteral("namn p\u00E5 den nya mappen i ") + parent);
  ask.setTextValue(QStringLiteral("ny mapp"));
  ask.setOkButtonText(QStringLiteral("OK"));
  ask.setCancelButtonText(QStringLiteral("Avbryt"));
  const bool ok = platform::host().ShowModal(ask) == QDialog::Accepted;
  directoryTree->setFocus();
  const QString name = ask.textValue().trimmed();
  if (!ok || name.isEmpty()) return;
  // One folder directly in the highlighted one: no separators, no "." or "..".
  const bool plain = !name.contains(QLatin1Char('/')) && !name.contains(QDir::separator()) &&
                     name != QStringLiteral(".") && name != QStringLiteral("..");
  // mkdir also fails for a folder that already exists. In every failing case the status bar shows
  // message 511 followed by the name typed.
  if (!plain || !QDir(parent).mkdir(name)) {
    ErrBeep();
    statusBar->showMessage(platform::FromWin(msgtext(511)) + name);
    return;
  }
  // Selecting the new folder makes it the choice, so OK with no further moves takes it.
  SetListDirectory(QDir(parent).filePath(name));
  sdir = ListDirectory();
}

void Tedatadir::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Laid out only now: bring the start directory into view.
  if (!userMoved_)
    directoryTree->scrollTo(directoryTree->currentIndex(), QAbstractItemView::PositionAtCenter);
}

bool Tedatadir::eventFilter(QObject* watched, QEvent* event) {
  // Focus entering the tree itself, not its viewport, reads the highlight into sdir and selects it
  // again. ShowDir also clears sdir if that folder no longer exists.
  if (watched == directoryTree && event->type() == QEvent::FocusIn) {
    sdir = ListDirectory();
    ShowDir();
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
      userMoved_ = true;
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

bool Tedatadir::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    // Status tips that reach the dialog go to ShowHintOf and stop here.
    ShowHintOf(this, static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QDialog::event(e);
}

QString ChooseDir(QWidget* owner, const QString& title, QString& dir) {
  Tedatadir dlg(owner, dir);
  dlg.setWindowTitle(title);
  // On any result but Accepted, dir becomes empty whatever sdir holds. The return value is that
  // same dir.
  if (platform::host().ShowModal(dlg) == QDialog::Accepted) {
    dir = dlg.egetdir();
  } else {
    dir.clear();
  }
  return dir;
}

}  // namespace shell
