// Wexpan: keeps one marked block of text identical across a set of HTML files.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "document/tag_document.h"
#include "engine/error.h"
#include "engine/file_io.h"
#include "startup/command_line.h"
#include "startup/startup.h"
#include "startup/terminal_notices.h"
#include "ui/gui_main.h"
#include "wexpan/version.h"

namespace {

constexpr const char* kUsage =
    "Usage: wexpan [--console] [COMMAND LINE]\n"
    "       wexpan [--console] FILE.tag\n"
    "\n"
    "Keeps one marked block of text identical across a set of HTML files.\n"
    "Without a command line the main window opens on a new tag document; with\n"
    "one tag file's name alone it opens on that file.\n"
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
    "  -h, --help  show this text\n"
    "  --version   show the version\n"
    "\n"
    "Exit status: 0 all went well; 1 a failure was reported; 2 a named file\n"
    "was not found, the main window could not open, or an option is unknown.\n";

constexpr int kExitBadOption = 2;

bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> words(argv + 1, argv + argc);
  const wexpan::ProgramArguments program =
      wexpan::ReadProgramArguments(words, [](const std::string& name) {
        try {
          return wexpan::FileExists(name);
        } catch (const wexpan::WexpanError&) {
          return false;
        }
      });
  if (program.Ask == wexpan::ProgramArguments::Request::BadOption) {
    std::cerr << "Wexpan: unknown option " << program.BadOption
              << "; nothing was done. See wexpan --help.\n";
    return kExitBadOption;
  }
  if (program.Ask == wexpan::ProgramArguments::Request::Help) {
    std::cout << kUsage;
    return 0;
  }
  if (program.Ask == wexpan::ProgramArguments::Request::Version) {
    std::cout << "Wexpan " << wexpan::kVersion << '\n';
    return 0;
  }
  const bool console = program.Console;
  // The start-up reads one text; a lone tag file's name reaches it as a
  // /tag/ pair, padded so that the name's own ends cannot form a marker with
  // the pair's. Marker words inside it then count for nothing.
  const std::string commandLine =
      program.WholeTagFile ? "/tag/ " + program.CommandLine + " /tag/" : program.CommandLine;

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
