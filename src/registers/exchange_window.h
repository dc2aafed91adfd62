// "arkiv" -> "exportera", "importera kartonger" and "importera sändningar":
// the registers to and from spreadsheet files (exchange/register_csv.h) from
// the main window.
//
// Export asks for a folder and writes every register that has files there
// (kartonger.csv, sandningar.csv, etiketter.csv, plusgiro.csv,
// bankgiro.csv), asking before it replaces a file of those names. Import asks
// for a file, reads and checks it whole, and shows in TImportDlg what it will
// add: the count, the first lines, and every line it refuses with its line
// number and reason; only "importera" stores, every accepted line or none.
// The carton and shipment files must be open (the commands are greyed
// otherwise); the status message says what was done.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <string>

#include "exchange/register_csv.h"

namespace registers {

// What an import will do, shown before anything is written. "importera" is
// the default button unless nothing would be added (then only "avbryt").
class TImportDlg : public QDialog {
  Q_OBJECT

 public:
  TImportDlg(QWidget* owner, const exchange::ImportPlan& plan, const QString& file);

  QLabel* summaryLabel;
  QPlainTextEdit* detailsMemo;
  QPushButton* importButton;
  QPushButton* cancelButton;
};

// The summary line of a plan: "3 kartonger läggs till, 1 fanns redan, 2 rader
// vägras." (UTF-8).
std::string ImportSummary(const exchange::ImportPlan& plan);

void ExportRegisters(QWidget* owner);
void ImportRegister(QWidget* owner, exchange::Register r);

}  // namespace registers
