// The packing program. For now it starts Qt with the platform host installed
// and shows the main window frame.
#include <QApplication>
#include <QMainWindow>

#include "platform/qt_host.h"
#include "shell/dates.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  platform::QtHost host;
  platform::SetHost(&host);
  shell::UpdateClock();

  QMainWindow window;
  window.setWindowTitle(QStringLiteral("bolviken"));
  window.resize(800, 600);
  window.show();
  int rc = QApplication::exec();
  platform::SetHost(nullptr);
  return rc;
}
