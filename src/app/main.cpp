// Wexpan: keeps one marked block of text identical across a set of HTML files.
//
// This program does the work of a console run itself and loads no Qt
// library; when a window or a message box is wanted it hands over to the
// window program (window_program.h).
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "adopt/adopt.h"
#include "app/display_check.h"
#include "app/program_file_system.h"
#include "app/window_program.h"
#include "base/error.h"
#include "batch/run_context.h"
#include "document/tag_document.h"
#include "startup/command_line.h"
#include "startup/program_answers.h"
#include "startup/startup.h"
#include "startup/terminal_notices.h"

int main(int argc, char** argv) {
  const wexpan::RunContext context{wexpan::ProgramFileSystem()};
  const wexpan::Request request = wexpan::ReadProgramArguments(context.fs, argc, argv);
  if (const std::optional<int> answered =
          wexpan::AnswerWithoutStarting(request, std::cout, std::cerr)) {
    return *answered;
  }
  if (request.adopt) {
    return wexpan::AdoptSite({request.paths[0], request.into, request.check, {}}, context.fs,
                             std::cout, std::cerr);
  }
  // A display that does not answer is as good as none; a window program
  // that dies before its display is open leaves the run to this program.
  wexpan::UniqueFd display =
      wexpan::WantsWindowProgram(request) ? wexpan::AnsweringDisplay() : wexpan::UniqueFd();
  if (display) {
    const std::string window = wexpan::WindowProgramPath();
    const wexpan::WindowRun run =
        window.empty() ? wexpan::WindowRun{} : wexpan::RunWindowProgram(window, argv);
    if (run.end == wexpan::WindowRun::End::Finished) return run.status;
    if (run.end == wexpan::WindowRun::End::NotStarted) {
      std::cerr << "Wexpan: the window program " << (window.empty() ? "wexpan-window" : window)
                << " could not be started"
                << (window.empty() ? std::string(": it is not installed")
                                   : ": " + std::string(std::strerror(run.error)))
                << "; a batch action still runs with --console.\n";
      return wexpan::kExitNotFound;
    }
    std::cerr << "Wexpan: the window program ended (status " << run.status
              << ") before its display was open; going on without a window.\n";
    display.reset();
  }

  wexpan::TagDocument doc;
  wexpan::TerminalNotices notices(std::cerr);
  const wexpan::StartupOutcome outcome = wexpan::RunStartup(
      context, request, doc, notices, wexpan::Terminal{&std::cout, &std::cerr, true});
  if (!outcome.runWindow) return outcome.exitStatus;
  std::cerr << (request.console ? "Wexpan: the main window does not open with --console"
                                : "Wexpan: the main window needs a display (DISPLAY or "
                                  "WAYLAND_DISPLAY) that answers; none does");
  if (!request.siteFolder.empty()) {
    // A site's workspace has its counterparts on the command line.
    std::cerr << "; to check the site without one: wexpan update --check " << request.siteFolder
              << ", and to update it: wexpan update " << request.siteFolder << ".\n";
  } else {
    std::cerr << "; to work without one, name a tag file and an action: "
                 "/tag/FILE/tag/ with /update/, /clear/ or /import/FILE/import/.\n";
  }
  return wexpan::kExitNotFound;
}
