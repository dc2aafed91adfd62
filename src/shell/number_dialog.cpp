/*
 * Builds and reads the number dialog. The constructor sets the object names, cuts the prompt to 80
 * characters and the start number's text to five characters. GetLong shows the dialog modally
 * through the host. It returns Value, which is ParseLong of the edit's text in Windows-1252, or
 * `start` when the dialog is not accepted.
 */
#include "shell/number_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "base/text.h"
#include "platform/host.h"
#include "platform/qt_text.h"

namespace shell {

TGetLongDlg::TGetLongDlg(QWidget* owner, std::int32_t start, Win1252View prompt)
    : QDialog(owner),
      label_(new QLabel(QStringLiteral("Ange ett tal:"), this)),
      edit_(new QLineEdit(QStringLiteral("10001"), this)) {
  setObjectName(QStringLiteral("DLG_GETLONG"));
  label_->setObjectName(QStringLiteral("101"));
  edit_->setObjectName(QStringLiteral("102"));
  edit_->setMaxLength(5);
  prompt = prompt.substr(0, 80);
  if (!prompt.empty()) label_->setText(platform::FromWin(prompt));
  // A start of 123456 shows as "12345", and -12345 shows as "-1234".
  edit_->setText(QString::number(start).left(5));
  label_->setBuddy(edit_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);
  layout->addWidget(edit_);
  // No buttons: Enter in the edit confirms; Escape rejects as in every dialog.
  connect(edit_, &QLineEdit::returnPressed, this, &QDialog::accept);
}

std::int32_t TGetLongDlg::Value() const {
  return ParseLong(platform::ToWin(edit_->text()).bytes());
}

std::int32_t GetLong(QWidget* owner, std::int32_t start, Win1252View prompt) {
  TGetLongDlg dlg(owner, start, prompt);
  if (platform::host().ShowModal(dlg) == QDialog::Accepted) return dlg.Value();
  return start;
}

}  // namespace shell
