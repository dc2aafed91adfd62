/*
 * Drives GetLong and its dialog through the recording host's modal script. A confirmed entry is
 * read by the dialog's number rule, a cancelled one returns the start value unchanged, and the
 * prompt and edit field keep fixed limits.
 */
#include "shell/number_dialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "support/recording_host.h"

namespace shell {
namespace {

// Return confirms the entry. The trailing letter in 12a is dropped, an empty entry reads as 0, and
// 0x1F is read as hexadecimal 31. The script also checks that the edit first shows the start value
// 77.
TEST(GetLongTest, ConfirmedEntriesFollowTheReadingRule) {
  struct Case {
    const char* typed;
    std::int32_t value;
  } cases[] = {{"12a", 12}, {"-3", -3}, {"", 0}, {"0x1F", 31}};
  for (const Case& c : cases) {
    test_support::RecordingHost host;
    host.modal_script = [&](QDialog& d) {
      auto& dlg = dynamic_cast<TGetLongDlg&>(d);
      EXPECT_EQ(dlg.edit()->text(), QStringLiteral("77"));
      dlg.edit()->setText(QString::fromLatin1(c.typed));
      QTest::keyClick(dlg.edit(), Qt::Key_Return);
      return dlg.result();
    };
    EXPECT_EQ(GetLong(nullptr, 77, ""_w1252), c.value) << c.typed;
  }
}

// Escape cancels, so the typed 5 is discarded and the start value 123 comes back.
TEST(GetLongTest, CancelledKeepsTheStartValue) {
  test_support::RecordingHost host;
  host.modal_script = [](QDialog& d) {
    auto& dlg = dynamic_cast<TGetLongDlg&>(d);
    dlg.edit()->setText(QStringLiteral("5"));
    QTest::keyClick(&dlg, Qt::Key_Escape);
    return dlg.result();
  };
  EXPECT_EQ(GetLong(nullptr, 123, "Antal"_w1252), 123);
}

// An empty prompt gets a default text. A prompt of 100 letters plus one more byte is cut to 80
// characters. A Windows-1252 byte appears as its Unicode letter. The edit accepts at most five
// characters.
TEST(GetLongTest, PromptDefaultAndLimits) {
  TGetLongDlg plain(nullptr, 5, ""_w1252);
  EXPECT_EQ(plain.label()->text(), QStringLiteral("Ange ett tal:"));
  EXPECT_EQ(plain.edit()->maxLength(), 5);
  TGetLongDlg longPrompt(nullptr, 5, Win1252String(std::string(100, 'p') + "\xE5"));
  EXPECT_EQ(longPrompt.label()->text(), QString(80, QLatin1Char('p')));
  TGetLongDlg swedish(nullptr, 5, "Startposition p\xE5 arket:"_w1252);
  EXPECT_EQ(swedish.label()->text(), QStringLiteral("Startposition p\u00E5 arket:"));
  // A start value wider than the edit shows its first five characters.
  TGetLongDlg wide(nullptr, -1234567, ""_w1252);
  EXPECT_EQ(wide.edit()->text(), QStringLiteral("-1234"));
}

}  // namespace
}  // namespace shell
