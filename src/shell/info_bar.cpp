/*
 * Wraps plain text onto as many lines as a field needs, lays out bars of such fields, and steps a
 * number in an edit. WrappedHeight serves TWrapLabel both for heightForWidth and for painting, so
 * the height a layout reserves matches the lines drawn. TInfoBar keeps a label and a stored width
 * per field; text, width and size changes run Arrange, which asks StackAt whether any text
 * overflows its field and then lays the fields in a row or stacks the non-empty ones across the
 * bar. TUpDown keeps its position clamped and mirrors it into its edit.
 */
#include "shell/info_bar.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace shell {

namespace {

// Lays `text` out in lines of at most `width` pixels, breaking between words
// and inside a word that is wider than a line; answers the height it takes.
int WrappedHeight(const QString& text, const QFont& font, int width, QTextLayout* layout) {
  // The caller's layout is filled in place, so paintEvent draws exactly the lines measured here.
  layout->setText(text);
  layout->setFont(font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout->setTextOption(option);
  const QFontMetricsF fm(font);
  qreal y = 0;
  layout->beginLayout();
  for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
    line.setLineWidth(std::max(1, width));
    line.setPosition(QPointF(0, y));
    // Lines advance by the font's line spacing, not by each line's own height: three lines at a
    // spacing of 15.2 give 45.6, rounded up to 46.
    y += fm.lineSpacing();
  }
  layout->endLayout();
  // Empty text still answers one line's height, so a field never measures zero.
  return static_cast<int>(std::ceil(std::max(y, fm.lineSpacing())));
}

}  // namespace

TWrapLabel::TWrapLabel(QWidget* parent) : QLabel(parent) {
  setTextFormat(Qt::PlainText);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int TWrapLabel::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  // Contents margins, the label's margin and the frame come off both sides of the width, and the
  // same amounts are added back to the height.
  const int inner = width - m.left() - m.right() - 2 * margin() - 2 * frameWidth();
  QTextLayout layout;
  return WrappedHeight(text(), font(), inner, &layout) + m.top() + m.bottom() + 2 * margin() +
         2 * frameWidth();
}

QSize TWrapLabel::sizeHint() const {
  const int w = std::max(width(), fontMetrics().averageCharWidth() * 20);
  return QSize(w, heightForWidth(w));
}

QSize TWrapLabel::minimumSizeHint() const {
  return QSize(fontMetrics().averageCharWidth() * 4, heightForWidth(width()));
}

bool TWrapLabel::FitsOneLine() const {
  const int inner = contentsRect().width() - 2 * margin();
  return fontMetrics().horizontalAdvance(text()) <= inner;
}

void TWrapLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  drawFrame(&p);
  // The same inset as heightForWidth, so painting wraps at the width that was measured.
  const QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  QTextLayout layout;
  const int h = WrappedHeight(text(), font(), r.width(), &layout);
  qreal top = r.top();
  // Vertical centring shifts the block of lines down by half the spare height; a block taller than
  // the area starts at its top.
  if (alignment() & Qt::AlignVCenter) top += std::max(0, r.height() - h) / 2.0;
  p.setPen(palette().color(foregroundRole()));
  for (int i = 0; i < layout.lineCount(); ++i) {
    QTextLine line = layout.lineAt(i);
    qreal x = r.left();
    if (alignment() & Qt::AlignHCenter) x += (r.width() - line.naturalTextWidth()) / 2.0;
    line.draw(&p, QPointF(x - line.x(), top));
  }
}

TInfoBar::TInfoBar(int fields, bool centred, QWidget* parent, bool wrapping)
    : QWidget(parent), wrapping_(wrapping) {
  for (int i = 0; i < fields; ++i) {
    // A wrapping bar gets TWrapLabel fields so that a stacked text can take several lines.
    QLabel* l = wrapping ? new TWrapLabel(this) : new QLabel(this);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    l->setTextFormat(Qt::PlainText);
    fields_.append(l);
    widths_.append(100);
  }
  setAutoFillBackground(true);
}

void TInfoBar::setText(int i, const QString& t) {
  fields_[i]->setText(t);
  // Only a wrapping bar can switch between row and stack when a text changes.
  if (wrapping_) Arrange();
}

void TInfoBar::setFieldWidth(int i, int w) {
  // Negative widths become 0; the last field's stored width is ignored, as the row layout gives it
  // the rest of the bar.
  widths_[i] = std::max(0, w);
  Arrange();
}

void TInfoBar::resizeEvent(QResizeEvent*) {
  Arrange();
}

// The texts are stacked when one of them is wider than its field.
bool TInfoBar::StackAt(int width) const {
  if (!wrapping_) return false;
  int x = 0;
  for (int i = 0; i < count(); ++i) {
    // The same widths as Arrange's row: at width 800 with stored widths 400 and 200, the third
    // field gets 200, or 0 once the others fill the bar.
    const int w = i + 1 == count() ? std::max(0, width - x) : widths_[i];
    x += w;
    const QLabel* l = fields_[i];
    const int room = w - 2 * l->frameWidth() - 2 * l->margin();
    if (l->fontMetrics().horizontalAdvance(l->text()) > room) return true;
  }
  return false;
}

int TInfoBar::NeededHeight(int width) const {
  // A bar shown as a row answers 0, and the caller keeps its own one-row height.
  if (!StackAt(width)) return 0;
  int h = 0;
  for (const QLabel* l : fields_) {
    if (!l->text().isEmpty()) h += l->heightForWidth(width);
  }
  return h;
}

void TInfoBar::Arrange() {
  // Recomputed from the present width on every call, so widening can bring a stacked bar back to a
  // row.
  stacked_ = StackAt(width());
  if (stacked_) {
    // Newest first, one under another; empty fields take no room.
    int y = 0;
    for (QLabel* l : fields_) {
      const int h = l->text().isEmpty() ? 0 : l->heightForWidth(width());
      l->setGeometry(0, y, width(), h);
      l->setVisible(h > 0);
      y += h;
    }
    return;
  }
  int x = 0;
  for (int i = 0; i < count(); ++i) {
    fields_[i]->setVisible(true);
    int w = i + 1 == count() ? std::max(0, width() - x) : widths_[i];
    fields_[i]->setGeometry(x, 0, w, height());
    x += w;
  }
}

TUpDown::TUpDown(QWidget* parent, QLineEdit* buddy, int min, int max, int step, int position)
    : QWidget(parent), buddy_(buddy), min_(min), max_(max), step_(step), position_(position) {
  auto* up = new QToolButton(this);
  up->setArrowType(Qt::UpArrow);
  auto* down = new QToolButton(this);
  down->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up, down}) {
    // A held arrow keeps stepping; the expanding policies split the control's height between the
    // two arrows.
    b->setAutoRepeat(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(up);
  layout->addWidget(down);
  connect(up, &QToolButton::clicked, this, &TUpDown::Up);
  connect(down, &QToolButton::clicked, this, &TUpDown::Down);
  // The arrows are for the mouse; from the keyboard the edit's Up and Down
  // keys step the position.
  for (QToolButton* b : {up, down}) b->setFocusPolicy(Qt::NoFocus);
  if (buddy_ != nullptr) buddy_->installEventFilter(this);
  setPosition(position);
}

bool TUpDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == buddy_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      key == Qt::Key_Up ? Up() : Down();
      // Consumed, so the edit does not act on the key itself.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TUpDown::setPosition(int p) {
  // std::clamp needs min_ ≤ max_; with a range of 100..300 and a step of 10, Down at 100 asks for
  // 90 and stays at 100.
  position_ = std::clamp(p, min_, max_);
  if (buddy_ != nullptr) buddy_->setText(QString::number(position_));
}

}  // namespace shell
