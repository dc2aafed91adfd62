// Gives tool tips a background colour of the test's own for as long as it
// lives, and puts the style's palette back afterwards. A colour that no
// style uses shows that a window took the tool-tip colour and not some other
// colour that happens to look the same.
#pragma once

#include <QColor>
#include <QPalette>
#include <QToolTip>

namespace registers {

// Khaki: no style's tool tips, window or base colour.
inline const QColor kTestToolTipColour(240, 230, 140);

class TestToolTipColour {
 public:
  TestToolTipColour() : saved_(QToolTip::palette()) {
    QPalette p = saved_;
    p.setColor(QPalette::ToolTipBase, kTestToolTipColour);
    QToolTip::setPalette(p);
  }
  ~TestToolTipColour() { QToolTip::setPalette(saved_); }
  TestToolTipColour(const TestToolTipColour&) = delete;
  TestToolTipColour& operator=(const TestToolTipColour&) = delete;

 private:
  QPalette saved_;
};

}  // namespace registers
