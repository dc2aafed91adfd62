// The progress counter window: field count and height, the line-to-field
// numbering, the DOS-letter conversion, nesting beyond four, the abort flag's
// life, owner and cursor, and the throttled refresh that still shows the
// last line written.
#include "registers/counter_window.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <cstdlib>

#include "support/global_state.h"
#include "support/recording_host.h"

namespace {

using registers::CounterAbort;
using registers::CounterLevel;
using registers::CounterStack;
using registers::TCountForm;

// The counter's clock in these tests: it moves only when a test moves it. It
// starts years ahead of the real steady clock, which counts from the boot, so
// that a refresh another test made on the real clock always lies behind it.
std::chrono::steady_clock::time_point g_now{std::chrono::hours(24 * 365 * 10)};
std::chrono::steady_clock::time_point TestClock() {
  return g_now;
}
void Advance(int ms) {
  g_now += std::chrono::milliseconds(ms);
}
void WaitForRefresh() {
  Advance(50);
}

class CounterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(registers::CounterRefreshMs, 50);
    // A counter without a window keeps the abort flag as the last one left
    // it: a search cancelled in an earlier test must not stop these.
    registers::CounterAbort = false;
    previousClock_ = registers::CounterClock;
    registers::CounterClock = &TestClock;
  }
  void TearDown() override {
    while (CounterLevel > 0) registers::CloseCounter();
    CounterAbort = false;
    registers::CounterClock = previousClock_;
  }
  std::chrono::steady_clock::time_point (*previousClock_)() = nullptr;
  test_support::GlobalState state_;
  test_support::RecordingHost host_;
  QWidget owner_;
};

TEST_F(CounterTest, LinesGiveTheNumberOfFieldsAndTheHeight) {
  struct Case {
    int lines, fields, height;  // 8 + 32 per field + 44 for the button row
  };
  for (const Case c : {Case{10, 8, 308}, Case{5, 3, 148}, Case{12, 8, 308}}) {
    registers::OpenCounter(&owner_, false, c.lines, "titel");
    TCountForm* f = CounterStack[0];
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->hg, c.fields);
    EXPECT_EQ(f->height(), c.height);
    EXPECT_EQ(f->windowTitle(), "titel");
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    registers::CloseCounter();
  }
}

TEST_F(CounterTest, ShowsOnlyItsFieldsCentredOnTheMainWindow) {
  // The main window with a dialog in front of it that owns the counter.
  QWidget main;
  main.setGeometry(100, 80, 900, 700);
  QDialog owner(&main);
  owner.setGeometry(520, 420, 300, 200);
  for (const int lines : {10, 5, 3}) {
    SCOPED_TRACE(lines);
    registers::OpenCounter(&owner, true, lines, "");
    TCountForm* f = CounterStack[0];
    ASSERT_NE(f, nullptr);
    // A child window of its owner, enabled although the owner is not.
    EXPECT_TRUE(f->isWindow());
    EXPECT_EQ(f->parentWidget(), &owner);
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_TRUE(f->isEnabled());
    EXPECT_TRUE(f->cancelbtn->isEnabled());
    for (int i = 1; i <= 8; ++i) {
      EXPECT_EQ(f->countW[static_cast<std::size_t>(i - 1)]->isVisibleTo(f), i <= f->hg) << i;
    }
    const QPoint off = f->geometry().center() - main.geometry().center();
    EXPECT_LE(std::abs(off.x()), 2);  // rounding of odd sizes and the frame
    EXPECT_LE(std::abs(off.y()), 2);
    registers::CloseCounter();
    EXPECT_TRUE(owner.isEnabled());
  }
}

TEST_F(CounterTest, OwnerDestroyedFirstTakesItsCounterAlong) {
  auto* owner = new QDialog;
  registers::OpenCounter(owner, true, 10, "");
  ASSERT_NE(CounterStack[0], nullptr);
  delete owner;  // the child window goes with it
  EXPECT_EQ(CounterStack[0], nullptr);
  registers::CloseCounter();  // only lowers the depth
  EXPECT_EQ(CounterLevel, 0);
}

TEST_F(CounterTest, LineNumbersGoToFields) {
  registers::OpenCounter(&owner_, true, 10, "");
  const struct {
    int line, field;
  } cases[] = {{2, 1}, {3, 2}, {9, 8}, {10, 1}, {17, 8}, {1, 1}, {0, 1}, {-5, 1}, {-100, 1}};
  for (const auto& c : cases) {
    const std::string text = "rad " + std::to_string(c.line);
    WaitForRefresh();
    registers::SetCounterLine(c.line, text);
    EXPECT_EQ(CounterStack[0]->FieldText(c.field), QString::fromStdString(text)) << c.line;
  }
}

TEST_F(CounterTest, DosLettersAreShownAsWindowsLetters) {
  registers::OpenCounter(&owner_, true, 10, "");
  WaitForRefresh();
  registers::SetCounterLine(2, "h\x94jd \x86\x84\x8F\x8E\x99");  // DOS: ö å ä Å Ä Ö
  EXPECT_EQ(CounterStack[0]->FieldText(1), QString::fromUtf8("höjd åäÅÄÖ"));
  WaitForRefresh();
  registers::SetCounterLine(3, "h\xF6jd");  // already Windows
  EXPECT_EQ(CounterStack[0]->FieldText(2), QString::fromUtf8("höjd"));
}

TEST_F(CounterTest, NestingBeyondFourDepthsMakesNoWindow) {
  for (int d = 1; d <= 5; ++d) registers::OpenCounter(&owner_, false, 10, "");
  EXPECT_EQ(CounterLevel, 5);
  for (int d = 0; d < 4; ++d) {
    ASSERT_NE(CounterStack[static_cast<std::size_t>(d)], nullptr);
    EXPECT_EQ(CounterStack[static_cast<std::size_t>(d)]->count, d + 1);
  }
  WaitForRefresh();
  registers::SetCounterLine(2, "djup fem");  // dropped: no window at depth 5
  EXPECT_EQ(CounterStack[3]->FieldText(1), "1");
  registers::CloseCounter();
  EXPECT_EQ(CounterLevel, 4);
  ASSERT_NE(CounterStack[3], nullptr);
  WaitForRefresh();
  registers::SetCounterLine(2, "djup fyra");
  EXPECT_EQ(CounterStack[3]->FieldText(1), "djup fyra");
  EXPECT_FALSE(owner_.isEnabled());
  while (CounterLevel > 0) registers::CloseCounter();
  EXPECT_TRUE(owner_.isEnabled());
  for (auto* f : CounterStack) EXPECT_EQ(f, nullptr);
}

TEST_F(CounterTest, OwnerAndCursorAreHeldByTheOutermostWindow) {
  host_.cursor = platform::kCursorArrow;
  registers::OpenCounterSimple(&owner_, 10, "");
  EXPECT_FALSE(owner_.isEnabled());
  EXPECT_EQ(host_.cursor, platform::kCursorWait);
  EXPECT_FALSE(CounterStack[0]->cancelbtn->isVisibleTo(CounterStack[0]));
  registers::OpenCounter(&owner_, true, 10, "");
  EXPECT_TRUE(CounterStack[1]->cancelbtn->isVisibleTo(CounterStack[1]));
  EXPECT_TRUE(CounterStack[1]->cancelbtn->isEnabled());
  registers::CloseCounter();
  EXPECT_FALSE(owner_.isEnabled());  // the inner window leaves the owner alone
  registers::CloseCounter();
  EXPECT_TRUE(owner_.isEnabled());
  EXPECT_EQ(host_.cursor, platform::kCursorArrow);
}

TEST_F(CounterTest, WithoutOwnerNoWindowButTheDepthCounts) {
  registers::OpenCounter(nullptr, true, 10, "");
  EXPECT_EQ(CounterLevel, 1);
  EXPECT_EQ(CounterStack[0], nullptr);
  WaitForRefresh();
  registers::SetCounterLine(2, "ingen");
  EXPECT_EQ(host_.CountLog("events"), 1);  // the interface is still kept alive
  registers::CloseCounter();
  EXPECT_EQ(CounterLevel, 0);
}

TEST_F(CounterTest, AbortFlagLivesUntilTheNextCounterOpens) {
  registers::OpenCounter(&owner_, true, 10, "");
  TCountForm* f = CounterStack[0];
  WaitForRefresh();
  registers::SetCounterLine(2, "f\xF6re");
  QTest::mouseClick(f->cancelbtn, Qt::LeftButton);
  EXPECT_TRUE(f->abbad);
  EXPECT_TRUE(registers::CounterAborted());
  EXPECT_TRUE(f->AbortedCounter());
  EXPECT_FALSE(registers::CounterRefreshDue());
  const int events = host_.CountLog("events");
  WaitForRefresh();
  registers::SetCounterLine(2, "efter");
  EXPECT_EQ(f->FieldText(1), QString::fromUtf8("före"));
  EXPECT_EQ(host_.CountLog("events"), events);  // nothing processed either
  registers::CloseCounter();
  EXPECT_TRUE(registers::CounterAborted());  // still set after the window closed
  registers::OpenCounterSimple(&owner_, 10, "");
  EXPECT_FALSE(registers::CounterAborted());
}

TEST_F(CounterTest, EscapeCancelsOnlyACancellableCounter) {
  registers::OpenCounterSimple(&owner_, 10, "");
  QTest::keyClick(CounterStack[0], Qt::Key_Escape);
  EXPECT_FALSE(registers::CounterAborted());
  EXPECT_TRUE(CounterStack[0]->isVisible());
  registers::CloseCounter();
  registers::OpenCounter(&owner_, true, 10, "");
  QTest::keyClick(CounterStack[0], Qt::Key_Escape);
  EXPECT_TRUE(registers::CounterAborted());
  EXPECT_TRUE(CounterStack[0]->isVisible());  // the window stays until it is closed
}

TEST_F(CounterTest, ThrottledRefreshShowsTheLastLineWritten) {
  registers::OpenCounter(&owner_, true, 10, "");
  TCountForm* f = CounterStack[0];
  WaitForRefresh();
  const int eventsBefore = host_.CountLog("events");
  // 999 lines one millisecond apart: the first line, and then one line in 50,
  // refreshes (lines 1, 51, ..., 951).
  for (int line = 1; line <= 999; ++line) {
    registers::SetCounterLine(4, "rad " + std::to_string(line));
    Advance(1);
  }
  EXPECT_EQ(host_.CountLog("events") - eventsBefore, 20);
  EXPECT_EQ(f->FieldText(3), "rad 951");
  EXPECT_FALSE(registers::CounterRefreshDue());  // 49 ms since line 951
  Advance(1);
  EXPECT_TRUE(registers::CounterRefreshDue());
  // The next refresh shows the last text written, not one in between.
  registers::SetCounterLine(2, "sista");
  EXPECT_EQ(f->FieldText(3), "rad 999");
  EXPECT_EQ(f->FieldText(1), "sista");
}

}  // namespace
