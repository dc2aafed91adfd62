// bolviken-isam export and import: the registers to and from spreadsheet
// files (exchange/register_csv.h).
//
//   export --data-dir DIR --register NAME [--out FILE]
//   import --data-dir DIR --register paket|skicka --in FILE [--skip-bad]
//
// Exit status: export 0 written, 2 failure; import 0 every line stored (or
// matched), 1 lines refused (each named on standard error; nothing stored
// without --skip-bad, the rest stored with it), 2 failure (nothing stored).
#pragma once

#include <string>
#include <vector>

namespace tool_isam {

int RunExport(const std::vector<std::string>& args);
int RunImport(const std::vector<std::string>& args);

}  // namespace tool_isam
