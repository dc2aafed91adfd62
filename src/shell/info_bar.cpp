#include "shell/info_bar.h"

#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace shell {

TInfoBar::TInfoBar(int fields, bool centred, QWidget* parent) : QWidget(parent) {
  for (int i = 0; i < fields; ++i) {
    auto* l = new QLabel(this);
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setAlignment((centred ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    l->setTextFormat(Qt::PlainText);
    fields_.append(l);
    widths_.append(100);
  }
  setAutoFillBackground(true);
}

void TInfoBar::setFieldWidth(int i, int w) {
  widths_[i] = std::max(0, w);
  Arrange();
}

void TInfoBar::resizeEvent(QResizeEvent*) {
  Arrange();
}

void TInfoBar::Arrange() {
  int x = 0;
  for (int i = 0; i < count(); ++i) {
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
  setPosition(position);
}

void TUpDown::setPosition(int p) {
  position_ = std::clamp(p, min_, max_);
  if (buddy_ != nullptr) buddy_->setText(QString::number(position_));
}

}  // namespace shell
