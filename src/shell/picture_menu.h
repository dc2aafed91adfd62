// TPictureMenu: a menu with owner-drawn items. An owner-drawn item shows its
// bitmap (the item's icon) stretched over the whole item instead of its
// caption, framed in black while the item is selected; an item whose bitmap
// is empty shows nothing at all. Keyboard and mouse work on the items as on
// any other. The other items of the menu are drawn as usual.
#pragma once

#include <QMenu>
#include <QPixmap>

class QPainter;

namespace shell {

class TPictureMenu : public QMenu {
  Q_OBJECT

 public:
  TPictureMenu(const QString& title, QWidget* parent);

  // Makes `item` owner-drawn (or not); a copy of the item should be made so too.
  static void SetOwnerDrawn(QAction* item, bool on = true);
  static bool IsOwnerDrawn(const QAction* item);
  // The item's bitmap: its icon at the icon's own size; empty without an icon.
  static QPixmap Bitmap(const QAction* item);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;

 private:
  bool painting_ = false;
};

// Draws an owner-drawn item into `rect`: nothing when `bitmap` is empty;
// otherwise the bitmap stretched over the whole rectangle and a one-pixel
// frame around it, black when `selected`, else in the colour of the
// stretched picture's pixel at (1, 1) of the rectangle.
void DrawPictureItem(QPainter& p, const QPixmap& bitmap, const QRect& rect, bool selected);

}  // namespace shell
