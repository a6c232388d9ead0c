// Wexpan: keeps one marked block of text identical across a set of HTML files.
#include <cstdlib>
#include <iostream>
#include <string>

#include "document/tag_document.h"
#include "startup/startup.h"
#include "startup/terminal_notices.h"
#include "ui/gui_main.h"
#include "wexpan/version.h"

namespace {

constexpr const char* kUsage =
    "Usage: wexpan [--console] [COMMAND LINE]\n"
    "\n"
    "Keeps one marked block of text identical across a set of HTML files.\n"
    "Without a command line the main window opens on a new tag document.\n"
    "\n"
    "Command line words (in any order and letter case):\n"
    "  /tag/FILE/tag/        the tag file to open or to work on\n"
    "  /import/FILE/import/  replace the tag file's file list with a list file's, save\n"
    "  /update/              put the tag file's text between the tags of every listed file\n"
    "  /clear/               empty what stands between the tags of every listed file\n"
    "  /working/             show a brief Working notice after the action\n"
    "\n"
    "Options:\n"
    "  --console   write notices to standard error instead of message boxes\n"
    "              (the default without a display)\n"
    "  --help      show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 all went well; 1 a failure was reported; 2 a named file\n"
    "was not found, or the main window could not open.\n";

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  bool console = false;
  bool firstWord = true;
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::cout << kUsage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "Wexpan " << wexpan::kVersion << '\n';
      return 0;
    }
    if (arg == "--console") {
      console = true;
      continue;
    }
    // An empty word still takes its place: the text is shown as typed.
    if (!firstWord) commandLine += ' ';
    firstWord = false;
    commandLine += arg;
  }

  if (!console && HasDisplay()) return wexpan::RunGui(argc, argv, commandLine);

  wexpan::TagDocument doc;
  wexpan::TerminalNotices notices(std::cerr);
  wexpan::DocumentOnlyWindow window(doc);
  const wexpan::StartupOutcome outcome = wexpan::RunStartup(commandLine, doc, notices, window);
  if (!outcome.RunWindow) return outcome.ExitStatus;
  std::cerr << (console ? "Wexpan: the main window does not open with --console"
                        : "Wexpan: the main window needs a display (DISPLAY or WAYLAND_DISPLAY)")
            << "; to work without one, name a tag file and an action: "
               "/tag/FILE/tag/ with /update/, /clear/ or /import/FILE/import/.\n";
  return wexpan::kExitNotFound;
}
