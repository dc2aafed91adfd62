#include "support/temp_home.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace test_support {

TempHome::TempHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bolviken-home-XXXXXX").string();
  char* made = mkdtemp(pattern.data());
  path_ = made != nullptr ? std::string(made) : pattern;
  std::filesystem::create_directories(path_ + "/run");
  chmod((path_ + "/run").c_str(), 0700);
  const std::pair<const char*, std::string> vars[] = {
      {"HOME", path_},
      {"XDG_CONFIG_HOME", path_ + "/config"},
      {"XDG_DOCUMENTS_DIR", docs()},
      {"XDG_RUNTIME_DIR", path_ + "/run"},
  };
  for (const auto& [name, value] : vars) {
    const char* old = std::getenv(name);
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
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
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
