/*
 * Parses CSV bytes into a CsvTable by feeding them to libcsv one line at a time, so a line counter
 * can record where each record starts even when a quoted field spans several lines. The libcsv
 * callbacks share a Collector: each field is appended to its list, and the end of each record
 * moves that list into the header (first record) or into a row. CsvWriter builds its output in one
 * string: Separate puts a ';' before every field but the first of a row, and EndRow resets that.
 * The number helpers convert between doubles or integers and text with a chosen decimal sign.
 */
#include "exchange/csv_table.h"

#include <csv.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace exchange {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// State shared by the libcsv callbacks: the fields of the record being read, the file line it
// began on, and whether the header is taken and a new record is awaited.
struct Collector {
  CsvTable* table = nullptr;
  std::vector<std::string> fields;
  int rowStart = 1;
  bool headerDone = false;
  bool pendingStart = true;
};

// A null pointer is taken as an empty field.
void OnField(void* data, std::size_t len, void* sink) {
  auto* c = static_cast<Collector*>(sink);
  c->fields.emplace_back(data == nullptr ? "" : std::string(static_cast<const char*>(data), len));
}

// A row whose fields are all empty, such as ";;;", counts as blank and is dropped, but the first
// record always becomes the header.
void OnRow(int, void* sink) {
  auto* c = static_cast<Collector*>(sink);
  bool blank = true;
  for (const std::string& f : c->fields) blank = blank && f.empty();
  if (!c->headerDone) {
    c->table->header = std::move(c->fields);
    c->headerDone = true;
  } else if (!blank) {
    c->table->rows.push_back(CsvRow{c->rowStart, std::move(c->fields)});
  }
  c->fields.clear();
  c->pendingStart = true;
}

// Only ';' is checked as a separator, since the writer always uses the Swedish dialect; an empty
// text is written bare.
bool NeedsQuotes(std::string_view text) {
  if (text.empty()) return false;
  if (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t') {
    return true;
  }
  return text.find_first_of(";\"\r\n") != std::string_view::npos;
}

}  // namespace

bool ParseCsv(std::string_view bytes, CsvTable& out, std::string& error) {
  out = CsvTable{};
  if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
  // The header line decides the dialect: "Namn;Längd" gives ';', "Namn,Längd" gives ',', and a
  // one-column header with neither falls back to ';'.
  const std::string_view firstLine = bytes.substr(0, bytes.find('\n'));
  if (firstLine.find_first_not_of(" \t\r") == std::string_view::npos) {
    error = "rad 1: filen saknar rubrikrad";
    return false;
  }
  out.dialect = firstLine.find(';') != std::string_view::npos   ? kSwedishCsv
                : firstLine.find(',') != std::string_view::npos ? kPlainCsv
                                                                : kSwedishCsv;
  csv_parser parser;
  if (csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI | CSV_APPEND_NULL) != 0) {
    error = "minnet räcker inte";
    return false;
  }
  csv_set_delim(&parser, static_cast<unsigned char>(out.dialect.separator));
  Collector c;
  c.table = &out;
  int line = 0;
  bool ok = true;
  while (!bytes.empty()) {
    ++line;
    const std::size_t end = bytes.find('\n');
    const std::string_view piece = end == std::string_view::npos ? bytes : bytes.substr(0, end + 1);
    bytes.remove_prefix(piece.size());
    // The first line with any non-blank character after a finished record is where the next record
    // starts; blank lines in between do not move it.
    if (c.pendingStart && piece.find_first_not_of(" \t\r\n") != std::string_view::npos) {
      c.rowStart = line;
      c.pendingStart = false;
    }
    if (csv_parse(&parser, piece.data(), piece.size(), OnField, OnRow, &c) != piece.size()) {
      ok = false;
      break;
    }
  }
  if (ok && csv_fini(&parser, OnField, OnRow, &c) != 0) ok = false;
  csv_free(&parser);
  // With no record open, the error is on the current line; otherwise it is on the line where the
  // unfinished record began.
  if (!ok) {
    error = "rad " + std::to_string(c.pendingStart ? line : c.rowStart) +
            ": felaktiga citattecken (ett fält öppnas eller stängs fel)";
    return false;
  }
  return true;
}

CsvWriter::CsvWriter() : out_(kBom) {}

void CsvWriter::Separate() {
  if (rowStarted_) out_ += ';';
  rowStarted_ = true;
}

void CsvWriter::Field(std::string_view text) {
  Separate();
  if (!NeedsQuotes(text)) {
    out_ += text;
    return;
  }
  out_ += '"';
  for (char ch : text) {
    if (ch == '"') out_ += '"';
    out_ += ch;
  }
  out_ += '"';
}

void CsvWriter::Whole(long long n) {
  Separate();
  out_ += std::to_string(n);
}

void CsvWriter::Decimal(double v, int decimals) {
  Separate();
  out_ += FormatDecimal(v, decimals, kSwedishCsv.decimal);
}

void CsvWriter::Empty() {
  Separate();
}

void CsvWriter::EndRow() {
  out_ += "\r\n";
  rowStarted_ = false;
}

// Example with 3 decimals: 12.5 prints "12.500", loses its zeros to "12.5", and becomes "12,5";
// 6.0 becomes "6." and then "6". A non-finite value gives an empty text.
std::string FormatDecimal(double v, int decimals, char decimal) {
  if (!std::isfinite(v)) return "";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string s(buf);
  const std::size_t point = s.find('.');
  if (point != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    // The check keeps the sign position valid when the point itself was removed.
    if (s.size() > point) s[point] = decimal;
  }
  // A tiny negative such as -0.0001 at 3 places ends as "-0" and is written "0".
  if (s == "-0") s = "0";
  return s;
}

bool ParseWhole(std::string_view text, long long& out) {
  // std::from_chars does not take a leading '+', so it is stripped first; "+" alone is then empty
  // and refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  // An out-of-range value sets ec, and trailing text leaves end short, so both are refused.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc{} && end == text.data() + text.size();
}

// Only digits, one dialect decimal sign and a leading '-' pass the scan, so "12,5" with ',' is
// rewritten as "12.5" for std::from_chars; exponents, blanks and a second sign are refused.
bool ParseDecimal(std::string_view text, char decimal, double& out) {
  std::string s(text);
  if (!s.empty() && s.front() == '+') s.erase(0, 1);
  if (s.empty()) return false;
  bool seenPoint = false;
  bool seenDigit = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] >= '0' && s[i] <= '9') {
      seenDigit = true;
    } else if (s[i] == decimal && !seenPoint) {
      seenPoint = true;
      s[i] = '.';
    } else if (!(i == 0 && s[i] == '-')) {
      return false;
    }
  }
  if (!seenDigit) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc{} && end == s.data() + s.size() && std::isfinite(out);
}

}  // namespace exchange
