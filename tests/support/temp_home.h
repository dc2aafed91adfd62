// Temporary folders for tests. TempDir: a new folder of its own under the
// system's temporary folder, removed with everything in it when the object
// goes. TempHome: HOME and the XDG folders of the configuration, the documents
// and the runtime files point into a new TempDir, and the variables are put
// back at the end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host.h"

namespace test_support {

class TempDir {
 public:
  // The folder's name starts with `prefix`.
  explicit TempDir(std::string_view prefix = "bolviken-test");
  // Removes the folder, giving back any permission a test took away.
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // A name inside the folder.
  std::string Path(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::string& path() const { return dir_.path(); }
  // The documents folder (XDG_DOCUMENTS_DIR).
  std::string docs() const { return path() + "/docs"; }
  // The configuration home (XDG_CONFIG_HOME).
  std::string config() const { return path() + "/config"; }

 private:
  TempDir dir_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A local time for the recording host's clock.
platform::LocalTime At(int year, int month, int day, int weekday, int hour = 0, int minute = 0,
                       int second = 0);

}  // namespace test_support
