// TInfoBar: a bar of text fields side by side, the main window's information
// bars (two centred fields) and its message bar (three fields); and TUpDown,
// the up-down arrows attached to an edit.
#pragma once

#include <QLabel>
#include <QList>
#include <QWidget>

class QLineEdit;

namespace shell {

class TInfoBar : public QWidget {
  Q_OBJECT

 public:
  TInfoBar(int fields, bool centred, QWidget* parent);

  int count() const { return static_cast<int>(fields_.size()); }
  QString text(int i) const { return fields_[i]->text(); }
  void setText(int i, const QString& t) { fields_[i]->setText(t); }
  int fieldWidth(int i) const { return widths_[i]; }
  // Width of a field; the last field takes what is left of the bar.
  void setFieldWidth(int i, int w);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Arrange();
  QList<QLabel*> fields_;
  QList<int> widths_;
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

 private:
  QLineEdit* buddy_;
  int min_, max_, step_, position_;
};

}  // namespace shell
