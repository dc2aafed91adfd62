// Reading and writing spreadsheet files: the two dialects, RFC 4180 quoting,
// the line numbers refusals are reported under, and the exact bytes written.
#include "exchange/csv_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using exchange::CsvTable;

// One expected parse: the input bytes, the separator ParseCsv must detect on its own, the header,
// and each data row paired with the physical line it starts on.
struct ParseCase {
  const char* name;
  std::string bytes;
  char separator;
  std::vector<std::string> header;
  std::vector<std::pair<int, std::vector<std::string>>> rows;  // line, fields
};

// The separator is never passed in, so the last two cases show that the detected separator alone
// decides whether "12,5" stays one field or splits into "12" and "5".
TEST(CsvParse, DialectsQuotingAndLineNumbers) {
  const std::vector<ParseCase> cases = {
      {"Swedish with BOM and CR LF",
       "\xEF\xBB\xBFNamn;L\xC3\xA4ngd\r\nSko;30\r\n",
       ';',
       {"Namn", "L\xC3\xA4ngd"},
       {{2, {"Sko", "30"}}}},
      {"plain dialect from the header",
       "Namn,Volym\nSko,6.5\n",
       ',',
       {"Namn", "Volym"},
       {{2, {"Sko", "6.5"}}}},
      {"quoted separator, quote and line break; the next row's line counts the break",
       "Namn;Text\n\"a;b\";\"sa \"\"hej\"\"\nrad 2\"\nc;d\n",
       ';',
       {"Namn", "Text"},
       {{2, {"a;b", "sa \"hej\"\nrad 2"}}, {4, {"c", "d"}}}},
      {"blank lines skipped, no final line break",
       "Namn;X\n\n  \nSko;1",
       ';',
       {"Namn", "X"},
       {{4, {"Sko", "1"}}}},
      {"a decimal comma in a ';' file is one field",
       "A;B\n12,5;3\n",
       ';',
       {"A", "B"},
       {{2, {"12,5", "3"}}}},
      {"a decimal comma in a ',' file splits the field",
       "A,B\n12,5,3\n",
       ',',
       {"A", "B"},
       {{2, {"12", "5", "3"}}}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    CsvTable t;
    std::string error;
    // An ASSERT inside the loop ends the whole test, not just this case, so one refused case hides
    // the checks of every case after it.
    ASSERT_TRUE(exchange::ParseCsv(c.bytes, t, error)) << error;
    EXPECT_EQ(t.dialect.separator, c.separator);
    EXPECT_EQ(t.header, c.header);
    ASSERT_EQ(t.rows.size(), c.rows.size());
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(t.rows[i].line, c.rows[i].first);
      EXPECT_EQ(t.rows[i].fields, c.rows[i].second);
    }
  }
}

TEST(CsvParse, BrokenFilesAreRefusedWithTheirLine) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "rad 1"},
      {"\xEF\xBB\xBF\r\n", "rad 1"},
      {"A;B\nx;y\n\"open;z\n", "rad 3"},
      {"A;B\nx;\"a\"b\n", "rad 2"},
  };
  for (const auto& [bytes, where] : cases) {
    CsvTable t;
    std::string error;
    EXPECT_FALSE(exchange::ParseCsv(bytes, t, error)) << bytes;
    // rfind(prefix, 0) answers 0 only when the error starts with the prefix, so the same line
    // number further into the message does not pass.
    EXPECT_EQ(error.rfind(where + ":", 0), 0u) << error;
  }
}

// The writer emits a BOM, ';' between fields and CR LF after rows; a field with a quote,
// separator, line break or edge spaces is quoted with inner quotes doubled, and its own "\n" stays
// LF.
TEST(CsvWrite, BytesAsCalcOpensThem) {
  exchange::CsvWriter w;
  w.Field("Namn");
  w.Field("Volym (l)");
  w.EndRow();
  w.Field(
      "\"Stor\"; r\xC3\xB6"
      "d\nkartong");
  // 12.5 with three places is written "12,5": decimal comma, trailing zeros dropped; 6.0 below
  // becomes "6" with no comma.
  w.Decimal(12.5, 3);
  w.EndRow();
  w.Field(" kant ");
  w.Decimal(6.0, 3);
  w.EndRow();
  w.Empty();
  w.Whole(-3);
  w.EndRow();
  EXPECT_EQ(w.bytes(),
            "\xEF\xBB\xBFNamn;Volym (l)\r\n"
            "\"\"\"Stor\"\"; r\xC3\xB6"
            "d\nkartong\";12,5\r\n"
            "\" kant \";6\r\n"
            ";-3\r\n");
  // What is written reads back as it was.
  CsvTable t;
  std::string error;
  ASSERT_TRUE(exchange::ParseCsv(w.bytes(), t, error)) << error;
  ASSERT_EQ(t.rows.size(), 3u);
  EXPECT_EQ(t.rows[0].fields[0],
            "\"Stor\"; r\xC3\xB6"
            "d\nkartong");
  EXPECT_EQ(t.rows[1].fields[0], " kant ");
  EXPECT_EQ(t.rows[2].line, 5);
}

TEST(CsvNumbers, WholeAndDecimalInBothDialects) {
  // Values are rounded to the given places and trailing zeros dropped: 0.001 keeps all three, 96.0
  // loses its comma, and -0.0001 rounds to zero, written without a sign.
  EXPECT_EQ(exchange::FormatDecimal(0.001, 3, ','), "0,001");
  EXPECT_EQ(exchange::FormatDecimal(96.0, 3, ','), "96");
  EXPECT_EQ(exchange::FormatDecimal(-0.0001, 3, ','), "0");
  long long n = 0;
  EXPECT_TRUE(exchange::ParseWhole("+30", n));
  EXPECT_EQ(n, 30);
  // Only an optional sign and digits pass: an empty string, a comma, an exponent, a trailing space
  // or a value past long long all fail.
  for (const char* bad : {"", "12,5", "1e3", "3 ", "99999999999999999999"}) {
    EXPECT_FALSE(exchange::ParseWhole(bad, n)) << bad;
  }
  double d = 0;
  EXPECT_TRUE(exchange::ParseDecimal("12,5", ',', d));
  EXPECT_DOUBLE_EQ(d, 12.5);
  EXPECT_TRUE(exchange::ParseDecimal("-0.25", '.', d));
  EXPECT_DOUBLE_EQ(d, -0.25);
  // Only the given decimal mark is accepted, at most once and with digits: a point, two commas, a
  // lone comma, a space for grouping and "nan" all fail.
  for (const char* bad : {"12.5", "1,2,3", ",", "1 000,5", "nan"}) {
    EXPECT_FALSE(exchange::ParseDecimal(bad, ',', d)) << bad;
  }
}

}  // namespace
