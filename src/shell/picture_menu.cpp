#include "shell/picture_menu.h"

#include <QAction>
#include <QPaintEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "shell/scale.h"

namespace shell {

namespace {

const char* const kOwnerDraw = "ownerDraw";

// Gives items with a picture room for it: the design size of a picture item.
constexpr int kPictureWidth = 150;
constexpr int kPictureHeight = 34;

class PictureMenuStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type != CT_MenuItem) return s;
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    if (item == nullptr || item->icon.isNull()) return s;
    return s.expandedTo(QSize(Scaled(kPictureWidth), Scaled(kPictureHeight)));
  }
};

}  // namespace

TPictureMenu::TPictureMenu(const QString& title, QWidget* parent) : QMenu(title, parent) {
  auto* style = new PictureMenuStyle;
  style->setParent(this);
  setStyle(style);
}

void TPictureMenu::SetOwnerDrawn(QAction* item, bool on) {
  item->setProperty(kOwnerDraw, on);
}

bool TPictureMenu::IsOwnerDrawn(const QAction* item) {
  return item->property(kOwnerDraw).toBool();
}

QPixmap TPictureMenu::Bitmap(const QAction* item) {
  const QIcon icon = item->icon();
  if (icon.isNull()) return {};
  const QList<QSize> sizes = icon.availableSizes();
  return icon.pixmap(sizes.isEmpty() ? QSize(32, 32) : sizes.first());
}

// While the menu paints, an owner-drawn item is handed to the style empty
// and unselected, so the style draws only the menu's background there; the
// item's own drawing follows. For measuring, the item keeps its caption and
// bitmap, so it is as large as they need.
void TPictureMenu::initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const {
  QMenu::initStyleOption(option, action);
  if (!painting_ || !IsOwnerDrawn(action)) return;
  option->text.clear();
  option->icon = QIcon();
  option->state &= ~QStyle::State_Selected;
}

void TPictureMenu::paintEvent(QPaintEvent* event) {
  painting_ = true;
  QMenu::paintEvent(event);
  painting_ = false;
  QPainter p(this);
  p.setClipRegion(event->region());
  for (QAction* a : actions()) {
    if (!IsOwnerDrawn(a) || !a->isVisible()) continue;
    const QRect r = actionGeometry(a);
    if (!event->region().intersects(r)) continue;
    DrawPictureItem(p, Bitmap(a), r, a == activeAction());
  }
}

void DrawPictureItem(QPainter& p, const QPixmap& bitmap, const QRect& rect, bool selected) {
  if (bitmap.isNull() || rect.isEmpty()) return;
  const QPixmap stretched =
      bitmap.scaled(rect.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  p.drawPixmap(rect.topLeft(), stretched);
  QColor frame = Qt::black;
  if (!selected) {
    const QImage image = stretched.toImage();
    frame = image.pixelColor(std::min(1, image.width() - 1), std::min(1, image.height() - 1));
  }
  p.save();
  p.setPen(QPen(frame, 0));
  p.setBrush(Qt::NoBrush);
  p.drawRect(rect.adjusted(0, 0, -1, -1));
  p.restore();
}

}  // namespace shell
