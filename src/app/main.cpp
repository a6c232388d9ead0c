// Wexpan: keeps one marked block of text identical across a set of HTML files.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/display_check.h"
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
    "Usage: wexpan [OPTION...] [COMMAND LINE]\n"
    "       wexpan [--console] FILE.tag\n"
    "       wexpan --check|--diff /tag/FILE/tag/ /update/|/clear/\n"
    "\n"
    "Keeps one marked block of text identical across a set of HTML files.\n"
    "Without a command line the main window opens on a new tag document; with\n"
    "one tag file's name alone it opens on that file.\n"
    "\n"
    "Command line words (in any order and letter case; inside a name they are\n"
    "part of it):\n"
    "  /tag/FILE/tag/        the tag file to open or to work on\n"
    "  /import/FILE/import/  replace the tag file's file list with a list file's,\n"
    "                        and save the tag file\n"
    "  /update/              put the tag file's text between the tags of every\n"
    "                        listed file\n"
    "  /clear/               empty what stands between the tags of every listed file\n"
    "  /working/             show a brief Working notice after the action\n"
    "\n"
    "Options:\n"
    "  --console         write notices to standard error instead of message boxes\n"
    "                    (the default without a display that answers)\n"
    "  --check           with /update/ or /clear/: write nothing; list on standard\n"
    "                    output each file whose blocks would change\n"
    "  --diff            as --check, but print a unified diff of each such file\n"
    "                    (patch -p0 applies it)\n"
    "  --shared-end-tag  look for each end tag behind its own start tag, so that\n"
    "                    end tags shared by other kinds of block are passed over\n"
    "  --quiet           no account line at the end of a console run\n"
    "  --no-wait         when another run holds the tag file, end at once (status 3)\n"
    "                    instead of waiting for it\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n"
    "Any other word outside the names that begins with a dash is refused.\n"
    "\n"
    "Relative names in a tag file are taken from its folder; a listed name that\n"
    "holds * or ? is a pattern (site/**/*.html takes every page below site/);\n"
    "[ ] and \\ are ordinary characters.\n"
    "\n"
    "Exit status: 0 all went well (for --check: every file up to date); 1 a\n"
    "failure was reported, nothing matched, or (--check) a file would change;\n"
    "2 a named file was not found, the main window could not open, or the\n"
    "options are wrong; 3 another run holds the tag file (--no-wait); 128+N the\n"
    "run was stopped by signal N; 141 (--check) the output was closed early.\n";

constexpr int kExitBadOption = 2;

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
  wexpan::BatchOptions options;
  options.NoWait = program.NoWait;
  options.Quiet = program.Quiet;
  options.SharedEndTag = program.SharedEndTag;
  options.Check = program.Check;
  options.Diff = program.Diff;
  options.Output = &std::cout;
  // The start-up reads one text; a lone tag file's name reaches it as a
  // /tag/ pair, padded so that the name's own ends cannot form a marker with
  // the pair's. Marker words inside it then count for nothing.
  const std::string commandLine =
      program.WholeTagFile ? "/tag/ " + program.CommandLine + " /tag/" : program.CommandLine;
  if (program.Check || program.Diff) {
    wexpan::CommandLine args;
    try {
      wexpan::LoadArgs(commandLine, args);
    } catch (const wexpan::WexpanError&) {
    }
    if (args.TagFilename.empty() || !args.ImportFilename.empty() ||
        (args.TagState != "update" && args.TagState != "clear")) {
      std::cerr << "Wexpan: --check and --diff need a tag file and /update/ or /clear/, and "
                   "no import; nothing was done. See wexpan --help.\n";
      return kExitBadOption;
    }
  }
  // A check never opens a window; a display that does not answer is as
  // good as none.
  const bool console =
      program.Console || program.Check || program.Diff || !wexpan::DisplayAnswers();
  if (!console) return wexpan::RunGui(argc, argv, commandLine, options);

  options.Status = &std::cerr;
  wexpan::TagDocument doc;
  wexpan::TerminalNotices notices(std::cerr);
  wexpan::DocumentOnlyWindow window(doc);
  const wexpan::StartupOutcome outcome =
      wexpan::RunStartup(commandLine, doc, notices, window, options);
  if (!outcome.RunWindow) return outcome.ExitStatus;
  std::cerr << (program.Console ? "Wexpan: the main window does not open with --console"
                                : "Wexpan: the main window needs a display (DISPLAY or "
                                  "WAYLAND_DISPLAY) that answers; none does")
            << "; to work without one, name a tag file and an action: "
               "/tag/FILE/tag/ with /update/, /clear/ or /import/FILE/import/.\n";
  return wexpan::kExitNotFound;
}
