/*
 * Exports the registers to spreadsheet files in a folder the user picks, and imports one register
 * from such a file after a preview. ExportRegisters asks for the folder, asks before replacing
 * files already there, then runs ExportOne for every register, collecting the names it wrote and
 * the names it could not write. ImportRegister reads the whole file, parses and plans it, shows
 * the plan in TImportDlg and commits only when that dialog is accepted. Outcomes reach the user as
 * the status message or an information box.
 */
#include "registers/exchange_window.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cstring>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/text.h"
#include "config/konfig.h"
#include "platform/host.h"
#include "platform/qt_text.h"
#include "registers/pack_files.h"
#include "shell/scale.h"

namespace registers {

namespace {

using exchange::Register;

// QString::fromStdString reads the bytes as UTF-8, so every text passed here must be UTF-8.
QString Tr(const std::string& utf8) {
  return QString::fromStdString(utf8);
}

// The status message, given in UTF-8.
void Status(const std::string& utf8) {
  // The status message is kept in Windows-1252, so the UTF-8 text is converted before it is
  // stored.
  shell::MyMsg = platform::Utf8ToWin1252(utf8);
}

void Info(const std::string& utf8) {
  platform::host().MessageBox("info", utf8, platform::kFlagOk | platform::kFlagIconExclamation);
}

std::string DataDir() {
  const config::TGlobalRec& g = config::Global;
  // datadir is a fixed char array that may fill its whole size without a terminating NUL, so
  // strnlen bounds the read to the array.
  return std::string(g.datadir, strnlen(g.datadir, sizeof g.datadir));
}

// The folder the file dialogs start in: the documents folder's program folder
// (where the data and text folders are), else the home folder.
QString StartFolder() {
  const QString dir = platform::FromWin(Win1252View(DataDir()));
  QDir up(dir);
  // The emptiness test matters: QDir("") is the working directory, and cdUp would then succeed and
  // start in that directory's parent. A datadir of "/home/u/prog/data" starts in "/home/u/prog".
  if (!dir.isEmpty() && up.cdUp()) return up.absolutePath();
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString Plural(std::size_t n, const char* one, const char* many) {
  // Only a count of exactly 1 takes the singular: Plural(0, "kartong", "kartonger") gives "0
  // kartonger".
  return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}

bool WriteFile(const QString& path, const std::string& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  // A short write counts as a failure, but flush is still attempted; the result is true only if
  // both the write and the flush succeed.
  const bool ok = f.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
  return f.flush() && ok;
}

// One register's export: its open fileblock, or opened here for the export
// (label and giro files are open only while their window is).
bool ExportOne(Register r, const QString& folder, QStringList& written, QStringList& failed) {
  // Only cartons and shipments have program-wide fileblocks; any other register is opened here and
  // closed again after reading.
  isam::FileBlock* fb = r == Register::kCartons     ? PaketFB
                        : r == Register::kShipments ? SkickaFB
                                                    : nullptr;
  bool opened = false;
  if (fb == nullptr) {
    std::string dir = DataDir();
    // With an empty datadir, the path is the bare base name, relative to the working directory.
    if (!dir.empty() && dir.back() != '/') dir += '/';
    isam::FileBlock* own = nullptr;
    // A register that was never made has nothing to export.
    if (!isam::OpenRegisterFile(own, dir + exchange::FileBaseName(r), exchange::RecordLength(r),
                                exchange::KeyLength(r), false)) {
      // ExportRegisters ignores this result, so a register that cannot be opened appears in
      // neither the written nor the failed list.
      return false;
    }
    fb = own;
    opened = true;
  }
  std::string csv;
  const bool read = exchange::ExportCsv(r, fb, PaketFB, csv);
  // The block opened here is closed before the file is written, whether or not reading succeeded.
  if (opened) isam::CloseFileBlock(fb);
  const QString name = QString::fromLatin1(exchange::ExportFileName(r));
  // A failed read skips the write because of short-circuiting, and the name is listed as failed,
  // just as after a failed write.
  if (read && WriteFile(QDir(folder).filePath(name), csv)) {
    written << name;
  } else {
    failed << name;
  }
  return true;
}

}  // namespace

std::string ImportSummary(const exchange::ImportPlan& plan) {
  // Any register other than cartons counts its shipments list. With nothing matched or refused,
  // only the first part remains, e.g. "0 sändningar läggs till.".
  const std::size_t added =
      plan.reg == Register::kCartons ? plan.cartons.size() : plan.shipments.size();
  QString s = plan.reg == Register::kCartons ? Plural(added, "kartong", "kartonger")
                                             : Plural(added, "sändning", "sändningar");
  s += Tr(" läggs till");
  if (plan.matched > 0) s += Tr(", ") + QString::number(plan.matched) + Tr(" fanns redan");
  if (!plan.refused.empty())
    s += Tr(", ") + Plural(plan.refused.size(), "rad vägras", "rader vägras");
  return (s + QLatin1Char('.')).toStdString();
}

TImportDlg::TImportDlg(QWidget* owner, const exchange::ImportPlan& plan, const QString& file)
    : QDialog(owner) {
  setObjectName(QStringLiteral("ImportDlg"));
  setWindowTitle(Tr("importera ") + Tr(exchange::RegisterWord(plan.reg)));
  auto* layout = new QVBoxLayout(this);
  summaryLabel = new QLabel(Tr(ImportSummary(plan)), this);
  summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
  summaryLabel->setWordWrap(true);
  QFont bold = summaryLabel->font();
  bold.setBold(true);
  summaryLabel->setFont(bold);
  auto* fileLabel = new QLabel(file, this);
  fileLabel->setWordWrap(true);
  detailsMemo = new QPlainTextEdit(this);
  detailsMemo->setObjectName(QStringLiteral("detailsMemo"));
  detailsMemo->setReadOnly(true);
  detailsMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  QString text;
  constexpr std::size_t kShownLines = 10;
  if (!plan.preview.empty()) {
    text += Tr("Läggs till:\n");
    // preview and lines are indexed together, and at most 10 lines are listed: 13 preview entries
    // show 10 lines and then "… och 3 till".
    for (std::size_t i = 0; i < plan.preview.size() && i < kShownLines; ++i) {
      text += Tr("  rad ") + QString::number(plan.lines[i]) + Tr(": ") + Tr(plan.preview[i]) +
              QLatin1Char('\n');
    }
    if (plan.preview.size() > kShownLines) {
      text += Tr("  … och ") + QString::number(plan.preview.size() - kShownLines) + Tr(" till\n");
    }
  }
  if (!plan.refused.empty()) {
    // The blank line separates the refusals only when the added-lines section came before them.
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += Tr("Vägras (rättas i filen och importeras igen):\n");
    for (const exchange::Refusal& r : plan.refused) {
      text += Tr("  rad ") + QString::number(r.line) + Tr(": ") + Tr(r.reason) + QLatin1Char('\n');
    }
  }
  detailsMemo->setPlainText(text);
  auto* buttons = new QHBoxLayout;
  importButton = new QPushButton(Tr("&importera"), this);
  importButton->setObjectName(QStringLiteral("importButton"));
  cancelButton = new QPushButton(Tr("&avbryt"), this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  // When the plan adds nothing, importing is disabled, and "avbryt" takes the default and the
  // focus instead.
  const bool anything = !plan.cartons.empty() || !plan.shipments.empty();
  importButton->setEnabled(anything);
  (anything ? importButton : cancelButton)->setDefault(true);
  buttons->addStretch();
  buttons->addWidget(importButton);
  buttons->addWidget(cancelButton);
  layout->addWidget(summaryLabel);
  layout->addWidget(fileLabel);
  layout->addWidget(detailsMemo, 1);
  layout->addLayout(buttons);
  connect(importButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);
  resize(shell::Scaled(560), shell::Scaled(380));
  (anything ? importButton : cancelButton)->setFocus();
}

void ExportRegisters(QWidget* owner) {
  QFileDialog dialog(owner, Tr("exportera register till mapp"), StartFolder());
  dialog.setObjectName(QStringLiteral("ExportFolderDialog"));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  if (platform::host().ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  const QString folder = dialog.selectedFiles().first();
  const Register all[] = {Register::kCartons, Register::kShipments, Register::kLabels,
                          Register::kPlusgiro, Register::kBankgiro};
  QStringList existing;
  // All five file names are checked, including those of registers that might not be exported at
  // all.
  for (Register r : all) {
    const QString name = QString::fromLatin1(exchange::ExportFileName(r));
    if (QFileInfo::exists(QDir(folder).filePath(name))) existing << name;
  }
  if (!existing.isEmpty()) {
    const std::string question = "Ers\xC3\xA4tta " +
                                 existing.join(QStringLiteral(", ")).toStdString() + " i " +
                                 folder.toStdString() + "?";
    // Any answer but yes abandons the whole export before any file is touched.
    if (platform::host().MessageBox("??", question, platform::kFlagYesNo) != platform::kResultYes) {
      return;
    }
  }
  QStringList written, failed;
  shell::PushCursor();
  // Every register is attempted, even after an earlier one has failed.
  for (Register r : all) ExportOne(r, folder, written, failed);
  shell::PopCursor();
  // After failures the status message still lists the files that were written; it names none if
  // every write failed.
  if (!failed.isEmpty()) {
    shell::ErrBeep();
    Info("Kunde inte skriva " + failed.join(QStringLiteral(", ")).toStdString() + " i " +
         folder.toStdString() + ".");
  }
  Status("Exporterade " + written.join(QStringLiteral(", ")).toStdString() + " till " +
         folder.toStdString());
}

void ImportRegister(QWidget* owner, Register r) {
  QFileDialog dialog(owner, Tr("importera ") + Tr(exchange::RegisterWord(r)), StartFolder(),
                     Tr("Kalkylblad (*.csv *.txt);;Alla filer (*)"));
  dialog.setObjectName(QStringLiteral("ImportFileDialog"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (platform::host().ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return;
  }
  const QString path = dialog.selectedFiles().first();
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    shell::ErrBeep();
    Info("Kan inte l\xC3\xA4sa " + path.toStdString() + ": " + f.errorString().toStdString());
    return;
  }
  const QByteArray bytes = f.readAll();
  exchange::CsvTable table;
  std::string error;
  exchange::ImportPlan plan;
  // Cartons go into PaketFB and every other register into SkickaFB.
  isam::FileBlock* target = r == Register::kCartons ? PaketFB : SkickaFB;
  // A parse or plan error stops the import before the preview, so nothing is stored.
  if (!exchange::ParseCsv(std::string_view(bytes.constData(), std::size_t(bytes.size())), table,
                          error) ||
      !exchange::PlanImport(r, table, PaketFB, target, plan, error)) {
    shell::ErrBeep();
    Info(path.toStdString() + ": " + error + "\nInget importerades.");
    return;
  }
  TImportDlg preview(owner, plan, path);
  // Rejecting the preview, by "avbryt" or Escape, leaves the registers untouched.
  if (platform::host().ShowModal(preview) != QDialog::Accepted) {
    Status("Importen avbr\xC3\xB6ts, inget importerades");
    return;
  }
  shell::PushCursor();
  const bool stored = exchange::CommitImport(plan, target, error);
  shell::PopCursor();
  if (!stored) {
    shell::ErrBeep();
    Info(error);
    return;
  }
  // The count comes from the same list the preview summary counted.
  const std::size_t n = r == Register::kCartons ? plan.cartons.size() : plan.shipments.size();
  Status((r == Register::kCartons ? Plural(n, "kartong", "kartonger")
                                  : Plural(n, "s\xC3\xA4ndning", "s\xC3\xA4ndningar"))
             .toStdString() +
         " importerade");
}

}  // namespace registers
