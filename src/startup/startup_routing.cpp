#include "startup/startup_routing.h"

#include "engine/error.h"
#include "engine/file_io.h"

namespace wexpan {

bool StartupRouting::Step(const std::function<void()>& step) {
  ErrorRecord failure;
  try {
    step();
    return true;
  } catch (const std::exception&) {
    failure = CurrentFailure("Form.Load");
  }
  failed_ = true;
  if (IsNotFoundNumber(failure.Number)) {
    notices_.ShowInfo("Couldn't find file specified in command-line: " + ShownName(typed_) +
                      std::to_string(failure.Number));
    throw EndOfProgram{2};
  }
  notices_.ShowError(ErrorText(failure));
  return false;
}

void StartupRouting::RequireFile(const std::string& name) {
  bool exists = false;
  Step([&] { exists = FileExists(name); });
  if (!exists) Step([] { Raise(ErrNoFile, "Form.Load", "No file"); });
}

}  // namespace wexpan
