// The program without a display: it starts on the offscreen platform and ends
// cleanly, as a quit from its window would end it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_home.h"

namespace {

namespace fs = std::filesystem;

TEST(OffscreenStartTest, WithoutADisplayTheProgramStartsAndEndsCleanly) {
  test_support::TempDir home;
  const std::string runtime = home.Path("run");
  fs::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  // The environment of a session without a display: the tests' own
  // QT_QPA_PLATFORM and every folder variable left out, HOME a new folder.
  std::vector<std::string> env = {"HOME=" + home.path(), "XDG_RUNTIME_DIR=" + runtime,
                                  "LC_ALL=C.UTF-8"};
  for (const char* keep : {"PATH", "ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"}) {
    if (const char* v = std::getenv(keep)) env.push_back(std::string(keep) + "=" + v);
  }
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  char program[] = BOLVIKEN_PROGRAM;
  char* argv[] = {program, nullptr};

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::execve(program, argv, envp.data());
    ::_exit(127);
  }
  // Up when its start has made the data folder in the documents folder;
  // until then it may only still be running.
  const fs::path data = fs::path(home.path()) / "Documents/BolvikenW6/data";
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 1200 && !fs::is_directory(data); ++i) {
    if (::waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!ended) {
    // A little longer for the window to be shown, then the end a logout sends.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(child, SIGTERM);
    ASSERT_EQ(::waitpid(child, &status, 0), child);
  }
  EXPECT_FALSE(ended) << "the program ended by itself, status " << status;
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // A clean end writes the settings file.
  const fs::path settings = fs::path(home.path()) / ".config/BolvikenW6/BolvikenW6.P64";
  ASSERT_TRUE(fs::exists(settings));
  EXPECT_EQ(fs::file_size(settings), 318272u);
}

}  // namespace
