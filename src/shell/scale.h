// Window scaling by FormScale and the frame's pictures.
#pragma once

#include <QPixmap>
#include <QSize>

class QWidget;

namespace shell {

// A design value scaled by FormScale / 100, to the nearest whole number.
int Scaled(int design_value);
// Scales a newly created window (its size and font) by FormScale / 100.
void ScaleForm(QWidget& window);

// The frame's pictures, drawn by the program itself: background k (1..12),
// the splash pictures (0 large, 1 logo, 2 product) and the about logo.
QPixmap FramePicture(int k, QSize size);
QPixmap SplashPicture(int which, QSize size);

}  // namespace shell
