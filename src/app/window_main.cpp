// wexpan-window: the Wexpan program with its windows, started by wexpan
// when a window or a message box is wanted.
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "batch/run_context.h"
#include "site_window/workspace_main.h"
#include "startup/command_line.h"
#include "startup/program_answers.h"
#include "storage/real_file_system.h"
#include "ui/gui_main.h"

int main(int argc, char** argv) {
  wexpan::RealFileSystem fs;
  const wexpan::RunContext context{fs};
  const wexpan::Request request = wexpan::ReadProgramArguments(context.fs, argc, argv);
  if (const std::optional<int> answered =
          wexpan::AnswerWithoutStarting(request, std::cout, std::cerr)) {
    return *answered;
  }
  return wexpan::RunGui(context, argc, argv, request, [&context](const std::string& folder) {
    return wexpan::OpenWorkspace(context, folder);
  });
}
