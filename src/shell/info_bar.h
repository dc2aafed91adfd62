// TInfoBar: a bar of text fields side by side, the main window's information
// bars (two centred fields) and its message bar (three fields); TWrapLabel,
// a text field that wraps its text onto as many lines as it needs; and
// TUpDown, the up-down arrows attached to an edit.
#pragma once

#include <QLabel>
#include <QList>
#include <QWidget>

class QLineEdit;

namespace shell {

// A plain-text field that breaks its text between words and, where a word
// (a file path) is wider than the field, inside the word: it is never cut off.
// Its height for a width is what the wrapped text needs.
class TWrapLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TWrapLabel(QWidget* parent);
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  // Whether the text fits on one line of the field's present width.
  bool FitsOneLine() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

class TInfoBar : public QWidget {
  Q_OBJECT

 public:
  // A bar of `fields` fields. A wrapping bar (the message bar) never cuts a
  // text: when a text does not fit its field, the fields are shown one under
  // another, each across the whole bar and wrapped onto as many lines as it
  // needs; NeededHeight tells the height that takes.
  TInfoBar(int fields, bool centred, QWidget* parent, bool wrapping = false);

  int count() const { return static_cast<int>(fields_.size()); }
  QString text(int i) const { return fields_[i]->text(); }
  void setText(int i, const QString& t);
  int fieldWidth(int i) const { return widths_[i]; }
  // Width of a field; the last field takes what is left of the bar.
  void setFieldWidth(int i, int w);
  // The height the bar needs at width `width` to show every text whole.
  int NeededHeight(int width) const;
  // Whether the fields are shown one under another (a text did not fit).
  bool Stacked() const { return stacked_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();
  bool StackAt(int width) const;
  QList<QLabel*> fields_;
  QList<int> widths_;
  bool wrapping_ = false;
  bool stacked_ = false;
};

// The up-down control attached to an edit: arrows that step a position
// between a minimum and a maximum and write it into the edit.
class TUpDown : public QWidget {
  Q_OBJECT

 public:
  TUpDown(QWidget* parent, QLineEdit* buddy, int min, int max, int step, int position);
  int position() const { return position_; }
  void setPosition(int p);
  void Up() { setPosition(position_ + step_); }
  void Down() { setPosition(position_ - step_); }

 protected:
  // The Up and Down keys in the edit step the position, as the arrows do.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* buddy_;
  int min_, max_, step_, position_;
};

}  // namespace shell
