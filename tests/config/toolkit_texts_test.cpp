// The standard dialogs the settings dialog and the registers open (file,
// print, font, input dialogs and message boxes) speak Swedish. Each dialog is
// built twice: once with every text answered by its English source, and once
// in the program's catalogs; no text of the second may be one of the first.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTranslator>
#include <QTreeView>
#include <functional>
#include <memory>
#include <set>

#include "platform/qt_toolkit_texts.h"

namespace {

// What a clerk reads in a dialog: its title, the captions of its buttons
// (and the tips of its tool buttons), labels, group boxes, page tabs and
// column heads, shown or not (the print dialog's options fold out).
std::set<QString> Texts(QWidget* dialog) {
  std::set<QString> out;
  auto add = [&](QString t) {
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    if (t.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) out.insert(t);
  };
  add(dialog->windowTitle());
  for (auto* b : dialog->findChildren<QAbstractButton*>()) {
    add(b->text());
    add(b->toolTip());
  }
  for (auto* l : dialog->findChildren<QLabel*>()) {
    if (l->textFormat() != Qt::RichText) add(l->text());
  }
  for (auto* g : dialog->findChildren<QGroupBox*>()) add(g->title());
  for (auto* t : dialog->findChildren<QTabWidget*>()) {
    for (int i = 0; i < t->count(); ++i) add(t->tabText(i));
  }
  for (auto* v : dialog->findChildren<QTreeView*>()) {
    if (v->model() == nullptr) continue;
    for (int c = 0; c < v->model()->columnCount(); ++c)
      add(v->model()->headerData(c, Qt::Horizontal).toString());
  }
  return out;
}

struct Case {
  const char* name;
  std::function<std::unique_ptr<QWidget>()> make;
  // English texts the clerk saw before the program shipped its catalog; each
  // must be among the dialog's English texts, or the case tests nothing.
  std::vector<QString> seen;
};

std::vector<Case> Cases() {
  return {
      {"file dialog of the picture chooser",
       [] {
         auto d = std::make_unique<QFileDialog>(nullptr, QString(), QString(),
                                                QStringLiteral("Bilder (*.png *.jpg)"));
         d->setFileMode(QFileDialog::ExistingFile);
         d->setViewMode(QFileDialog::Detail);
         return d;
       },
       {QStringLiteral("Look in:"), QStringLiteral("Cancel"), QStringLiteral("Files of type:")}},
      {"print dialog on the PDF printer",
       [] {
         static QPrinter printer;
         printer.setOutputFormat(QPrinter::PdfFormat);
         printer.setOutputFileName(QStringLiteral("/tmp/utskrift.pdf"));
         return std::make_unique<QPrintDialog>(&printer);
       },
       {QStringLiteral("Output file:"), QStringLiteral("Cancel"), QStringLiteral("Properties")}},
      {"font dialog",
       [] {
         auto d = std::make_unique<QFontDialog>();
         d->setOption(QFontDialog::DontUseNativeDialog);
         return d;
       },
       {QStringLiteral("Font"), QStringLiteral("Cancel")}},
      {"message box with every button the program asks for",
       [] {
         auto b = std::make_unique<QMessageBox>();
         b->setText(QStringLiteral("?"));
         b->setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes |
                               QMessageBox::No | QMessageBox::Abort | QMessageBox::Retry |
                               QMessageBox::Ignore | QMessageBox::Close | QMessageBox::Save);
         return b;
       },
       {QStringLiteral("Yes"), QStringLiteral("Retry"), QStringLiteral("Ignore")}},
      {"input dialog",
       [] { return std::make_unique<QInputDialog>(); },
       {QStringLiteral("Enter a value:"), QStringLiteral("Cancel")}},
  };
}

// Texts that read the same in Swedish.
const std::set<QString> kSameInSwedish = {QStringLiteral("OK")};

// Builds and shows the dialog, and answers its texts.
std::set<QString> Build(const Case& c) {
  std::unique_ptr<QWidget> w = c.make();
  w->show();
  QApplication::processEvents();
  std::set<QString> texts = Texts(w.get());
  w->hide();
  return texts;
}

// Answers every text with its English source, ahead of every catalog.
class EnglishTexts : public QTranslator {
 public:
  QString translate(const char*, const char* source, const char*, int) const override {
    return QString::fromUtf8(source);
  }
  bool isEmpty() const override { return false; }
};

TEST(ToolkitTextsTest, StandardDialogsShowNoEnglishText) {
  ASSERT_TRUE(platform::InstallToolkitTexts());
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    std::set<QString> english;
    {
      EnglishTexts source;
      QCoreApplication::installTranslator(&source);
      english = Build(c);
      QCoreApplication::removeTranslator(&source);
    }
    for (const QString& s : c.seen) EXPECT_TRUE(english.count(s)) << s.toStdString();
    for (const QString& s : Build(c)) {
      if (english.count(s) && !kSameInSwedish.count(s))
        ADD_FAILURE() << "English: " << s.toStdString();
    }
  }
}

}  // namespace
