#include "shell/datadir_dialog.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include "platform/host.h"
#include "platform/qt_text.h"
#include "shell/messages.h"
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
      NewFolderButton(new QPushButton(this)),
      StatusBar1(new QStatusBar(this)),
      model_(new QFileSystemModel(this)) {
  setObjectName(QStringLiteral("Tedatadir"));
  setWindowTitle(QStringLiteral("v\u00E4lj bibliotek"));
  setStatusTip(QStringLiteral("v\u00E4ljer biblioteket som  \u00E4r \u00F6ppnat"));
  setToolTip(statusTip());

  for (const QFileInfo& drive : QDir::drives()) DriveComboBox1->addItem(drive.absoluteFilePath());
  model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  model_->setRootPath(QString());
  DirectoryListBox1->setModel(model_);
  for (int c = 1; c < model_->columnCount(); ++c) DirectoryListBox1->hideColumn(c);
  DirectoryListBox1->header()->hide();
  DirectoryListBox1->installEventFilter(this);
  NewFolderButton->hide();
  StatusBar1->setSizeGripEnabled(false);
  BitBtn1->setDefault(true);

  connect(BitBtn1, &QPushButton::clicked, this, &Tedatadir::BitBtn1Click);
  connect(BitBtn2, &QPushButton::clicked, this, &Tedatadir::BitBtn2Click);
  connect(DriveComboBox1, &QComboBox::activated, this, &Tedatadir::DriveComboBox1Change);
  connect(DirectoryListBox1, &QTreeView::doubleClicked, this,
          &Tedatadir::DirectoryListBox1DblClick);
  // The tree reads folders in the background: once they are there, show the
  // chosen one again.
  connect(model_, &QFileSystemModel::directoryLoaded, this, [this] { ShowInTree(); });

  auto* buttons = new QHBoxLayout;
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
  ShowDir();
}

QString Tedatadir::ListDirectory() const {
  QModelIndex i = DirectoryListBox1->currentIndex();
  if (!i.isValid()) return QDir::currentPath();
  return model_->filePath(i);
}

bool Tedatadir::SetListDirectory(const QString& path) {
  QFileInfo info(path);
  if (!info.isDir() || !info.isReadable()) return false;
  QModelIndex i = model_->index(info.absoluteFilePath());
  if (!i.isValid()) return false;
  shown_ = info.absoluteFilePath();
  ShowInTree();
  return true;
}

void Tedatadir::ShowInTree() {
  QModelIndex i = model_->index(shown_);
  if (!i.isValid()) return;
  for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) DirectoryListBox1->expand(p);
  if (DirectoryListBox1->currentIndex() != i) DirectoryListBox1->setCurrentIndex(i);
  DirectoryListBox1->scrollTo(i);
}

void Tedatadir::ShowDir() {
  if (!QFileInfo(sdir).isDir()) sdir.clear();
  QString target = sdir.isEmpty() ? QDir::currentPath() : sdir;
  if (!SetListDirectory(target) && !sdir.isEmpty()) {
    std::string msg = "Kan ej visa biblioteket \"" + platform::ToWin(sdir) + "\"";
    MyMsg = msg;
  }
}

void Tedatadir::BitBtn1Click() {
  sdir = ListDirectory();
  accept();
}

void Tedatadir::BitBtn2Click() {
  sdir = tmpdir;
  reject();
}

void Tedatadir::DriveComboBox1Change() {
  SetListDirectory(DriveComboBox1->currentText());
  sdir = ListDirectory();
  ShowDir();
}

void Tedatadir::DirectoryListBox1DblClick() {
  DirectoryListBox1->expand(DirectoryListBox1->currentIndex());
  sdir = ListDirectory();
}

bool Tedatadir::eventFilter(QObject* watched, QEvent* event) {
  if (watched == DirectoryListBox1 && event->type() == QEvent::FocusIn) {
    sdir = ListDirectory();
    ShowDir();
  }
  return QDialog::eventFilter(watched, event);
}

bool Tedatadir::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    StatusBar1->showMessage(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
  }
  return QDialog::event(e);
}

QString ChooseDir(QWidget* owner, const QString& title, QString& dir) {
  Tedatadir dlg(owner, dir);
  dlg.setWindowTitle(title);
  if (platform::host().ShowModal(dlg) == QDialog::Accepted) {
    dir = dlg.egetdir();
  } else {
    dir.clear();
  }
  return dir;
}

}  // namespace shell
