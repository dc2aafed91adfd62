// Window scaling by FormScale and the frame's pictures.
#pragma once

#include <QPixmap>
#include <QSize>

class QWidget;

namespace shell {

// A design value scaled by FormScale / 100, to the nearest whole number.
int Scaled(int designValue);
// Scales a window's font by FormScale / 100 (its children follow).
void ScaleFont(QWidget& window);
// Scales a newly created window (its font, and its size when it was given
// one) by FormScale / 100. A window sized by its layout alone grows with the
// font; a window of fixed size keeps a fixed size, scaled.
void ScaleForm(QWidget& window);
// Makes a dialog one of fixed size: no maximise button, and the size cannot
// be dragged. A window given an explicit size keeps that size; one sized by
// its layout keeps the layout's size. Call it after ScaleForm, before showing.
void FixSize(QWidget& window);

// The frame's pictures, drawn by the program itself: background k (1..12),
// the splash pictures (0 large, 1 logo, 2 product) and the about logo.
QPixmap FramePicture(int k, QSize size);
QPixmap SplashPicture(int which, QSize size);

}  // namespace shell
