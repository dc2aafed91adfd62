// Spreadsheet files as the desk's spreadsheet programs write and read them.
//
// A file this program writes is UTF-8 with a byte-order mark, one header line
// of Swedish column names, fields separated by ';', decimals with a comma and
// lines ended by CR LF; a field holding the separator, a quote, a line break or
// blanks at either end is quoted as RFC 4180 says (quotes doubled). That is
// what LibreOffice Calc and the common spreadsheet programs open as columns,
// without an import dialog, in a Swedish locale.
//
// A file read may be in that dialect or in the plain one (',' between fields,
// '.' in decimals); the header line tells which: a ';' in it means the
// Swedish dialect. Parsing is libcsv's (strict RFC 4180); a byte-order mark is
// skipped and blanks around unquoted fields are dropped. No Qt.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace exchange {

struct CsvDialect {
  char separator;
  char decimal;
};
inline constexpr CsvDialect kSwedishCsv{';', ','};
inline constexpr CsvDialect kPlainCsv{',', '.'};

// One line of fields (UTF-8), with the number of the file line it starts on
// (1 = the header line).
struct CsvRow {
  int line = 0;
  std::vector<std::string> fields;
};

struct CsvTable {
  CsvDialect dialect = kSwedishCsv;
  std::vector<std::string> header;
  std::vector<CsvRow> rows;  // after the header; lines holding only blanks are skipped
};

// Reads a whole file. Answers false, with the reason (Swedish, UTF-8) and the
// line in `error`, when the file is not CSV (a quote left open, text after a
// closing quote) or is empty.
bool ParseCsv(std::string_view bytes, CsvTable& out, std::string& error);

// Writes rows in the Swedish dialect. Texts are UTF-8.
class CsvWriter {
 public:
  CsvWriter();  // starts with the byte-order mark
  void Field(std::string_view text);
  void Whole(long long n);
  // A decimal number with at most `decimals` places, trailing zeros dropped.
  void Decimal(double v, int decimals);
  void Empty();
  void EndRow();
  const std::string& bytes() const { return out_; }

 private:
  void Separate();
  std::string out_;
  bool rowStarted_ = false;
};

// `v` with at most `decimals` places, trailing zeros dropped, `decimal` as the
// decimal sign: 12.5 -> "12,5", 6.0 -> "6".
std::string FormatDecimal(double v, int decimals, char decimal);
// A whole number written as digits with an optional leading sign; false for
// anything else (a decimal, an empty text, out of 64 bits).
bool ParseWhole(std::string_view text, long long& out);
// A decimal number in `dialect` ("12,5" or "12.5"; thousands separators are
// not taken); false for anything else.
bool ParseDecimal(std::string_view text, char decimal, double& out);

}  // namespace exchange
