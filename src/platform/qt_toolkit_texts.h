// The toolkit's own texts in Swedish: the buttons of message boxes and the
// file, print, font and input dialogs that the program opens.
//
// Debian's Swedish catalog of the toolkit (qt6-translations-l10n, qt_sv.qm)
// carries an older set of texts and has no catalog of the base module
// (qtbase_sv), so on its own it leaves "Look in:", "Cancel", "Output file:" and
// the like in English beside the Swedish ones. The program therefore ships
// its own catalog of those texts (translations/qtbase_sv.ts, compiled by
// lrelease and built into the program), which is asked first; Debian's catalog
// answers the texts it lacks.
#pragma once

namespace platform {

// Installs both catalogs into the running application, once; later calls do
// nothing. Answers whether the program's own catalog could be loaded. Needs
// a QCoreApplication; the translators live as long as it.
bool InstallToolkitTexts();

}  // namespace platform
