#include "platform/program_start.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace platform {

namespace {

std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr ? std::string(v) : std::string();
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The value of a desktop-entry key with its escapes (\s \n \t \r \\) read.
std::string Unescape(std::string_view v) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) {
    if (v[i] != '\\' || i + 1 == v.size()) {
      out += v[i];
      continue;
    }
    switch (v[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:  // an escape of the Exec quoting, read by SplitExec
        out += '\\';
        out += v[i];
        break;
    }
  }
  return out;
}

// An entry found by its id: "a-b.desktop" may also lie at "a/b.desktop".
bool FindDesktopEntry(const std::string& id, const std::vector<std::string>& dirs,
                      DesktopEntry* entry) {
  if (id.empty() || id.find('/') != std::string::npos) return false;
  for (const std::string& dir : dirs) {
    if (ReadDesktopEntry(dir + "/" + id, entry)) return true;
    std::string nested = id;
    for (std::size_t dash = nested.find('-'); dash != std::string::npos;
         dash = nested.find('-', dash + 1)) {
      std::string candidate = nested;
      candidate[dash] = '/';
      if (ReadDesktopEntry(dir + "/" + candidate, entry)) return true;
    }
  }
  return false;
}

// Whether some desktop entry not run in a terminal starts the program `name`.
// Entries may lie in sub-folders of an applications folder.
bool IsGraphicalProgram(const std::string& name, const std::vector<std::string>& dirs) {
  namespace fs = std::filesystem;
  for (const std::string& dir : dirs) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path& file = it->path();
      if (file.extension() != ".desktop") continue;
      DesktopEntry entry;
      if (ReadDesktopEntry(file.string(), &entry) && !entry.terminal &&
          BaseName(entry.exec.front()) == name)
        return true;
    }
  }
  return false;
}

// The first line the program `argv[0]` (a name on the search path) writes,
// blanks trimmed; "" when it cannot be started, writes nothing or has not
// answered within `timeoutMs`. The answer is waited for on the calling thread
// (the window's), so the wait is bounded: a program that hangs is killed with
// whatever it started (it runs in a process group of its own).
std::string FirstLineOf(const std::vector<std::string>& argv, int timeoutMs) {
  if (argv.empty()) return {};
  const std::string path = FindProgram(argv[0], std::string(), Env("PATH"));
  if (path.empty()) return {};
  std::vector<char*> args;
  args.push_back(const_cast<char*>(path.c_str()));
  for (std::size_t i = 1; i < argv.size(); ++i) args.push_back(const_cast<char*>(argv[i].c_str()));
  args.push_back(nullptr);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return {};
  }
  if (child == 0) {
    ::setpgid(0, 0);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, 0);
      ::dup2(null, 2);
    }
    ::dup2(fds[1], 1);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::setpgid(child, child);  // also here: the child may not have run yet
  ::close(fds[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::string out;
  for (bool ended = false; !ended;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd pfd{fds[0], POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buf[1024];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
    } else if (out.size() < 4096) {
      out.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fds[0]);
  // The program normally ends with its output; it is given what is left of
  // the time to do so.
  int status = 0;
  pid_t done = 0;
  for (;;) {
    done = ::waitpid(child, &status, WNOHANG);
    if (done < 0 && errno == EINTR) continue;
    if (done != 0 || std::chrono::steady_clock::now() >= deadline) break;
    ::usleep(5000);
  }
  if (done == 0) {
    // Still running at the deadline: it and whatever it started end here.
    ::kill(-child, SIGKILL);
    ::kill(child, SIGKILL);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return {};
  }
  std::string line = out.substr(0, out.find('\n'));
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
    line.pop_back();
  return line;
}

// How long the desktop is given to name its text editor.
constexpr int kAskTimeoutMs = 3000;

bool EndsWithDesktop(const std::string& s) {
  return s.size() > 8 && s.compare(s.size() - 8, 8, ".desktop") == 0;
}

}  // namespace

std::string FindProgram(std::string_view name, const std::string& ownDir,
                        std::string_view searchPath) {
  if (name.empty() || name.find('/') != std::string_view::npos) return {};
  if (!ownDir.empty() && ownDir[0] == '/' && IsRegularFile(ownDir + "/" + std::string(name)))
    return ownDir + "/" + std::string(name);
  while (!searchPath.empty()) {
    const std::size_t colon = searchPath.find(':');
    const std::string_view dir = searchPath.substr(0, colon);
    searchPath =
        colon == std::string_view::npos ? std::string_view() : searchPath.substr(colon + 1);
    // Empty and relative entries name the current folder or lie under it.
    if (dir.empty() || dir[0] != '/') continue;
    std::string path = std::string(dir);
    if (path.back() != '/') path += '/';
    path += name;
    if (IsRegularFile(path)) return path;
  }
  return {};
}

std::string OwnProgramDir() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  const std::string exe(buf, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : exe.substr(0, slash);
}

int StartCodeOfErrno(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
      return kStartNotFound;
    case EACCES:
    case EPERM:
    case ENOEXEC:
    case ETXTBSY:
    case EISDIR:
    case ELIBBAD:
      return kStartNotExecutable;
    case ENOMEM:
    case EAGAIN:
    case EMFILE:
    case ENFILE:
      return kStartNoResources;
    default:
      return err;
  }
}

// The program is started by a child that starts it as a grandchild and ends
// at once, so the program belongs to no one here and leaves no zombie. The
// grandchild reports a failed exec through a pipe that closes by itself when
// exec succeeds (close-on-exec): an empty read means started. Everything the
// children need is prepared before fork, since a child of a threaded process
// may only call async-signal-safe functions.
StartResult StartDetached(const std::vector<std::string>& argv) {
  StartResult r;
  r.program = argv.empty() ? std::string() : BaseName(argv[0]);
  if (argv.empty() || argv[0].empty()) {
    r.code = kStartNotFound;
    return r;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    r.code = StartCodeOfErrno(errno);
    return r;
  }
  const pid_t child = ::fork();
  if (child < 0) {
    const int err = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    r.code = StartCodeOfErrno(err);
    return r;
  }
  if (child == 0) {
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild < 0) {
      const int err = errno;
      (void)!::write(fds[1], &err, sizeof err);
      ::_exit(1);
    }
    if (grandchild == 0) {
      // The program gets a plain signal state and none of this program's
      // open files (its data files are locked while open).
      sigset_t none;
      ::sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      ::signal(SIGPIPE, SIG_DFL);
      (void)::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
      ::execv(args[0], args.data());
      const int err = errno;
      (void)!::write(fds[1], &err, sizeof err);
      ::_exit(127);
    }
    ::_exit(0);
  }
  ::close(fds[1]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t n;
  while ((n = ::read(fds[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  ::close(fds[0]);
  if (n == static_cast<ssize_t>(sizeof err)) {
    r.code = StartCodeOfErrno(err);
    return r;
  }
  r.started = true;
  return r;
}

std::vector<std::string> SplitExec(std::string_view exec) {
  std::vector<std::string> args;
  std::string cur;
  bool inArg = false;
  bool quoted = false;
  bool dropArg = false;
  auto finish = [&] {
    if (inArg && !dropArg) args.push_back(cur);
    cur.clear();
    inArg = false;
    dropArg = false;
  };
  for (std::size_t i = 0; i < exec.size(); ++i) {
    const char c = exec[i];
    if (quoted) {
      if (c == '"') {
        quoted = false;
      } else if (c == '\\' && i + 1 < exec.size()) {
        cur += exec[++i];
      } else {
        cur += c;
      }
      continue;
    }
    if (c == ' ' || c == '\t' || c == '\n') {
      finish();
      continue;
    }
    inArg = true;
    if (c == '"') {
      quoted = true;
    } else if (c == '%' && i + 1 < exec.size()) {
      // A field code stands for files, URLs, the icon or the name; the
      // editor is started without them. The argument that holds one
      // ("--file=%f") goes with it, rather than handing the editor an empty
      // option.
      if (exec[++i] == '%') {
        cur += '%';
      } else {
        dropArg = true;
      }
    } else {
      cur += c;
    }
  }
  finish();
  return args;
}

bool ReadDesktopEntry(const std::string& path, DesktopEntry* entry) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  bool inGroup = false;
  bool hasExec = false;
  DesktopEntry e;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '[') {
      if (inGroup) break;  // the main group ends where the next begins
      inGroup = line == "[Desktop Entry]";
      continue;
    }
    if (!inGroup) continue;
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq);
    while (!key.empty() && key.back() == ' ') key.pop_back();
    std::size_t start = eq + 1;
    while (start < line.size() && line[start] == ' ') ++start;
    const std::string value = Unescape(std::string_view(line).substr(start));
    if (key == "Exec") {
      e.exec = SplitExec(value);
      hasExec = !e.exec.empty();
    } else if (key == "Terminal") {
      e.terminal = value == "true";
    }
  }
  if (!hasExec) return false;
  *entry = e;
  return true;
}

std::vector<std::string> ApplicationDirs() {
  std::vector<std::string> dirs;
  std::string home = Env("XDG_DATA_HOME");
  if (home.empty() || home[0] != '/') {
    const std::string h = Env("HOME");
    home = h.empty() ? std::string() : h + "/.local/share";
  }
  if (!home.empty()) dirs.push_back(home + "/applications");
  std::string data = Env("XDG_DATA_DIRS");
  if (data.empty()) data = "/usr/local/share:/usr/share";
  std::string_view rest = data;
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    if (!dir.empty() && dir[0] == '/') dirs.push_back(std::string(dir) + "/applications");
  }
  return dirs;
}

EditorCommand ChooseTextEditor(const std::string& defaultApp, const std::string& visual,
                               const std::string& editor,
                               const std::vector<std::string>& applicationDirs) {
  DesktopEntry entry;
  if (FindDesktopEntry(defaultApp, applicationDirs, &entry) && !entry.terminal)
    return {entry.exec, BaseName(entry.exec.front())};
  for (const std::string* variable : {&visual, &editor}) {
    std::vector<std::string> argv = SplitExec(*variable);
    if (argv.empty()) continue;
    const std::string name = BaseName(argv.front());
    if (IsGraphicalProgram(name, applicationDirs)) return {argv, name};
  }
  return {{}, "texteditor"};
}

std::string DefaultTextPlainApp() {
  std::string id = FirstLineOf({"xdg-mime", "query", "default", "text/plain"}, kAskTimeoutMs);
  if (EndsWithDesktop(id)) return id;
  // gio: "Default application for “text/plain”: org.gnome.gedit.desktop"
  const std::string line = FirstLineOf({"gio", "mime", "text/plain"}, kAskTimeoutMs);
  const std::size_t blank = line.rfind(' ');
  id = blank == std::string::npos ? line : line.substr(blank + 1);
  return EndsWithDesktop(id) ? id : std::string();
}

StartResult StartProgramByName(std::string_view name) {
  const std::string path = FindProgram(name, OwnProgramDir(), Env("PATH"));
  if (path.empty()) return {false, kStartNotFound, std::string(name)};
  return StartDetached({path});
}

StartResult StartDefaultTextEditor() {
  EditorCommand c =
      ChooseTextEditor(DefaultTextPlainApp(), Env("VISUAL"), Env("EDITOR"), ApplicationDirs());
  if (c.argv.empty()) return {false, kStartNotFound, c.word};
  std::string& program = c.argv.front();
  // An entry names its program by an absolute path or by a name on the
  // search path; a relative path would depend on the current folder.
  if (program[0] != '/') program = FindProgram(program, std::string(), Env("PATH"));
  if (program.empty()) return {false, kStartNotFound, c.word};
  StartResult r = StartDetached(c.argv);
  r.program = c.word;
  return r;
}

}  // namespace platform
