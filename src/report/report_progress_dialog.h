// TrapportDlg: the progress window of a print job. Top to bottom: "Cancel";
// the device line; the job line; two progress bars (the first is used); the
// page panels ("  sida:" and the page); the count panels ("  antal:", the
// count and "[" total "]"); five free status lines, the first three written
// by ShowStatus1..3. "Cancel" aborts the printer object's document when one
// is printing. Texts given to it are Windows-1252.
#pragma once

#include <QDialog>
#include <string_view>

#include "base/win1252.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace report {

class TrapportDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TrapportDlg(QWidget* owner);

  void SetDevice(Win1252View text);
  void SetJob(Win1252View text);
  void SetPage(int page);
  void SetCount(int i, int n);
  void SetStatus(int line, Win1252View text);  // line 1..5

  void CancelClick();

  QPushButton* CancelButton;
  QLabel* sbSkrivarDevice;
  QLabel* sbSkrivarJobb;
  QProgressBar* progressBar;
  QProgressBar* spareProgressBar;
  QLabel* sbRapportSidor[2];
  QLabel* sbAntal[3];
  QLabel* sbStatus[5];
};

}  // namespace report
