// A printed PDF read back as pdftotext -bbox reads it: its words with their
// boxes in points from the top left of the page, and those words as lines.
#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <string>
#include <vector>

namespace registers {

struct PdfWord {
  std::string text;  // UTF-8
  double x0, y0, x1;
};

inline std::vector<PdfWord> ReadPdfWords(const QString& pdf) {
  QProcess proc;
  proc.start(QStringLiteral("pdftotext"), {"-bbox", pdf, "-"});
  EXPECT_TRUE(proc.waitForFinished(30000));
  const QString html = QString::fromUtf8(proc.readAllStandardOutput());
  static const QRegularExpression re(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
  std::vector<PdfWord> words;
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    words.push_back({m.captured(4).toStdString(), m.captured(1).toDouble(),
                     m.captured(2).toDouble(), m.captured(3).toDouble()});
  }
  return words;
}

// The words of one page as lines, top down: those whose tops lie within 2
// points, left to right.
inline std::vector<std::vector<PdfWord>> PdfLines(std::vector<PdfWord> words) {
  std::stable_sort(words.begin(), words.end(),
                   [](const PdfWord& a, const PdfWord& b) { return a.y0 < b.y0; });
  std::vector<std::vector<PdfWord>> lines;
  for (const PdfWord& w : words) {
    if (lines.empty() || w.y0 - lines.back().front().y0 > 2) lines.emplace_back();
    lines.back().push_back(w);
  }
  for (auto& line : lines) {
    std::sort(line.begin(), line.end(),
              [](const PdfWord& a, const PdfWord& b) { return a.x0 < b.x0; });
  }
  return lines;
}

// A line's words as one text, a blank between them.
inline std::string LineText(const std::vector<PdfWord>& line) {
  std::string text;
  for (const PdfWord& w : line) text += (text.empty() ? "" : " ") + w.text;
  return text;
}

}  // namespace registers
