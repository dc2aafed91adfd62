// A home folder of its own for one test: HOME and the XDG folders of the
// configuration, the documents and the runtime files point into a new
// temporary folder, which is removed (and the variables restored) at the end.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"

namespace test_support {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& path() const { return path_; }
  // The documents folder (XDG_DOCUMENTS_DIR).
  std::string docs() const { return path_ + "/docs"; }

 private:
  std::string path_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A local time for the recording host's clock.
platform::LocalTime At(int year, int month, int day, int weekday, int hour = 0, int minute = 0,
                       int second = 0);

}  // namespace test_support
