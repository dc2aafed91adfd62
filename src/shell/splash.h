// TSplashScreen: the splash window shown while the program starts.
#pragma once

#include <QWidget>

namespace shell {

class TSplashScreen : public QWidget {
  Q_OBJECT

 public:
  TSplashScreen();

 protected:
  void mousePressEvent(QMouseEvent* event) override;  // a click closes it
};

}  // namespace shell
