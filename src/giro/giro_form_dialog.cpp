#include "giro/giro_form_dialog.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QValidator>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <memory>
#include <utility>

#include "base/codepage.h"
#include "base/messages.h"
#include "base/text.h"
#include "config/konfig.h"
#include "giro/giro_print.h"
#include "labels/label_dialog.h"
#include "platform/printing/qt_printer.h"
#include "platform/qt_text.h"
#include "shell/frame.h"
#include "shell/scale.h"

namespace giro {

namespace {

// What the memos take, counted as stored (a line break is CR LF).
constexpr std::size_t kMessageMax = kGtxtSize - 1;
constexpr std::size_t kAddressMax = kGadrtxtSize - 1;
constexpr int kFieldMax = 30;
constexpr int kLitteraMax = 2;

// Screen pixels per tenth of a millimetre of the form picture at FormScale 100.
constexpr double kScale = 0.42;
// The pre-printed form in tenths of a millimetre from the top left of its
// cell: the width of an A4 sheet and a third of its height, with the strip
// read by machine below kReadLine.
constexpr double kFormWidth = 2100;
constexpr double kFormHeight = 1016;
constexpr double kReadLine = 880;
// Font sizes of the printed captions and of the form's title, and the
// smallest size in pixels still drawn.
constexpr double kCaptionSize = 26;
constexpr double kTitleSize = 40;
constexpr int kSmallestText = 6;
// Cells of the comb fields that are not amounts.
constexpr int kGiroCells = 9;
constexpr int kReferenceCells = 12;

QString Tr(const char* utf8) {
  return QString::fromUtf8(utf8);
}

void Hint(QWidget* w, const char* text) {
  w->setToolTip(Tr(text));
  w->setStatusTip(Tr(text));
}

QString Shown(std::string_view text) {
  QString t = platform::FromWin(Win1252View(text));
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return t;
}

// Whether a character can be stored (the records hold Windows-1252).
bool Storable(char32_t c) {
  return platform::UnicodeToWin1252(c, '\0') != '\0' || c == 0;
}

// Refuses in a line edit what the record cannot hold.
class StorableValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    for (char32_t c : input.toUcs4())
      if (!Storable(c)) return Invalid;
    return Acceptable;
  }
};

// Keeps a memo to what its field stores: of what is typed or pasted, the
// characters Windows-1252 lacks are left out, and so is what goes past
// `max` characters as stored (a line break counts two); the rest of the
// text and the cursor stay where they were.
void KeepStorable(QPlainTextEdit* memo, std::size_t max) {
  auto change = std::make_shared<std::pair<int, int>>(0, 0);  // position, characters added
  QObject::connect(memo->document(), &QTextDocument::contentsChange, memo,
                   [change](int position, int, int added) {
                     *change = {position, added};
                   });
  QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [memo, max, change] {
    const auto [position, added] = *change;
    *change = {0, 0};
    QString text = memo->toPlainText();
    const int from = std::clamp(position, 0, static_cast<int>(text.size()));
    int end = std::clamp(position + added, from, static_cast<int>(text.size()));
    QTextCursor cursor(memo->document());
    auto remove = [&](int at, int n) {
      cursor.setPosition(at);
      cursor.setPosition(at + n, QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
      text.remove(at, n);
      end -= n;
    };
    for (int i = end; i-- > from;) {
      const bool pair = i > from && text[i].isLowSurrogate() && text[i - 1].isHighSurrogate();
      const char32_t c = pair ? QChar::surrogateToUcs4(text[i - 1], text[i]) : text[i].unicode();
      if (pair) --i;
      if (!Storable(c)) remove(i, pair ? 2 : 1);
    }
    std::size_t stored = labels::MemoStored(text).size();
    int cut = end;
    while (stored > max && cut > from) {
      --cut;
      stored -= text[cut] == QLatin1Char('\n') ? 2 : 1;
    }
    if (cut < end) remove(cut, end - cut);
    // A text already too long before this change (a damaged record) is cut
    // at its end.
    if (stored > max) {
      const QSignalBlocker block(memo);
      memo->setPlainText(Shown(labels::CutStored(labels::MemoStored(text), max)));
      memo->moveCursor(QTextCursor::End);
    }
  });
}

// A font of the label setting as the picture shows it: as large against the
// boxes as it prints (a point is 254 / 72 tenths of a millimetre).
QFont FontOf(const config::TFontRec& r, double scale) {
  platform::FontSpec font;
  config::ApplyFontRec(r, font);
  QFont f = platform::QtPrinter::ToQFont(font);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(f.pointSizeF() * 254.0 / 72.0 * scale))));
  return f;
}

QFont CaptionFont(double size, bool bold) {
  QFont f(QStringLiteral("Arial"));
  f.setStyleHint(QFont::SansSerif);
  f.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  f.setBold(bold);
  return f;
}

// How a kind's form looks: its paper, its print and its title.
struct FormStyle {
  QColor paper;
  QColor ink;
  const char* title;
  bool titleRight;  // at the top right (the message box takes the top left)
};

FormStyle StyleOf(Tgirotyp kind) {
  switch (kind) {
    case plusgiro:
      return {QColor(0xFF, 0xF1, 0xC1), QColor(0xB8, 0x56, 0x12), "PLUSGIRO   INBETALNING/GIRERING",
              false};
    case postgiro:
      return {QColor(0xFC, 0xEB, 0xC8), QColor(0x9A, 0x4A, 0x1C), "POSTGIRO   INBETALNINGSKORT",
              false};
    default:
      return {QColor(0xFD, 0xEC, 0xE8), QColor(0xA3, 0x2E, 0x2A), "BANKGIRO   INBETALNING/GIRERING",
              true};
  }
}

// The captions the pre-printed form has for its boxes; `below` stands under
// its box where the box above leaves no room. The amount combs are captioned
// "Kronor" and "öre" over their two parts.
struct CaptionText {
  GiroFieldValue value;
  const char* text;
  bool below = false;
};

std::vector<CaptionText> CaptionsOf(Tgirotyp kind) {
  using V = GiroFieldValue;
  switch (kind) {
    case plusgiro:
      return {{V::kGtxt, "Meddelande till betalningsmottagaren"},
              {V::kGadrtxt, "Inbetalarens namn och adress"},
              {V::kTillG, "Till plusgirokonto"},
              {V::kMottagare, "Betalningsmottagare"},
              {V::kEgetKonto, "Från eget konto (girering)"}};
    case postgiro:
      return {{V::kReferens, "Referens"},
              {V::kGtxt, "Meddelande till betalningsmottagaren"},
              {V::kGadrtxt, "Inbetalarens namn och adress", true},
              {V::kTillG, "Till postgironummer"},
              {V::kMottagare, "Betalningsmottagare"},
              {V::kEgetKonto, "Från eget konto (girering)"}};
    case bankgiro:
      return {{V::kGtxt, "Meddelande till betalningsmottagaren"},
              {V::kGadrtxt, "Inbetalarens namn och adress"},
              {V::kTillG, "Till bankgironummer"},
              {V::kMottagare, "Betalningsmottagare"},
              {V::kEgetKonto, "Från bankgiro/konto"},
              {V::kAmount, "Belopp i hela kronor"}};
    default:
      return {};
  }
}

// A field of the form as the picture shows it, in pixels of the picture.
struct FieldPlace {
  GiroField field;
  QRectF box;                      // the field's box
  std::vector<QRectF> cells;       // a comb's cells, right to left
  std::vector<QString> fixed;      // per cell: what the program always prints there (".00")
  std::vector<QRectF> typedCells;  // the cells the control's text takes, right to left
  QRectF control;                  // where the field's control lies
  double pitch = 0;                // a comb's pitch in pixels
};

struct FormLayout {
  QSizeF size;
  std::vector<FieldPlace> fields;
  std::vector<FormCaption> captions;  // the title first
};

QRectF Px(const labels::CellRect& r, double scale) {
  return QRectF(QPointF(r.left * scale, -r.top * scale),
                QPointF(r.right * scale, -r.bottom * scale));
}

// Lays out the form of `kind` at `scale`; `lineHeight` answers the height in
// pixels of the text of a field's control (0 without controls), which may
// make a control taller than its box, centred on it. Captions stand 1 pixel
// off their control.
FormLayout LayOut(Tgirotyp kind, double scale,
                  const std::function<double(GiroFieldValue)>& lineHeight) {
  FormLayout out;
  out.size = QSizeF(kFormWidth * scale, kFormHeight * scale);
  const labels::CellRect form{0, 0, 0, 0};
  for (const GiroField& f : GiroFormFields(kind)) {
    FieldPlace place{f, Px(BoxIn(form, f.box), scale), {}, {}, {}, {}, f.pitch * scale};
    QRectF typed = place.box;
    if (f.kind != GiroFieldKind::kTextBox) {
      // The comb's cells: as many as its longest text takes; the amount's
      // point and öre, which the program adds, lie outside its control.
      std::string sample;
      if (f.value == GiroFieldValue::kAmount)
        sample = AmountText(std::to_string(GiroAmountMax(kind)));
      else
        sample.assign(f.value == GiroFieldValue::kReferens ? kReferenceCells : kGiroCells, '0');
      const std::size_t point = sample.find('.');
      for (const CombBox& c : CombBoxes(sample, BoxIn(form, f.box), f.pitch, f.kind)) {
        QRectF cell = Px(c.box, scale);
        // Boxes wider than the pitch are printed as pitch-wide cells round
        // the same centres.
        if (cell.width() > place.pitch) {
          const QPointF centre = cell.center();
          cell.setWidth(place.pitch);
          cell.moveCenter(centre);
        }
        place.cells.push_back(cell);
        const bool added = point != std::string::npos && c.index >= point;
        place.fixed.push_back(added ? QString(QLatin1Char(sample[c.index])) : QString());
        if (!added) place.typedCells.push_back(cell);
      }
      typed = place.typedCells.front();
      for (const QRectF& c : place.typedCells) typed = typed.united(c);
    }
    const double h = std::max(typed.height(), lineHeight(f.value));
    place.control = QRectF(typed.left(), typed.center().y() - h / 2, typed.width(), h);
    out.fields.push_back(place);
  }

  const FormStyle style = StyleOf(kind);
  const QFont title = CaptionFont(kTitleSize * scale, true);
  const QFontMetricsF tm(title);
  const double tw = tm.horizontalAdvance(Tr(style.title)) + 2;
  const double tx = style.titleRight ? 2040 * scale - tw : 150 * scale;
  out.captions.push_back({Tr(style.title), QRectF(tx, 5 * scale, tw, tm.height())});

  const QFontMetricsF cm(CaptionFont(kCaptionSize * scale, false));
  auto caption = [&](const QString& text, double left, const QRectF& control, bool below) {
    const double y = below ? control.bottom() + 1 : control.top() - 1 - cm.height();
    out.captions.push_back({text, QRectF(left, y, cm.horizontalAdvance(text) + 2, cm.height())});
  };
  const std::vector<CaptionText> texts = CaptionsOf(kind);
  for (const FieldPlace& p : out.fields) {
    if (p.field.kind == GiroFieldKind::kPlusAmount || p.field.kind == GiroFieldKind::kPostAmount) {
      // "Kronor" over the kronor cells, "öre" over the two öre cells.
      double kronor = p.control.left();
      double ore = p.cells[1].left();
      caption(QStringLiteral("Kronor"), kronor, p.control, false);
      caption(Tr("öre"), ore, p.control, false);
      continue;
    }
    for (const CaptionText& t : texts)
      if (t.value == p.field.value)
        caption(Tr(t.text), p.cells.empty() ? p.box.left() : p.control.left(), p.control, t.below);
  }
  return out;
}

void PaintLayout(QPainter& p, Tgirotyp kind, double scale, const FormLayout& layout,
                 const std::function<bool(const FieldPlace&)>& focused) {
  const FormStyle style = StyleOf(kind);
  p.save();
  p.setRenderHint(QPainter::Antialiasing, false);
  const QRectF sheet(QPointF(0, 0), layout.size);
  p.fillRect(sheet, style.paper);
  p.setPen(QPen(style.ink, 0));
  p.drawRect(sheet.adjusted(0, 0, -1, -1));

  const QColor blank(0xFF, 0xFE, 0xF8);
  const QColor focus(0x1E, 0x5A, 0xC8);
  for (const FieldPlace& f : layout.fields) {
    const bool has = focused(f);
    p.setPen(has ? QPen(focus, 2) : QPen(style.ink, 0));
    if (f.cells.empty()) {
      p.fillRect(f.box, blank);
      p.drawRect(f.box);
      continue;
    }
    for (const QRectF& c : f.cells) {
      p.fillRect(c, blank);
      p.drawRect(c);
    }
  }

  // The strip read by machine.
  const double read = kReadLine * scale;
  p.setPen(QPen(style.ink, 0));
  p.drawLine(QPointF(0, read), QPointF(layout.size.width(), read));

  const QFont caption = CaptionFont(kCaptionSize * scale, false);
  if (caption.pixelSize() >= kSmallestText) {
    p.setFont(caption);
    p.drawText(QRectF(150 * scale, read + 2, layout.size.width(), layout.size.height() - read),
               Qt::AlignLeft | Qt::AlignTop, Tr("VAR GOD GÖR INGA ÄNDRINGAR"));
    // What the program prints by itself: the amount's point and öre.
    for (const FieldPlace& f : layout.fields) {
      QFont fixed = CaptionFont(f.box.height() * 0.6, false);
      p.setFont(fixed);
      p.setPen(style.ink.lighter(160));
      for (std::size_t i = 0; i < f.cells.size(); ++i)
        if (!f.fixed[i].isEmpty()) p.drawText(f.cells[i], Qt::AlignCenter, f.fixed[i]);
    }
    p.setPen(style.ink);
    bool first = true;
    for (const FormCaption& c : layout.captions) {
      p.setFont(first ? CaptionFont(kTitleSize * scale, true) : caption);
      p.drawText(c.rect, Qt::AlignLeft | Qt::AlignVCenter, c.text);
      first = false;
    }
  }
  p.restore();
}

// A comb field's edit: each character drawn centred in its cell of the
// pre-printed comb as it prints, the last in the rightmost cell. A text
// longer than the comb is shown as a plain edit shows it (it prints further
// left, past the comb's cells).
class CombEdit : public QLineEdit {
 public:
  explicit CombEdit(QWidget* parent) : QLineEdit(parent) {}

  // The cells, right to left, in the coordinates of `picture`.
  void SetCells(const QWidget* picture, std::vector<QRectF> cells) {
    picture_ = picture;
    cells_ = std::move(cells);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    const QString text = displayText();
    if (!InComb()) {
      QLineEdit::paintEvent(e);
      return;
    }
    QPainter p(this);
    const int n = static_cast<int>(text.size());
    const int from = hasSelectedText() ? selectionStart() : n;
    const int to = hasSelectedText() ? from + static_cast<int>(selectedText().size()) : n;
    for (int i = 0; i < n; ++i) {
      const QRectF cell = CellOf(i, n);
      const bool selected = i >= from && i < to;
      if (selected) p.fillRect(cell, palette().brush(QPalette::Highlight));
      p.setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text));
      p.drawText(cell, Qt::AlignCenter, text.mid(i, 1));
    }
    if (hasFocus() && !hasSelectedText()) {
      const int at = cursorPosition();
      const QRectF cell = n == 0 ? CellOf(0, 1) : CellOf(std::min(at, n - 1), n);
      const double x = n == 0 ? cell.right() - 2 : (at < n ? cell.left() + 1 : cell.right() - 2);
      p.setPen(palette().color(QPalette::Text));
      p.drawLine(QPointF(x, cell.top() + 2), QPointF(x, cell.bottom() - 2));
    }
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (!InComb() || e->button() != Qt::LeftButton) {
      QLineEdit::mousePressEvent(e);
      return;
    }
    setFocus(Qt::MouseFocusReason);
    anchor_ = PositionAt(e->position().x());
    setCursorPosition(anchor_);
  }

  void mouseMoveEvent(QMouseEvent* e) override {
    if (!InComb() || !(e->buttons() & Qt::LeftButton)) {
      QLineEdit::mouseMoveEvent(e);
      return;
    }
    const int at = PositionAt(e->position().x());
    setSelection(anchor_, at - anchor_);
  }

  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (!InComb()) {
      QLineEdit::mouseDoubleClickEvent(e);
      return;
    }
    selectAll();
  }

 private:
  bool InComb() const {
    return picture_ != nullptr && !cells_.empty() &&
           static_cast<std::size_t>(displayText().size()) <= cells_.size();
  }
  // The cell of character i of n in this edit's coordinates.
  QRectF CellOf(int i, int n) const {
    const QRectF c = cells_[static_cast<std::size_t>(n - 1 - i)];
    return c.translated(QPointF(mapFrom(picture_, QPoint(0, 0))));
  }
  // The cursor position nearest to x.
  int PositionAt(double x) const {
    const int n = static_cast<int>(displayText().size());
    for (int i = 0; i < n; ++i)
      if (x < CellOf(i, n).center().x()) return i;
    return n;
  }

  const QWidget* picture_ = nullptr;
  std::vector<QRectF> cells_;
  int anchor_ = 0;
};

// The amount's spin box, whose edit can be a comb. Entering the field, by
// Tab or by a click, selects its whole text, so that an amount typed
// replaces the one shown (the "0" of a new form) instead of joining it:
// a cursor left before the "0" made 1250 typed into 12500. The spin box
// selects on Tab by itself. A click gives the focus (to the spin box, the
// edit's focus proxy) before its press reaches the edit; that press then
// selects instead of placing the cursor, and the rest of the click is
// eaten. A click into the field that already has the focus places the
// cursor as usual.
class AmountSpin : public QSpinBox {
 public:
  explicit AmountSpin(QWidget* parent) : QSpinBox(parent) { lineEdit()->installEventFilter(this); }
  void SetEdit(QLineEdit* edit) {
    setLineEdit(edit);
    edit->installEventFilter(this);
  }

 protected:
  void focusInEvent(QFocusEvent* e) override {
    QSpinBox::focusInEvent(e);
    entering_ = e->reason() == Qt::MouseFocusReason;
  }
  void focusOutEvent(QFocusEvent* e) override {
    entering_ = false;
    QSpinBox::focusOutEvent(e);
  }
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != lineEdit()) return QSpinBox::eventFilter(watched, e);
    switch (e->type()) {
      case QEvent::MouseButtonPress:
        if (!std::exchange(entering_, false) ||
            static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton)
          return false;
        selectAll();
        swallowing_ = true;
        return true;
      case QEvent::MouseMove:
        return swallowing_;
      case QEvent::MouseButtonRelease:
        return std::exchange(swallowing_, false);
      default:
        return false;
    }
  }

 private:
  bool entering_ = false;    // the focus came by a click whose press is still to come
  bool swallowing_ = false;  // the entering click's press was taken; its release is to come
};

// A control lying on its box: no frame, the paper and the box showing.
void MakePlain(QWidget* w) {
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  w->setPalette(pal);
  w->setAutoFillBackground(false);
}

}  // namespace

int GiroAmountMax(Tgirotyp kind) {
  return kind == postgiro ? 9999 : 999999;
}

void PaintGiroForm(QPainter& p, Tgirotyp kind, double scale) {
  const FormLayout layout = LayOut(kind, scale, [](GiroFieldValue) { return 0.0; });
  PaintLayout(p, kind, scale, layout, [](const FieldPlace&) { return false; });
}

QPixmap GiroFormPixmap(Tgirotyp kind, QSize size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  PaintGiroForm(p, kind, std::min(size.width() / kFormWidth, size.height() / kFormHeight));
  return pixmap;
}

namespace {

// The picture of the pre-printed form under the dialog's controls; the box
// of the field being edited is outlined in blue.
class FormPicture : public QWidget {
 public:
  FormPicture(QWidget* parent, Tgirotyp kind, double scale)
      : QWidget(parent), kind_(kind), scale_(scale) {
    setObjectName(QStringLiteral("formPicture"));
    connect(qApp, &QApplication::focusChanged, this, [this] { update(); });
  }

  // Lays the form out for the controls of each field.
  void Place(const std::function<QWidget*(GiroFieldValue)>& control) {
    layout_ = LayOut(kind_, scale_, [&](GiroFieldValue v) {
      const QWidget* w = control(v);
      return w == nullptr ? 0.0 : QFontMetricsF(w->font()).height() + 2;
    });
    controls_.clear();
    for (const FieldPlace& f : layout_.fields) {
      QWidget* w = control(f.field.value);
      controls_.push_back(w);
      if (w != nullptr) w->setGeometry(f.control.toAlignedRect());
    }
    setFixedSize(layout_.size.toSize() + QSize(1, 1));
  }

  const FormLayout& Layout() const { return layout_; }
  double Scale() const { return scale_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QWidget* focus = QApplication::focusWidget();
    PaintLayout(p, kind_, scale_, layout_, [&](const FieldPlace& f) {
      const QWidget* w = controls_[&f - layout_.fields.data()];
      return w != nullptr && focus != nullptr && (w == focus || w->isAncestorOf(focus));
    });
  }

 private:
  Tgirotyp kind_;
  double scale_;
  FormLayout layout_;
  std::vector<QWidget*> controls_;
};

}  // namespace

TGiroFormDlg::TGiroFormDlg(QWidget* owner, Tgirotyp kind, const GiroDialogTexts& t,
                           std::int32_t rec)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      girokd(kind),
      rec_(rec) {
  setObjectName(Tr(t.object_name));
  setWindowTitle(Tr(t.caption));
  if (t.hint != nullptr) Hint(this, t.hint);

  const double scale = kScale * shell::FormScale / 100.0;
  auto* picture = new FormPicture(this, kind, scale);
  formPicture = picture;
  const QFont big = FontOf(config::EtikettInst.skrivare.stor, scale);
  const QFont middle = FontOf(config::EtikettInst.skrivare.mellan, scale);

  auto memo = [&](const char* name, Qt::Alignment align) {
    auto* m = new QPlainTextEdit(formPicture);
    m->setObjectName(Tr(name));
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    m->setFrameShape(QFrame::NoFrame);
    m->setTabChangesFocus(true);
    m->setFont(middle);
    MakePlain(m);
    MakePlain(m->viewport());
    QTextOption option = m->document()->defaultTextOption();
    option.setAlignment(align);
    m->document()->setDefaultTextOption(option);
    return m;
  };
  auto edit = [&](QWidget* parent, const char* name, int max, bool isBig, bool comb = false) {
    QLineEdit* e = comb ? new CombEdit(parent) : new QLineEdit(parent);
    e->setObjectName(Tr(name));
    e->setMaxLength(max);
    e->setFont(isBig ? big : middle);
    e->setValidator(new StorableValidator(e));
    e->setFrame(false);
    e->setAlignment(Qt::AlignCenter);
    MakePlain(e);
    return e;
  };
  payeeEdit = edit(formPicture, t.payee, kFieldMax, true);
  // Which fields the form has as combs.
  auto isComb = [kind](GiroFieldValue v) {
    for (const GiroField& f : GiroFormFields(kind))
      if (f.value == v) return f.kind != GiroFieldKind::kTextBox;
    return false;
  };
  giroEdit = edit(formPicture, t.giro, kFieldMax, t.giro_big, isComb(GiroFieldValue::kTillG));
  if (t.reference != nullptr) referenceEdit = edit(formPicture, t.reference, kFieldMax, true, true);
  auto* amount = new AmountSpin(formPicture);
  if (isComb(GiroFieldValue::kAmount)) amount->SetEdit(new CombEdit(amount));
  amountSpin = amount;
  amountSpin->setObjectName(Tr(t.amount));
  amountSpin->setRange(0, GiroAmountMax(kind));
  amountSpin->setSingleStep(5);
  amountSpin->setFont(big);
  amountSpin->setFrame(false);
  amountSpin->setAlignment(Qt::AlignCenter);
  MakePlain(amountSpin);
  Hint(amountSpin, "ange eventuell summa att betala i hela kronor");
  messageMemo = memo(t.message, Qt::AlignLeft);
  addressMemo = memo(t.address, Qt::AlignHCenter);
  accountEdit = edit(formPicture, t.account, kFieldMax, false);

  picture->Place([this](GiroFieldValue v) -> QWidget* {
    switch (v) {
      case GiroFieldValue::kGtxt:
        return messageMemo;
      case GiroFieldValue::kGadrtxt:
        return addressMemo;
      case GiroFieldValue::kTillG:
        return giroEdit;
      case GiroFieldValue::kMottagare:
        return payeeEdit;
      case GiroFieldValue::kEgetKonto:
        return accountEdit;
      case GiroFieldValue::kReferens:
        return referenceEdit;
      case GiroFieldValue::kAmount:
        return amountSpin;
    }
    return nullptr;
  });
  // The combs' characters each in its cell; the amount comb has no buttons
  // (the arrow keys and the wheel step it), which would cover its cells.
  for (const FieldPlace& f : picture->Layout().fields) {
    if (f.field.kind == GiroFieldKind::kTextBox) continue;
    QWidget* w = f.field.value == GiroFieldValue::kAmount  ? static_cast<QWidget*>(amountSpin)
                 : f.field.value == GiroFieldValue::kTillG ? giroEdit
                                                           : referenceEdit;
    auto* comb = dynamic_cast<CombEdit*>(w);
    if (comb == nullptr) comb = w->findChild<CombEdit*>();
    if (comb != nullptr) comb->SetCells(formPicture, f.typedCells);
    // A text too long for the comb is shown, as it prints, from the right.
    if (w == amountSpin) {
      amountSpin->setButtonSymbols(QAbstractSpinBox::NoButtons);
      amountSpin->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else if (comb != nullptr) {
      comb->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
  }

  auto* littera = new QGroupBox(QStringLiteral("littera"), this);
  littera->setObjectName(QStringLiteral("litteraGroup"));
  litteraEdit = edit(littera, t.littera, kLitteraMax, true);
  litteraEdit->setFrame(true);
  litteraEdit->setPalette(QPalette());
  litteraEdit->setFixedWidth(QFontMetrics(big).horizontalAdvance(QStringLiteral("WW")) + 12);
  Hint(litteraEdit,
       "ange ev. littera för att skilja på flera blanketter med samma betalningsmottagare");
  (new QHBoxLayout(littera))->addWidget(litteraEdit);

  auto* copies = new QGroupBox(QStringLiteral("kopior"), this);
  copies->setObjectName(QStringLiteral("GroupBox1"));
  copiesSpin = new QSpinBox(copies);
  copiesSpin->setObjectName(QStringLiteral("SpinEdit1"));
  copiesSpin->setRange(1, 99);
  copiesSpin->setValue(1);
  (new QHBoxLayout(copies))->addWidget(copiesSpin);

  okButton = new QPushButton(QStringLiteral("ok"), this);
  okButton->setObjectName(QStringLiteral("okButton"));
  okButton->setDefault(true);
  Hint(okButton, "spara aktuell blankett i  registret och återvänd");
  cancelButton = new QPushButton(QStringLiteral("avbryt"), this);
  cancelButton->setObjectName(QStringLiteral("cancelButton"));
  printButton = new QPushButton(QStringLiteral("utskrift"), this);
  printButton->setObjectName(QStringLiteral("printButton"));
  Hint(printButton, "utskrift av akutell postgiroblankett till vald skrivare enligt antal kopior");

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(littera);
  buttons->addWidget(copies);
  buttons->addWidget(printButton, 0, Qt::AlignBottom);
  buttons->addStretch(1);
  buttons->addWidget(okButton, 0, Qt::AlignBottom);
  buttons->addWidget(cancelButton, 0, Qt::AlignBottom);

  statusBar = new QStatusBar(this);
  statusBar->setObjectName(QStringLiteral("StatusBar1"));
  statusBar->setSizeGripEnabled(false);

  auto* top = new QVBoxLayout(this);
  top->addWidget(formPicture);
  top->addLayout(buttons);
  top->addWidget(statusBar);

  // Tab goes through the form as the clerk fills it in: whom to pay and
  // where, how much, what to tell, who pays; then the buttons.
  QWidget* order[] = {payeeEdit,  litteraEdit, giroEdit,    referenceEdit,
                      amountSpin, messageMemo, addressMemo, accountEdit,
                      copiesSpin, printButton, okButton,    cancelButton};
  QWidget* previous = nullptr;
  for (QWidget* w : order) {
    if (w == nullptr) continue;
    if (previous != nullptr) QWidget::setTabOrder(previous, w);
    previous = w;
  }
  payeeEdit->setFocus();

  connect(okButton, &QPushButton::clicked, this, [this] { okButtonClick(); });
  connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClick(); });
  connect(printButton, &QPushButton::clicked, this, [this] { printButtonClick(); });
  KeepStorable(messageMemo, kMessageMax);
  KeepStorable(addressMemo, kAddressMax);

  tmpGiro = GiroBuf;
  LoadFields();
  // The picture is already at FormScale; the buttons' and status line's
  // font follows it, and the layout sizes the dialog.
  shell::ScaleFont(*this);
  shell::FixSize(*this);
}

double TGiroFormDlg::PictureScale() const {
  return static_cast<const FormPicture*>(formPicture)->Scale();
}

const std::vector<FormCaption>& TGiroFormDlg::Captions() const {
  return static_cast<const FormPicture*>(formPicture)->Layout().captions;
}

void TGiroFormDlg::LoadFields() {
  messageMemo->setPlainText(Shown(FieldText(GiroBuf.gtxt, sizeof GiroBuf.gtxt)));
  addressMemo->setPlainText(Shown(FieldText(GiroBuf.gadrtxt, sizeof GiroBuf.gadrtxt)));
  giroEdit->setText(platform::FromWin(GiroBuf.TillG));
  payeeEdit->setText(platform::FromWin(GiroBuf.Mottagare));
  litteraEdit->setText(platform::FromWin(GiroBuf.Lnr));
  accountEdit->setText(platform::FromWin(GiroBuf.EgetKonto));
  if (referenceEdit != nullptr) referenceEdit->setText(platform::FromWin(GiroBuf.Referens));
  // The amount as a whole number; anything else (or nothing) is 0.
  const std::string_view a = GiroBuf.AttBetala.view();
  int amount = 0;
  const auto [end, ec] = std::from_chars(a.data(), a.data() + a.size(), amount);
  if (ec != std::errc() || end != a.data() + a.size()) amount = 0;
  // An amount above the form's limit (a plus giro form of the shared file
  // opened as a post giro form) is shown as stored, never lowered to the
  // limit behind the clerk's back: "ok" and "utskrift" refuse it until the
  // clerk brings it within the limit.
  amountSpin->setMaximum(std::max(GiroAmountMax(girokd), amount));
  amountSpin->setValue(amount);
}

QString TGiroFormDlg::AmountTooLarge() const {
  return Tr(kAmountTooLarge) + QString::number(GiroAmountMax(girokd)) + Tr(" kr på blanketten");
}

std::string TGiroFormDlg::MessageText() const {
  return labels::CutStored(labels::MemoStored(messageMemo->toPlainText()), kMessageMax);
}

std::string TGiroFormDlg::AddressText() const {
  return labels::CutStored(labels::MemoStored(addressMemo->toPlainText()), kAddressMax);
}

void TGiroFormDlg::StoreFields() {
  SetFieldText(GiroBuf.gtxt, sizeof GiroBuf.gtxt, MessageText());
  SetFieldText(GiroBuf.gadrtxt, sizeof GiroBuf.gadrtxt, AddressText());
  GiroBuf.TillG = platform::ToWin(giroEdit->text());
  GiroBuf.Mottagare = platform::ToWin(payeeEdit->text());
  GiroBuf.EgetKonto = platform::ToWin(accountEdit->text());
  if (referenceEdit != nullptr) GiroBuf.Referens = platform::ToWin(referenceEdit->text());
  GiroBuf.Lnr = platform::ToWin(litteraEdit->text());
  GiroBuf.AttBetala = std::to_string(amountSpin->value());
}

void TGiroFormDlg::Refuse(const QString& text, QLineEdit* field) {
  shell::ErrBeep();
  statusBar->showMessage(text);
  hintShown_ = false;
  field->setFocus(Qt::OtherFocusReason);
  field->selectAll();
  QApplication::beep();
}

void TGiroFormDlg::okButtonClick() {
  const std::string payee = platform::ToWin(payeeEdit->text()).substr(0, kFieldMax).bytes();
  const std::string littera = platform::ToWin(litteraEdit->text()).substr(0, kLitteraMax).bytes();
  // The key as it will be stored (an empty payee becomes "XXX"): while a
  // form is changed its own key is out of the index, so an unchanged key is
  // no duplicate; a hit on its own record is none either.
  const std::string key = StoredGiroKey(payee, littera);
  const std::int32_t found = GiroOpen ? FindGiro(key) : 0;
  if (found != 0 && found != rec_) {
    Refuse(Tr(kDuplicateHead) + QLatin1Char('"') + platform::FromWin(Win1252View(key)) +
               QLatin1Char('"') + Tr(kDuplicateTail),
           payeeEdit);
    return;
  }
  // The message names the giro number for both numbers; the field to mend
  // gets the focus.
  for (QLineEdit* number : {giroEdit, accountEdit}) {
    if (!shell::Mod10Ok(platform::ToWin(number->text()).bytes())) {
      Refuse(Tr(kBadGiro), number);
      return;
    }
  }
  if (amountSpin->value() > GiroAmountMax(girokd)) {
    Refuse(AmountTooLarge(), amountSpin->findChild<QLineEdit*>());
    return;
  }
  StoreFields();
  QDialog::accept();
}

void TGiroFormDlg::cancelButtonClick() {
  GiroBuf = tmpGiro;
  QDialog::reject();
}

void TGiroFormDlg::reject() {
  cancelButtonClick();
}

void TGiroFormDlg::printButtonClick() {
  StoreFields();
  // The form has no boxes for more kronor than its limit.
  if (amountSpin->value() > GiroAmountMax(girokd)) {
    Refuse(AmountTooLarge(), amountSpin->findChild<QLineEdit*>());
    return;
  }
  PrintGiroCopies(girokd, copiesSpin->value(), this);
  // Where the job went ("sparad som ..."), or why it did not go.
  if (Win1252String shown; shell::TakeStatusMsg(&shown)) {
    statusBar->showMessage(platform::FromWin(shown));
    hintShown_ = false;
  }
}

QString TGiroFormDlg::StatusText() const {
  return statusBar->currentMessage();
}

bool TGiroFormDlg::event(QEvent* e) {
  if (e->type() == QEvent::StatusTip) {
    // A control's hint while the mouse is over it; leaving it brings back
    // the dialog's own hint, but a message of the dialog stays.
    QString tip = static_cast<QStatusTipEvent*>(e)->tip();
    if (tip.isEmpty() && hintShown_) tip = statusTip();
    if (!tip.isEmpty() || hintShown_) {
      statusBar->showMessage(tip);
      hintShown_ = true;
    }
    return true;
  }
  return QDialog::event(e);
}

}  // namespace giro
