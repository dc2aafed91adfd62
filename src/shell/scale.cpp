#include "shell/scale.h"

#include <QLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "shell/frame.h"

namespace shell {

int Scaled(int designValue) {
  return static_cast<int>(std::nearbyint(designValue * (FormScale / 100.0)));
}

void ScaleFont(QWidget& window) {
  if (FormScale == 100) return;
  QFont f = window.font();
  if (f.pointSizeF() > 0) {
    f.setPointSizeF(f.pointSizeF() * FormScale / 100.0);
  } else if (f.pixelSize() > 0) {
    f.setPixelSize(Scaled(f.pixelSize()));
  }
  window.setFont(f);
}

void ScaleForm(QWidget& window) {
  if (FormScale == 100) return;
  ScaleFont(window);
  // Before it is shown, a window that was never resized has the toolkit's
  // placeholder size; its layout will size it from the scaled font.
  if (!window.testAttribute(Qt::WA_Resized)) return;
  const QSize s(Scaled(window.width()), Scaled(window.height()));
  if (window.minimumSize() == window.maximumSize()) {
    window.setFixedSize(s);
  } else {
    window.resize(s);
  }
}

void FixSize(QWidget& window) {
  Qt::WindowFlags f = window.windowFlags();
  // Without CustomizeWindowHint the platform chooses the title-bar buttons
  // itself (a maximise button among them); with it, only those named here.
  if (!(f & Qt::CustomizeWindowHint)) {
    f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
         Qt::WindowCloseButtonHint;
  }
  f &= ~(Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint);
  // On X11 this takes the resize function out of the window's Motif hints;
  // window managers that ignore equal minimum and maximum sizes (openbox)
  // then offer neither resizing nor maximising.
  f |= Qt::MSWindowsFixedSizeDialogHint;
  window.setWindowFlags(f);
  if (window.testAttribute(Qt::WA_Resized) || window.layout() == nullptr) {
    window.setFixedSize(window.size());
  } else {
    window.layout()->setSizeConstraint(QLayout::SetFixedSize);
  }
}

namespace {

// An oblique carton, as the packing picture draws them.
void DrawCarton(QPainter& p, QPointF at, double w, double h, double d, QColor c) {
  QPolygonF front({at, at + QPointF(w, 0), at + QPointF(w, h), at + QPointF(0, h)});
  QPolygonF top({at, at + QPointF(d, -d / 2), at + QPointF(w + d, -d / 2), at + QPointF(w, 0)});
  QPolygonF side({at + QPointF(w, 0), at + QPointF(w + d, -d / 2), at + QPointF(w + d, h - d / 2),
                  at + QPointF(w, h)});
  p.setPen(QPen(c.darker(180), 1));
  p.setBrush(c);
  p.drawPolygon(front);
  p.setBrush(c.lighter(125));
  p.drawPolygon(top);
  p.setBrush(c.darker(125));
  p.drawPolygon(side);
}

}  // namespace

QPixmap FramePicture(int k, QSize size) {
  QPixmap pm(size);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient g(0, 0, 0, size.height());
  QColor sky = QColor::fromHsv((190 + 13 * k) % 360, 60, 250);
  g.setColorAt(0, sky);
  g.setColorAt(1, sky.darker(115));
  p.fillRect(pm.rect(), g);
  // A stack of cartons whose arrangement depends on k.
  double unit = size.height() / 8.0;
  for (int i = 0; i < 3 + k % 4; ++i) {
    double w = unit * (1.0 + (k * (i + 3)) % 3 * 0.5);
    double h = unit * (0.8 + (i * k) % 2 * 0.4);
    QPointF at(size.width() * 0.55 + i * unit * 0.7, size.height() - h - unit * (0.3 + i % 2));
    DrawCarton(p, at, w, h, unit * 0.6, QColor::fromHsv(30, 120 + 15 * (i % 4), 200));
  }
  return pm;
}

QPixmap SplashPicture(int which, QSize size) {
  if (which != 1) return FramePicture(which == 0 ? 3 : 7, size);
  QPixmap pm(size);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QColor(0, 0, 128));
  QFont f = p.font();
  f.setBold(true);
  f.setPixelSize(std::max(1, size.height() / 2));
  p.setFont(f);
  p.drawText(pm.rect(), Qt::AlignCenter, QStringLiteral("kvist"));
  return pm;
}

}  // namespace shell
