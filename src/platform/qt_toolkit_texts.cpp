#include "platform/qt_toolkit_texts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace platform {

bool InstallToolkitTexts() {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return false;
  // Marked on the application, so that a second application of the same
  // process (tests make several) gets its own catalogs.
  static const char kInstalled[] = "bolvikenToolkitTexts";
  if (app->property(kInstalled).isValid()) return app->property(kInstalled).toBool();
  const QLocale swedish(QLocale::Swedish, QLocale::Sweden);
  // Installed first, so asked last: the system's catalog fills what ours lacks.
  auto* system = new QTranslator(app);
  if (system->load(swedish, QStringLiteral("qt"), QStringLiteral("_"),
                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(system);
  auto* own = new QTranslator(app);
  const bool loaded = own->load(QStringLiteral(":/bolviken/translations/qtbase_sv.qm"));
  if (loaded) QCoreApplication::installTranslator(own);
  app->setProperty(kInstalled, loaded);
  return loaded;
}

}  // namespace platform
