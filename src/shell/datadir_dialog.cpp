/*
 * A modal data-directory chooser: a combo box of file-system roots over a directory tree fed by a
 * QFileSystemModel, with OK (BitBtn1), Cancel (BitBtn2), a new-folder button and StatusBar1.
 * tmpdir keeps the start and sdir the choice. Each user action moves the tree's highlight through
 * SetListDirectory and copies it back into sdir with ListDirectory, and ShowDir selects sdir
 * again. user_moved_, set by the event filter, stops background loading from recentring the
 * highlight once the user has touched the tree. ChooseDir shows the dialog and writes the outcome
 * into its reference argument.
 */
#include "shell/datadir_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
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
#include "shell/scale.h"

namespace shell {

Tedatadir::Tedatadir(QWidget* owner, const QString& dir)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      tmpdir(dir),
      sdir(dir),
      DriveComboBox1(new QComboBox(this)),
      DirectoryListBox1(new QTreeView(this)),
      BitBtn1(new QPushButton(QStringLiteral("OK"), this)),
      BitBtn2(new QPushButton(QStringLiteral("Avbryt"), this)),
      NewFolderButton(new QPushButton(QStringLiteral("ny mapp"), this)),
      StatusBar1(new QStatusBar(this)),
      model_(new QFileSystemModel(this)) {
  setObjectName(QStringLiteral("Tedatadir"));
  setWindowTitle(QStringLiteral("v\u00E4lj bibliotek"));
  setStatusTip(QStringLiteral("v\u00E4ljer biblioteket som  \u00E4r \u00F6ppnat"));
  setToolTip(statusTip());

  // One combo entry per root the platform reports, each as an absolute path.
  for (const QFileInfo& drive : QDir::drives()) DriveComboBox1->addItem(drive.absoluteFilePath());
  // The tree lists directories and drives only; . and .. are left out.
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setRootPath(QString());
  DirectoryListBox1->setModel(model_);
  // Only the name column stays visible; every later column the model offers is hidden.
  for (int c = 1; c < model_->columnCount(); ++c) DirectoryListBox1->hideColumn(c);
  DirectoryListBox1->header()->hide();
  DirectoryListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  DirectoryListBox1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A double-click opens the folder (DirectoryListBox1DblClick); the view's
  // own toggle would close an open one again.
  DirectoryListBox1->setExpandsOnDoubleClick(false);
  // The tree, its viewport and its scroll bar all feed eventFilter, so a press, key or wheel on
  // any of them sets user_moved_.
  DirectoryListBox1->installEventFilter(this);
  DirectoryListBox1->viewport()->installEventFilter(this);
  DirectoryListBox1->verticalScrollBar()->installEventFilter(this);
  const QString newFolderHint = QStringLiteral("skapa en ny mapp i den markerade mappen");
  NewFolderButton->setToolTip(newFolderHint);
  NewFolderButton->setStatusTip(newFolderHint);
  StatusBar1->setSizeGripEnabled(false);
  BitBtn1->setDefault(true);

  connect(BitBtn1, &QPushButton::clicked, this, &Tedatadir::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &Tedatadir::BitBtn2Click);
  connect(NewFolderButton, &QPushButton::clicked, this, &Tedatadir::NewFolderButtonClick);
  connect(DriveComboBox1, &QComboBox::activated, this, &Tedatadir::DriveComboBox1Change);
  connect(DirectoryListBox1, &QTreeView::doubleClicked, this,
          &Tedatadir::DirectoryListBox1DblClick);
  // Rows loaded in the background can push the highlight out of view. This centres it again only
  // while user_moved_ is still false.
  connect(model_, &QFileSystemModel::directoryLoaded, this, [this] {
    if (!user_moved_)
      DirectoryListBox1->scrollTo(DirectoryListBox1->currentIndex(),
                                  QAbstractItemView::PositionAtCenter);
  });

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(NewFolderButton);
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(DriveComboBox1);
  layout->addWidget(DirectoryListBox1, 1);
  layout->addLayout(buttons);
  layout->addWidget(StatusBar1);
  resize(360, 380);
  ScaleForm(*this);
  // Placed last, after the model is set, so the start directory is selected before the first show.
  ShowDir();
}

QString Tedatadir::ListDirectory() const {
  QModelIndex i = DirectoryListBox1->currentIndex();
  // Falls back to the process's working directory when nothing is highlighted.
  if (!i.isValid()) return QDir::currentPath();
  return model_->filePath(i);
}

bool Tedatadir::SetListDirectory(const QString& path) {
  QFileInfo info(path);
  // A missing path, a file, or an unreadable folder is refused before the model is asked.
  if (!info.isDir() || !info.isReadable()) return false;
  // Asking the model for a path builds the tree's items down to it at once,
  // without waiting for the background reading.
  QModelIndex i = model_->index(info.absoluteFilePath());
  if (!i.isValid()) return false;
  if (DirectoryListBox1->currentIndex() == i) return true;  // already there: no jump
  // Each ancestor is opened so the target row can be shown.
  for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) DirectoryListBox1->expand(p);
  DirectoryListBox1->setCurrentIndex(i);
  DirectoryListBox1->scrollTo(i, QAbstractItemView::PositionAtCenter);
  return true;
}

void Tedatadir::ShowDir() {
  if (!QFileInfo(sdir).isDir()) sdir.clear();
  QString target = sdir.isEmpty() ? QDir::currentPath() : sdir;
  // An empty sdir falls back to the working directory, and failing to show that sets no message.
  if (!SetListDirectory(target) && !sdir.isEmpty()) {
    // The message carries sdir converted to Windows-1252, between double quotes.
    std::string msg = "Kan ej visa biblioteket \"" + platform::ToWin(sdir) + "\"";
    MyMsg = msg;
  }
}

void Tedatadir::BitBtn1Click() {
  sdir = ListDirectory();
  accept();
}

void Tedatadir::BitBtn2Click() {
  // Cancel puts the start back into sdir, so egetdir answers it afterwards.
  sdir = tmpdir;
  reject();
}

void Tedatadir::DriveComboBox1Change() {
  SetListDirectory(DriveComboBox1->currentText());
  // When the root cannot be selected, the earlier highlight is read back. ShowDir then sees it
  // already current and does not jump.
  sdir = ListDirectory();
  ShowDir();
}

void Tedatadir::DirectoryListBox1DblClick() {
  // The double-click has already made the clicked row current, so that folder opens and becomes
  // the choice.
  DirectoryListBox1->expand(DirectoryListBox1->currentIndex());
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
  // The tree regains focus whether the name was confirmed or not.
  DirectoryListBox1->setFocus();
  const QString name = ask.textValue().trimmed();
  if (!ok || name.isEmpty()) return;
  // One folder directly in the highlighted one: no separators, no "." or "..".
  const bool plain = !name.contains(QLatin1Char('/')) && !name.contains(QDir::separator()) &&
                     name != QStringLiteral(".") && name != QStringLiteral("..");
  // mkdir also fails when the folder exists. Every failure shows message 511 and the typed name in
  // StatusBar1.
  if (!plain || !QDir(parent).mkdir(name)) {
    ErrBeep();
    StatusBar1->showMessage(platform::FromWin(msgtext(511)) + name);
    return;
  }
  // The new folder is highlighted and stored in sdir, so OK right away picks it.
  SetListDirectory(QDir(parent).filePath(name));
  sdir = ListDirectory();
}

void Tedatadir::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Laid out only now: bring the start directory into view.
  if (!user_moved_)
    DirectoryListBox1->scrollTo(DirectoryListBox1->currentIndex(),
                                QAbstractItemView::PositionAtCenter);
}

bool Tedatadir::eventFilter(QObject* watched, QEvent* event) {
  // Focus entering the tree widget itself copies its highlight into sdir and runs ShowDir. That
  // clears sdir if the folder has gone.
  if (watched == DirectoryListBox1 && event->type() == QEvent::FocusIn) {
    sdir = ListDirectory();
    ShowDir();
  }
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
    case QEvent::Wheel:
      user_moved_ = true;
      break;
    default:
      break;
  }
  return QDialog::eventFilter(watched, event);
}

bool Tedatadir::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    // Status tips that reach the dialog go straight into StatusBar1. The same bar shows new-folder
    // errors, so a tip can replace one.
    StatusBar1->showMessage(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QDialog::event(e);
}

QString ChooseDir(QWidget* owner, const QString& title, QString& dir) {
  Tedatadir dlg(owner, dir);
  dlg.setWindowTitle(title);
  // Anything but Accepted leaves dir empty, regardless of sdir. The function returns that same
  // dir.
  if (platform::host().ShowModal(dlg) == QDialog::Accepted) {
    dir = dlg.egetdir();
  } else {
    dir.clear();
  }
  return dir;
}

}  // namespace shell
