/*
 * Builds and updates the progress window of a print job. The constructor stacks the button, the
 * device and job lines, both bars, the page and count rows and the five status lines. The setters
 * convert Windows-1252 text for display and write page and count numbers right-aligned in fixed
 * widths. Pressing Cancel asks the shared printer object to abort, but only while it is printing.
 */
#include "report/report_progress_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

#include "base/text.h"
#include "platform/printing/printer.h"
#include "platform/qt_text.h"
#include "shell/scale.h"

namespace report {

TrapportDlg::TrapportDlg(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("rapportDlg"));
  setWindowTitle(QStringLiteral("rapport"));
  auto* v = new QVBoxLayout(this);
  CancelButton = new QPushButton(QStringLiteral("Cancel"), this);
  CancelButton->setObjectName(QStringLiteral("CancelButton"));
  v->addWidget(CancelButton);
  sbSkrivarDevice = new QLabel(this);
  sbSkrivarDevice->setObjectName(QStringLiteral("sbSkrivarDevice"));
  v->addWidget(sbSkrivarDevice);
  sbSkrivarJobb = new QLabel(this);
  sbSkrivarJobb->setObjectName(QStringLiteral("sbSkrivarJobb"));
  v->addWidget(sbSkrivarJobb);
  progressBar = new QProgressBar(this);
  spareProgressBar = new QProgressBar(this);
  // Both bars run from 0 to 100 as a percentage; SetCount moves only the first.
  for (QProgressBar* b : {progressBar, spareProgressBar}) {
    b->setRange(0, 100);
    b->setValue(0);
    v->addWidget(b);
  }
  auto* pages = new QHBoxLayout;
  for (QLabel*& l : sbRapportSidor) {
    l = new QLabel(this);
    pages->addWidget(l);
  }
  // Panel 0 keeps this fixed caption and SetPage writes the number into panel 1; the count row
  // below works the same way with panels 1 and 2.
  sbRapportSidor[0]->setText(QStringLiteral("  sida:"));
  v->addLayout(pages);
  auto* counts = new QHBoxLayout;
  for (QLabel*& l : sbAntal) {
    l = new QLabel(this);
    counts->addWidget(l);
  }
  sbAntal[0]->setText(QStringLiteral("  antal:"));
  v->addLayout(counts);
  for (QLabel*& l : sbStatus) {
    l = new QLabel(this);
    v->addWidget(l);
  }
  connect(CancelButton, &QPushButton::clicked, this, &TrapportDlg::CancelClick);
  shell::ScaleForm(*this);
  shell::FixSize(*this);
}

void TrapportDlg::SetDevice(Win1252View text) {
  sbSkrivarDevice->setText(platform::FromWin(text));
}
void TrapportDlg::SetJob(Win1252View text) {
  sbSkrivarJobb->setText(platform::FromWin(text));
}

void TrapportDlg::SetPage(int page) {
  sbRapportSidor[1]->setText(QString::fromLatin1(shell::IntRight(page, 3)));
}

void TrapportDlg::SetCount(int i, int n) {
  // A rounded percentage: i = 3 and n = 8 give 37.5, rounded to 38. With n zero or negative, i
  // itself is used, and the next line clamps either result into the bar's range.
  int bar = n > 0 ? static_cast<int>(std::nearbyint(static_cast<double>(i) / n * 100.0)) : i;
  progressBar->setValue(std::max(progressBar->minimum(), std::min(bar, progressBar->maximum())));
  sbAntal[1]->setText(QString::fromLatin1(shell::IntRight(i, 5)));
  sbAntal[2]->setText(QString::fromLatin1("[" + shell::IntRight(n, 5) + "]"));
}

void TrapportDlg::SetStatus(int line, Win1252View text) {
  // Line numbers outside 1..5 are ignored instead of indexing past sbStatus.
  if (line >= 1 && line <= 5) sbStatus[line - 1]->setText(platform::FromWin(text));
}

void TrapportDlg::CancelClick() {
  platform::Printer& p = platform::printer();
  // When no document is printing the click does nothing.
  if (p.Printing()) p.Abort();
}

}  // namespace report
