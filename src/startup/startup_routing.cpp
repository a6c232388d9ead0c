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

bool StartupRouting::Step(const std::function<void()>& step) { return Run(step, nullptr); }

bool StartupRouting::Step(const std::function<void()>& step, const std::string& name) {
  return Run(step, &name);
}

bool StartupRouting::Run(const std::function<void()>& step, const std::string* name) {
  ErrorRecord failure;
  try {
    step();
    return true;
  } catch (const std::exception&) {
    failure = CurrentFailure("Form.Load");
  }
  failed_ = true;
  if (IsNotFoundNumber(failure.Number)) {
    notices_.ShowInfo("Couldn't find file specified in command-line: " +
                      ShownName(name ? *name : typed_) + std::to_string(failure.Number));
    throw EndOfProgram{2};
  }
  notices_.ShowError(ErrorText(failure) + (name ? " in file: " + ShownName(*name) : ""));
  return false;
}

void StartupRouting::RequireFile(FileSystem& fs, const std::string& name) {
  bool exists = false;
  const auto test = [&] { exists = FileExists(fs, name); };
  if (NoFileCanHave(name)) {
    Step(test);
  } else if (!Step(test, name)) {
    // The file may well be there: it is not called missing.
    throw EndOfProgram{1};
  }
  if (exists) return;
  // Something stands there (a folder, a FIFO, a device): it is not missing,
  // and saying so would send the user looking for the wrong fault.
  FileFacts facts;
  if (fs.FactsOfPath(name, true, facts) == 0) RefuseNotAFile(name, facts.kind);
  Step([] { Raise(ErrNoFile, "Form.Load", "No file"); });
}

void StartupRouting::RefuseNotAFile(const std::string& name, EntryKind kind) {
  failed_ = true;
  notices_.ShowInfo("Couldn't open " + ShownName(name) +
                    (kind == EntryKind::Folder ? ": it is a folder, not a file."
                                               : ": it is not an ordinary file."));
  throw EndOfProgram{2};
}

}  // namespace wexpan
