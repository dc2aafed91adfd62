// Starting programs: where a program is looked up (never the current
// folder), what a start answers for real files, how desktop entries are read
// and which text editor is chosen.
#include "platform/program_start.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/temp_home.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

void WriteFile(const std::string& path, const std::string& text, bool executable) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << text;
  ::chmod(path.c_str(), executable ? 0755 : 0644);
}

class CurrentFolder {
 public:
  explicit CurrentFolder(const std::string& dir) : saved_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~CurrentFolder() { fs::current_path(saved_); }

 private:
  fs::path saved_;
};

TEST(FindProgramTest, OwnFolderThenTheSearchPathNeverTheCurrentFolder) {
  test_support::TempDir tmp;
  const std::string own = tmp.Path("own"), a = tmp.Path("a"), b = tmp.Path("b");
  const std::string cwd = tmp.Path("cwd");
  WriteFile(own + "/editkvist", "", true);
  WriteFile(b + "/editkvist", "", false);  // found even when it cannot run
  WriteFile(cwd + "/editkvist", "", true);
  WriteFile(cwd + "/rel/editkvist", "", true);
  fs::create_directories(a + "/editkvist");  // a folder of that name is no program
  CurrentFolder inCwd(cwd);

  struct Case {
    const char* what;
    std::string name, ownDir, path, found;
  };
  const Case cases[] = {
      {"own folder first", "editkvist", own, a + ":" + b, own + "/editkvist"},
      {"then the path in order", "editkvist", tmp.Path("none"), a + ":" + b, b + "/editkvist"},
      {"empty and relative entries are skipped", "editkvist", "", ":.:rel::" + a, ""},
      {"a relative own folder is skipped", "editkvist", ".", "", ""},
      {"a name with a folder is not looked up", "./editkvist", own, cwd, ""},
      {"not anywhere", "editkvist", "", a, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindProgram(c.name, c.ownDir, c.path), c.found) << c.what;
  }
  EXPECT_FALSE(OwnProgramDir().empty());
}

TEST(StartDetachedTest, StartsAProgramOrNamesWhyNot) {
  test_support::TempDir tmp;
  const std::string marker = tmp.Path("started");
  WriteFile(tmp.Path("ok.sh"), "#!/bin/sh\necho \"$1\" > '" + marker + "'\n", true);
  WriteFile(tmp.Path("noexec.sh"), "#!/bin/sh\n", false);
  WriteFile(tmp.Path("garbage"), std::string("\x7f\x01\x02 not a program\n"), true);
  fs::create_directories(tmp.Path("folder"));

  struct Case {
    std::string path;
    bool started;
    int code;
  };
  const Case cases[] = {
      {tmp.Path("noexec.sh"), false, kStartNotExecutable},
      {tmp.Path("garbage"), false, kStartNotExecutable},
      {tmp.Path("folder"), false, kStartNotExecutable},
      {tmp.Path("missing"), false, kStartNotFound},
      {"", false, kStartNotFound},
  };
  for (const Case& c : cases) {
    const StartResult r = StartDetached({c.path});
    EXPECT_EQ(r.started, c.started) << c.path;
    EXPECT_EQ(r.code, c.code) << c.path;
  }

  const StartResult r = StartDetached({tmp.Path("ok.sh"), "hej"});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.program, "ok.sh");
  std::string line;
  for (int i = 0; i < 100 && line.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream(marker) >> line;
  }
  EXPECT_EQ(line, "hej");

  const StartResult none = StartProgramByName("bolviken-no-such-program");
  EXPECT_FALSE(none.started);
  EXPECT_EQ(none.code, kStartNotFound);
  EXPECT_EQ(none.program, "bolviken-no-such-program");
}

TEST(DesktopEntryTest, ExecLinesAreSplitWithoutTheirFieldCodes) {
  struct Case {
    const char* exec;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"gedit %U", {"gedit"}},
      {"kate -b %u", {"kate", "-b"}},
      {"\"/opt/My Editor/ed\" --new-window %F", {"/opt/My Editor/ed", "--new-window"}},
      // An option that carries the file goes with it: no empty "--file=".
      {"ed --file=%f", {"ed"}},
      {"ed --new --open=%U -x", {"ed", "--new", "-x"}},
      {"ed --file=%F --name=%c -n", {"ed", "-n"}},
      {"ed 100%%", {"ed", "100%"}},
      {"\"say \\\"hi\\\"\"", {"say \"hi\""}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitExec(c.exec), c.args) << c.exec;
}

TEST(ChooseTextEditorTest, DesktopChoiceThenAGraphicalVisualOrEditor) {
  test_support::TempDir tmp;
  const std::string apps = tmp.Path("applications");
  WriteFile(apps + "/org.gnome.gedit.desktop",
            "[Desktop Entry]\nName=Text Editor\nExec=gedit %U\nTerminal=false\n"
            "[Desktop Action new-window]\nExec=gedit --new-window\n",
            false);
  WriteFile(apps + "/vim.desktop", "[Desktop Entry]\nExec=vim %F\nTerminal=true\n", false);
  WriteFile(apps + "/kde/kate.desktop", "[Desktop Entry]\nExec=/usr/bin/kate -b %U\n", false);
  WriteFile(apps + "/broken.desktop", "[Desktop Entry]\nName=no command\n", false);
  WriteFile(apps + "/option.desktop", "[Desktop Entry]\nExec=ed --file=%f\n", false);
  const std::vector<std::string> dirs = {tmp.Path("nothing"), apps};

  struct Case {
    const char* what;
    std::string defaultApp, visual, editor;
    std::vector<std::string> argv;
    std::string word;
  };
  const Case cases[] = {
      {"the desktop's choice", "org.gnome.gedit.desktop", "kate", "", {"gedit"}, "gedit"},
      {"an entry in a sub-folder", "kde-kate.desktop", "", "", {"/usr/bin/kate", "-b"}, "kate"},
      {"a terminal choice gives way to $VISUAL",
       "vim.desktop",
       "gedit -s",
       "",
       {"gedit", "-s"},
       "gedit"},
      {"a terminal $VISUAL gives way to $EDITOR", "", "vim", "kate", {"kate"}, "kate"},
      {"an entry without a command", "broken.desktop", "", "", {}, "texteditor"},
      {"a file option of the entry is left out", "option.desktop", "", "", {"ed"}, "ed"},
      {"nothing graphical", "", "vi", "nano", {}, "texteditor"},
  };
  for (const Case& c : cases) {
    const EditorCommand e = ChooseTextEditor(c.defaultApp, c.visual, c.editor, dirs);
    EXPECT_EQ(e.argv, c.argv) << c.what;
    EXPECT_EQ(e.word, c.word) << c.what;
  }
}

// Whether process `pid` has ended (gone, or a zombie waiting for its parent).
bool Ended(pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string pidText, name, state;
    if (!(stat >> pidText >> name >> state) || state == "Z") return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// PATH pointed at one folder for the time of a test.
class SearchPath {
 public:
  explicit SearchPath(const std::string& dir) : saved_(std::getenv("PATH")) {
    ::setenv("PATH", dir.c_str(), 1);
  }
  ~SearchPath() { ::setenv("PATH", saved_.c_str(), 1); }

 private:
  std::string saved_;
};

// The desktop is asked on the window's thread: an xdg-mime that never
// answers must not hold the program, and gio is asked instead.
TEST(DefaultTextPlainAppTest, AnAskThatHangsIsEndedAndTheNextIsAsked) {
  test_support::TempDir tmp;
  const std::string bin = tmp.Path("bin");
  const std::string pidFile = tmp.Path("sleeper.pid");
  // It starts a sleeper that holds the answer's pipe open, and waits for it.
  WriteFile(bin + "/xdg-mime", "#!/bin/sh\nsleep 600 &\necho $! > " + pidFile + "\nwait\n", true);
  WriteFile(bin + "/gio",
            "#!/bin/sh\necho 'Default application for \xE2\x80\x9Ctext/plain\xE2\x80\x9D: "
            "fake.desktop'\necho 'Registered applications:'\n",
            true);
  // The fakes need sh and sleep from the system's folders, after their own.
  SearchPath path(bin + ":/usr/bin:/bin");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(DefaultTextPlainApp(), "fake.desktop");
  // Well before the fake's sleep would have ended.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  // What the hanging program started is gone too, not left behind.
  pid_t sleeper = 0;
  std::ifstream(pidFile) >> sleeper;
  ASSERT_GT(sleeper, 0);
  EXPECT_TRUE(Ended(sleeper));

  // Answers as they come: xdg-mime's first line; gio is not asked then.
  WriteFile(bin + "/xdg-mime", "#!/bin/sh\necho 'org.gnome.gedit.desktop '\necho more\n", true);
  EXPECT_EQ(DefaultTextPlainApp(), "org.gnome.gedit.desktop");
  // Neither answers with an entry: no choice.
  WriteFile(bin + "/xdg-mime", "#!/bin/sh\nexit 1\n", true);
  WriteFile(bin + "/gio", "#!/bin/sh\necho 'no default'\n", true);
  EXPECT_EQ(DefaultTextPlainApp(), "");
}

}  // namespace
}  // namespace platform
