#include "registers/counter_window.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <new>

#include "base/messages.h"
#include "base/text.h"
#include "platform/host.h"
#include "platform/qt_text.h"
#include "shell/scale.h"

namespace registers {

bool CounterAbort = false;
int CounterLevel = 0;
std::array<TCountForm*, kCounterDepth> CounterStack{};
int CounterRefreshMs = 50;
std::chrono::steady_clock::time_point (*CounterClock)() = &std::chrono::steady_clock::now;

namespace {

using Clock = std::chrono::steady_clock;
// When the counter last repainted and processed events.
Clock::time_point last_refresh{};

bool Due() {
  return CounterClock() - last_refresh >= std::chrono::milliseconds(CounterRefreshMs);
}

TCountForm* Innermost() {
  if (CounterLevel < 1 || CounterLevel > kCounterDepth) return nullptr;
  return CounterStack[static_cast<std::size_t>(CounterLevel - 1)];
}

}  // namespace

void OpenCounter(QWidget* owner, bool cancellable, int lines, std::string_view caption) {
  // What the window being covered holds is shown before the new one takes over.
  if (TCountForm* outer = Innermost()) outer->Refresh();
  ++CounterLevel;
  int hg = lines - 2;
  if (hg > kCounterFields) hg = kCounterFields;
  if (CounterLevel > kCounterDepth) return;
  CounterStack[static_cast<std::size_t>(CounterLevel - 1)] = nullptr;
  if (owner == nullptr) return;
  TCountForm* form = nullptr;
  try {
    form = new TCountForm();
    form->Init(owner, cancellable, hg, CounterLevel, caption);
  } catch (const std::bad_alloc&) {
    delete form;
    shell::MyMsg = "Kan ej skapa dialog";
    shell::MsgNr(shell::kStatus + shell::kOwnText);
    return;
  }
  CounterStack[static_cast<std::size_t>(CounterLevel - 1)] = form;
  form->Refresh();
  last_refresh = CounterClock();
}

void OpenCounterSimple(QWidget* owner, int lines, std::string_view caption) {
  OpenCounter(owner, false, lines, caption);
}

void SetCounterLine(int line, std::string_view text) {
  if (CounterAbort) return;
  if (CounterLevel > kCounterDepth) return;
  TCountForm* form = Innermost();
  if (form != nullptr) {
    // Field ((line - 2) mod 8) + 1, the remainder with the dividend's sign.
    int f = ((line - 2) % kCounterFields) + 1;
    if (f < 1 || f > kCounterFields) f = 1;
    if (shell::HasDosSwedishLetter(Win1252View(text))) {
      form->SetField(f, shell::DosToWin1252(Win1252View(text)).bytes());
    } else {
      form->SetField(f, text);
    }
  }
  if (Due()) {
    if (form != nullptr) form->Refresh();
    platform::host().ProcessEvents();
    last_refresh = CounterClock();
  }
}

void CloseCounter() {
  if (CounterLevel <= kCounterDepth && CounterLevel >= 1) {
    TCountForm*& form = CounterStack[static_cast<std::size_t>(CounterLevel - 1)];
    delete form;
    form = nullptr;
  }
  --CounterLevel;
}

bool CounterAborted() {
  return CounterAbort;
}

bool CounterRefreshDue() {
  if (CounterAbort || CounterLevel < 1 || CounterLevel > kCounterDepth) return false;
  return Due();
}

// --- TCountForm ---

TCountForm::TCountForm()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowStaysOnTopHint) {
  setWindowTitle(QStringLiteral("counterform"));
  setFixedSize(kDesignWidth, kDesignHeight);
  backgroundImage = new QLabel(this);
  backgroundImage->setGeometry(0, 0, kDesignWidth, kDesignHeight);
  backgroundImage->setScaledContents(true);
  backgroundImage->setAutoFillBackground(true);
  for (int f = 0; f < kCounterFields; ++f) {
    auto* field = new QLabel(QString::number(f + 1), this);
    field->setObjectName(QStringLiteral("countW%1").arg(f + 1));
    field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    field->setGeometry(8, 8 + f * kFieldSpacing, kFieldWidth, kFieldSpacing - 6);
    field->setTextFormat(Qt::PlainText);
    countW[static_cast<std::size_t>(f)] = field;
  }
  cancelbtn = new QPushButton(QStringLiteral("avbryt"), this);
  cancelbtn->setObjectName(QStringLiteral("cancelbtn"));
  cancelbtn->hide();
  cancelbtn->setEnabled(false);
  connect(cancelbtn, &QPushButton::clicked, this, [this] { cancelbtnClick(); });
}

TCountForm::~TCountForm() {
  FormDestroy();
  // A child window goes with its owner: should the owner be destroyed while
  // the counter is open, the stack must not keep the freed window.
  for (TCountForm*& entry : CounterStack) {
    if (entry == this) entry = nullptr;
  }
}

void TCountForm::Init(QWidget* owner, bool cancellable, int lines, int level,
                      std::string_view caption) {
  canc = cancellable;
  hg = lines;
  count = level;
  name = std::string(caption.substr(0, 255));
  pOwner = owner;
  if (owner != nullptr) setParent(owner, windowFlags());
  FormCreate();
}

void TCountForm::FormCreate() {
  abbad = false;
  CounterAbort = false;
  // Exactly hg fields show: the window is (8 - hg) field spacings lower, and
  // the fields beyond hg are hidden (they would show through the foot).
  const int d = countW[1]->y() - countW[0]->y();
  for (int f = 0; f < kCounterFields; ++f) countW[static_cast<std::size_t>(f)]->setVisible(f < hg);
  const int height = kDesignHeight - (kCounterFields - hg) * d;
  setFixedSize(kDesignWidth, height < d ? d : height);
  backgroundImage->setGeometry(0, 0, width(), this->height());
  cancelbtn->setGeometry(width() - 88, this->height() - 38, 80, 30);
  if (count == 1) {
    tmpcursor = platform::host().Cursor();
    if (pOwner != nullptr) pOwner->setEnabled(false);
  }
  // The window is a child window of its owner: the toolkit then lets it take
  // input while the owner runs modally (a parentless window would be blocked
  // by that modality, and "avbryt" could never be pressed). Disabling the
  // owner disables its child windows too, so this one is enabled again.
  setEnabled(true);
  if (!canc) {
    platform::host().SetCursor(platform::kCursorWait);
  } else {
    cancelbtn->show();
    cancelbtn->setEnabled(true);
    cancelbtn->setDefault(true);
    cancelbtn->setFocus();
  }
  setWindowTitle(platform::FromWin(Win1252View(name)));
  shell::ScaleForm(*this);
  // Centred on the main window: the top of the owner chain (the owner itself
  // is usually a dialog in front of it).
  const QWidget* main = pOwner;
  while (main != nullptr && main->parentWidget() != nullptr) main = main->parentWidget();
  if (main != nullptr) {
    const QPoint centre = main->geometry().center();
    move(centre.x() - width() / 2, centre.y() - this->height() / 2);
  }
  show();
}

void TCountForm::FormDestroy() {
  if (count == 1) {
    if (pOwner != nullptr) pOwner->setEnabled(true);
    platform::host().SetCursor(tmpcursor);
  }
}

void TCountForm::cancelbtnClick() {
  abbad = true;
  CounterAbort = true;
}

bool TCountForm::AbortedCounter() const {
  return abbad || CounterAbort;
}

void TCountForm::reject() {
  if (canc && cancelbtn->isEnabled()) cancelbtnClick();
}

void TCountForm::SetField(int f, std::string_view text) {
  if (f < 1 || f > kCounterFields) return;
  const auto i = static_cast<std::size_t>(f - 1);
  if (texts_[i] != text) {
    texts_[i].assign(text.substr(0, 255));
    changed_[i] = true;
  }
}

void TCountForm::Refresh() {
  for (std::size_t i = 0; i < texts_.size(); ++i) {
    if (!changed_[i]) continue;
    countW[i]->setText(platform::FromWin(Win1252View(texts_[i])));
    changed_[i] = false;
  }
  repaint();
}

QString TCountForm::FieldText(int f) const {
  if (f < 1 || f > kCounterFields) return {};
  return countW[static_cast<std::size_t>(f - 1)]->text();
}

// --- CounterSearchUi ---

void CounterSearchUi::OpenCounter() {
  registers::OpenCounter(owner_, true, 10, "");
}
void CounterSearchUi::CloseCounter() {
  registers::CloseCounter();
}
void CounterSearchUi::ShowStatus(std::string_view msg) {
  if (showStatus_) showStatus_(msg);
}
void CounterSearchUi::SetCounterLine(int line, std::string_view text) {
  registers::SetCounterLine(line, text);
}
bool CounterSearchUi::CounterAborted() {
  return registers::CounterAborted();
}
bool CounterSearchUi::RefreshDue() {
  return CounterRefreshDue();
}

}  // namespace registers
