// Tritapaketform: the packing picture window "ritar och packar paket". It
// shows a copy of the shipment dialog's packing picture, stretched to fill the
// window above a one-panel status line. Resizable; closed with its title-bar
// close box.
#pragma once

#include <QDialog>
#include <QImage>

#include "packing/picture.h"

class QStatusBar;

namespace registers {

// Shows a QImage stretched to the widget's own size.
class StretchImage : public QWidget {
  Q_OBJECT

 public:
  explicit StretchImage(QWidget* parent = nullptr) : QWidget(parent) {}
  void setImage(const QImage& image);
  const QImage& image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage image_;
};

// The picture as a QImage (RGB32).
QImage ToQImage(const packing::Picture& picture);
// The running style's tool-tip background, colour 11 of the packing picture.
packing::Rgb ToolTipColour();

class Tritapaketform : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 780;
  static constexpr int kClientHeight = 564;

  explicit Tritapaketform(QWidget* owner);
  // Replaces the image's picture by a copy of `picture`.
  void SetPicture(const packing::Picture& picture);

  StretchImage* pictureView = nullptr;
  QStatusBar* statusBar = nullptr;
};

// Creates the window owned by `owner`, gives it a copy of `picture`, shows it
// modally (through the platform seam) and frees it when it closes.
void ShowPackingPicture(QWidget* owner, const packing::Picture& picture);

}  // namespace registers
