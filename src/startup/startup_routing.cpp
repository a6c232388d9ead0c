#include "startup/startup_routing.h"

#include <algorithm>
#include <climits>

#include "base/error.h"
#include "storage/file_io.h"
#include "storage/file_system.h"

namespace wexpan {

namespace {

// A name the system refuses before it looks: no file can be found by it.
bool NoFileCanHave(const std::string& name) {
  if (name.find('\0') != std::string::npos || name.size() >= PATH_MAX) return true;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    if (slash - start > NAME_MAX) return true;
    start = slash + 1;
  }
  return false;
}

}  // namespace

StepOutcome StartupRouting::Step(const std::function<void()>& step) { return Run(step, nullptr); }

StepOutcome StartupRouting::Step(const std::function<void()>& step, const std::string& name) {
  return Run(step, &name);
}

StepOutcome StartupRouting::Route(const ErrorRecord& failure) {
  return RouteFailure(failure, nullptr);
}

StepOutcome StartupRouting::Route(const ErrorRecord& failure, const std::string& name) {
  return RouteFailure(failure, &name);
}

StepOutcome StartupRouting::Run(const std::function<void()>& step, const std::string* name) {
  try {
    step();
    return {};
  } catch (const std::exception&) {
    return RouteFailure(CurrentFailure("Startup"), name);
  }
}

StepOutcome StartupRouting::RouteFailure(const ErrorRecord& failure, const std::string* name) {
  failed_ = true;
  if (IsNotFound(failure.kind)) {
    notices_.ShowInfo(NotInCommandLineText(ShownName(name ? *name : typed_), failure.kind));
    return StepOutcome::EndWith(kExitNotFound);
  }
  notices_.ShowError(ErrorText(failure) + (name ? " in file: " + ShownName(*name) : ""));
  return {StepOutcome::Next::Failed};
}

StepOutcome StartupRouting::RequireFile(FileSystem& fs, const std::string& name) {
  bool exists = false;
  const auto test = [&] { exists = FileExists(fs, name); };
  if (NoFileCanHave(name)) {
    if (const StepOutcome tested = Step(test); tested.ends()) return tested;
  } else if (const StepOutcome tested = Step(test, name); tested.ends()) {
    return tested;
  } else if (tested.next == StepOutcome::Next::Failed) {
    // The file may well be there: it is not called missing.
    return StepOutcome::EndWith(kExitFailureReported);
  }
  if (exists) return {};
  // Something stands there (a folder, a FIFO, a device): it is not missing,
  // and saying so would send the user looking for the wrong fault.
  FileFacts facts;
  if (fs.FactsOfPath(name, true, facts) == 0) return RefuseNotAFile(name, facts.kind);
  return Route(ErrorRecord{Failure::NoFile, "Startup", {}});
}

StepOutcome StartupRouting::RefuseNotAFile(const std::string& name, EntryKind kind) {
  failed_ = true;
  notices_.ShowInfo("Couldn't open " + ShownName(name) +
                    (kind == EntryKind::Folder ? ": it is a folder, not a file."
                                               : ": it is not an ordinary file."));
  return StepOutcome::EndWith(kExitNotFound);
}

}  // namespace wexpan
