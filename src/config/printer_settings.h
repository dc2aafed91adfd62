// Printer selection and device settings: how a printer setting (`TSkrivarRec`)
// is filled from the default printer, from the current printer and from the
// printer dialog, and how it is applied to the printer object
// (platform/printing/printer.h) before printing.
//
// A device-mode buffer handed to the printer object holds 8416 bytes: the
// 220-byte fixed part, then up to 8193 bytes of the driver's private part
// (the same limit as the record's field at 772). Failures that are not shown
// in a box go into the shared status message `shell::MyMsg`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/konfig.h"
#include "config/records.h"

class QWidget;

namespace config {

// Fills `r` from the default printer's page setup, asked for without a
// dialog. False (with "pagesetupdlg error: " and the code in the status
// message) when the query fails; `r` is then unchanged.
bool getdefdevmode(TSkrivarRec& r);
// Fills `r` from the printer object's current printer.
void gettheprinter(TSkrivarRec& r);
// Makes `r`'s printer the current one; without a stored device mode only a
// status message.
void Setdefdevmode(const TSkrivarRec& r);
// Selects the selected report setting's printer; false on a platform error.
bool SelectRapportPrinter();
// The printer dialog for `r`; true when confirmed, and then `r` holds the
// choice (fonts, margins, page-setup flags and columns stay). On cancel `r`
// is left byte for byte as it was.
bool eprintersetupdialog(QWidget* owner, TSkrivarRec& r);

// The device-mode buffer of `r` (8416 bytes): zero, then, when `r` holds a
// device mode, its fixed part and its private part when that is 1..8193
// bytes (else the buffer's driver-extra size is 0).
std::vector<std::uint8_t> DevModeBuffer(const TSkrivarRec& r, const char* label);

// The printer steps of a print job's start: false when the printer object
// lists no printers; else `r`'s printer is selected with `r`'s device mode
// (none when `r` holds none) and `printerLine` receives
// device + "," + driver + "," + port, at most 160 characters.
bool ApplySkrivarRec(const TSkrivarRec& r, std::string* printerLine);

// The printer hooks of KonfigInit/KonfigExit over these operations. Installing
// them also points the PDF printer at the documents folder's text folder.
void InstallPrinterHooks();

}  // namespace config
