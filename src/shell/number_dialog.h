// TGetLongDlg: the number dialog, a prompt and a five-character edit, Enter confirms and
// Escape cancels (it has no buttons). Shown through the platform seam.
#pragma once

#include <QDialog>
#include <cstdint>
#include <string_view>

#include "base/win1252.h"

class QLabel;
class QLineEdit;

namespace shell {

class TGetLongDlg : public QDialog {
  Q_OBJECT

 public:
  // `prompt` is Windows-1252, at most 80 characters are shown; an empty
  // prompt keeps the default text "Ange ett tal:".
  TGetLongDlg(QWidget* owner, std::int32_t start, Win1252View prompt);

  QLabel* label() const { return label_; }   // identifier 101
  QLineEdit* edit() const { return edit_; }  // identifier 102
  // The edit's text read by the number rule.
  std::int32_t Value() const;

 private:
  QLabel* label_;
  QLineEdit* edit_;
};

// Shows the number dialog modally; the number confirmed, or `start` when cancelled.
std::int32_t GetLong(QWidget* owner, std::int32_t start, Win1252View prompt);

}  // namespace shell
