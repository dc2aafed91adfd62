#include "registers/picture_window.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStatusBar>
#include <QToolTip>
#include <QVBoxLayout>

#include "platform/host.h"
#include "shell/scale.h"

namespace registers {

void StretchImage::setImage(const QImage& image) {
  image_ = image;
  update();
}

void StretchImage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!image_.isNull()) p.drawImage(rect(), image_);
}

QImage ToQImage(const packing::Picture& picture) {
  QImage image(picture.width(), picture.height(), QImage::Format_RGB32);
  for (int y = 0; y < picture.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.width(); ++x) {
      const packing::Rgb c = picture.pixel(x, y);
      line[x] = qRgb(c.r, c.g, c.b);
    }
  }
  return image;
}

packing::Rgb ToolTipColour() {
  const QColor c = QToolTip::palette().color(QPalette::Inactive, QPalette::ToolTipBase);
  return {static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
          static_cast<std::uint8_t>(c.blue())};
}

Tritapaketform::Tritapaketform(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("Tritapaketform"));
  setWindowTitle(QStringLiteral("ritar och packar paket"));
  setSizeGripEnabled(true);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pictureView = new StretchImage(this);
  pictureView->setObjectName(QStringLiteral("Image1"));
  pictureView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("StatusBar1"));
  layout->addWidget(pictureView, 1);
  layout->addWidget(statusBar);
  resize(kClientWidth, kClientHeight);
  shell::ScaleForm(*this);
  // Centred on the main window.
  if (owner != nullptr) {
    const QRect main = owner->window()->geometry();
    move(main.center().x() - width() / 2, main.center().y() - height() / 2);
  }
}

void Tritapaketform::SetPicture(const packing::Picture& picture) {
  pictureView->setImage(ToQImage(picture));
}

void ShowPackingPicture(QWidget* owner, const packing::Picture& picture) {
  Tritapaketform form(owner);
  form.SetPicture(picture);
  platform::host().ShowModal(form);
}

}  // namespace registers
