/*
 * Builds the start-up window from three pictures the program draws, the large one on the left and
 * the logo over the product picture on the right. It fits itself to that layout, scales by
 * FormScale and centres on the primary screen, and a click closes it.
 */
#include "shell/splash.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include "shell/scale.h"

namespace shell {

TSplashScreen::TSplashScreen()
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("TSplashScreen"));
  setWindowTitle(QStringLiteral("k  v  i  s  t"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  auto* large = new QLabel(this);
  large->setPixmap(SplashPicture(0, QSize(240, 200)));
  auto* logo = new QLabel(this);
  logo->setPixmap(SplashPicture(1, QSize(160, 60)));
  auto* product = new QLabel(this);
  product->setPixmap(SplashPicture(2, QSize(160, 130)));
  auto* right = new QVBoxLayout;
  right->addWidget(logo);
  right->addWidget(product);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(large);
  row->addLayout(right);
  adjustSize();
  ScaleForm(*this);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    // Screen centre minus window centre gives the top-left corner: a 1920×1080 screen (centre
    // 959,539) and a 400×200 window (centre 199,99) give 760,440.
    move(screen->geometry().center() - rect().center());
  }
}

void TSplashScreen::mousePressEvent(QMouseEvent*) {
  close();
}

}  // namespace shell
