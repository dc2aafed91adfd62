/*
 * Creates unique temporary folders with mkdtemp and removes them with all their contents, and
 * points HOME and the XDG variables into such a folder for a test's lifetime. Each variable's
 * earlier value, or its absence, is saved and restored at the end. At builds a LocalTime field by
 * field.
 */
#include "support/temp_home.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace test_support {

namespace fs = std::filesystem;

TempDir::TempDir(std::string_view prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // mkdtemp replaces the trailing XXXXXX in the buffer itself, so pattern then holds the real
  // folder name; failure throws instead of leaving an empty path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  // Errors go to ec instead of throwing, since a destructor must not throw; a failed iteration
  // ends the loop, but removal is still tried.
  std::error_code ec;
  // A test may have made a folder inside read-only; give every folder its
  // owner's rights back so that it can be emptied.
  for (auto it = fs::recursive_directory_iterator(
           path_, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
  // The iterator does not visit the root itself, so the top folder gets its rights back here.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(path_, ec);
}

TempHome::TempHome() : dir_("bolviken-home") {
  fs::create_directories(path() + "/run");
  // 0700 because a runtime directory is expected to be accessible to its owner only.
  chmod((path() + "/run").c_str(), 0700);
  const std::pair<const char*, std::string> vars[] = {
      {"HOME", path()},
      {"XDG_CONFIG_HOME", config()},
      {"XDG_DOCUMENTS_DIR", docs()},
      {"XDG_RUNTIME_DIR", path() + "/run"},
  };
  for (const auto& [name, value] : vars) {
    const char* old = std::getenv(name);
    // A variable that was unset is saved as nullopt, so the destructor unsets it instead of
    // setting it to an empty value.
    saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }
}

TempHome::~TempHome() {
  for (const auto& [name, value] : saved_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
}

platform::LocalTime At(int year, int month, int day, int weekday, int hour, int minute,
                       int second) {
  platform::LocalTime t;
  t.year = year;
  t.month = month;
  t.day = day;
  t.weekday = weekday;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  return t;
}

}  // namespace test_support
