// Starting other programs: a program by name, looked up in the running
// program's own folder and on the search path, and the desktop's default
// text editor. The host (platform/host.h) starts programs through these; the
// editor command of the main window asks the host, so tests answer it there.
//
// A program is never looked up in the current folder: the data directory is
// the current folder while the program runs, and a file placed there must not
// be started by a click on "editor". Empty and relative entries of the search
// path, which name the current folder, are skipped for the same reason.
//
// The default text editor is, in this order:
//   1. the application the desktop associates with text/plain (asked of
//      `xdg-mime query default text/plain`, else of `gio mime text/plain`),
//      when its desktop entry does not run it in a terminal;
//   2. $VISUAL, then $EDITOR, when it names a graphical program: one that has
//      a desktop entry not marked as run in a terminal (gedit, kate, gvim, ...,
//      but not vi or nano, which would start with no terminal to show them).
// Desktop entries are read from $XDG_DATA_HOME/applications (default
// ~/.local/share/applications) and from each $XDG_DATA_DIRS/applications
// (default /usr/local/share:/usr/share).
//
// No Qt here; paths and texts are UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The outcome of starting a program. When it did not start, `code` is the
// nearest code of the table the editor messages are worded after:
//   0  out of memory or resources (the system could not make a process)
//   2  file not found
//   11 not a program that can be started (no execute permission, not an
//      executable format)
// and any other number is the operating system's error number.
struct StartResult {
  bool started = false;
  int code = 0;
  // The name of the program tried, without its folder ("editkvist", "gedit").
  std::string program;
};

// The start codes that have a meaning of their own.
constexpr int kStartNoResources = 0;
constexpr int kStartNotFound = 2;
constexpr int kStartPathNotFound = 3;
constexpr int kStartNotExecutable = 11;

// The path of the program `name`: in `ownDir`, else in the first absolute
// folder of `searchPath` (a PATH value, folders separated by ':') that holds
// it; "" when none does. A name with a '/' is no name to look up: "". A file
// found need not be executable: starting it then answers 11.
std::string FindProgram(std::string_view name, const std::string& ownDir,
                        std::string_view searchPath);

// The folder of the running program's executable; "" when unknown.
std::string OwnProgramDir();

// Starts the program at `argv[0]` (a path) with the other arguments, detached
// from this process: it runs on in a session of its own after this program
// ends, and leaves no zombie behind. Answers started, or the code of the
// failure (the errors of making the process and of executing the file).
StartResult StartDetached(const std::vector<std::string>& argv);

// The operating system's error number as a start code (see StartResult).
int StartCodeOfErrno(int err);

// A desktop entry's command line and whether it runs in a terminal.
struct DesktopEntry {
  std::vector<std::string> exec;  // program and arguments, field codes removed
  bool terminal = false;
};
// Reads the [Desktop Entry] group of the file at `path`; false when it has
// none or no Exec key.
bool ReadDesktopEntry(const std::string& path, DesktopEntry* entry);
// The arguments of an Exec value: split at blanks, double-quoted arguments
// unquoted, field codes (%f, %U, %i, ...) removed and "%%" read as "%". An
// argument that holds a field code, such as "--file=%f", is left out whole:
// the editor is started with no file, and an empty option would be wrong.
std::vector<std::string> SplitExec(std::string_view exec);
// The folders that hold desktop entries, most important first.
std::vector<std::string> ApplicationDirs();

// The command that starts the default text editor, and the word that names it.
struct EditorCommand {
  std::vector<std::string> argv;  // empty: no editor found
  std::string word;               // the program's name, or "texteditor" when none was found
};
// Chooses the editor as the header comment says, from the desktop's choice
// for text/plain (`defaultApp`, a desktop-entry id such as
// "org.gnome.gedit.desktop", or ""), the two variables' values and the
// folders of desktop entries. The program of the command is as the entry or
// variable names it; it is looked up when started.
EditorCommand ChooseTextEditor(const std::string& defaultApp, const std::string& visual,
                               const std::string& editor,
                               const std::vector<std::string>& applicationDirs);

// The desktop's choice for text/plain, as xdg-mime or gio answers it; "" when
// neither answers. Each is given a few seconds: one that hangs is ended and
// counts as no answer, so the editor button cannot freeze the window.
std::string DefaultTextPlainApp();

// What the host's StartProgram and StartTextEditor do.
StartResult StartProgramByName(std::string_view name);
StartResult StartDefaultTextEditor();

}  // namespace platform
