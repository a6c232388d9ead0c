#include "startup/startup_routing.h"

#include "engine/error.h"
#include "engine/file_io.h"
#include "engine/file_system.h"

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
  notices_.ShowError(file_.empty() ? ErrorText(failure)
                                   : ErrorText(failure) + " in file: " + ShownName(file_));
  return false;
}

bool StartupRouting::StepOnFile(const std::string& file, const std::function<void()>& step) {
  file_ = file;
  struct Forget {
    std::string& file;
    ~Forget() { file.clear(); }
  } forget{file_};
  return Step(step);
}

void StartupRouting::RequireFile(const std::string& name, const std::string& kind) {
  bool exists = false;
  Step([&] { exists = FileExists(name); });
  if (exists) return;
  FileFacts facts;
  if (FileSystem::Default().FactsOfPath(name, true, facts) == 0 &&
      facts.kind == EntryKind::Folder) {
    failed_ = true;
    notices_.ShowInfo("File specified in command-line is a folder, not a " + kind + ": " +
                      ShownName(name));
    throw EndOfProgram{2};
  }
  Step([] { Raise(ErrNoFile, "Form.Load", "No file"); });
}

}  // namespace wexpan
