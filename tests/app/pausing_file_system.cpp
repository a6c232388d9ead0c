// The file system of the test build of the program (wexpan_pausing), in
// place of program_file_system.cpp, never in the program itself: with WEXPAN_TEST_PAUSE=CALL:NAME
// in its environment the program stops itself (SIGSTOP) the first time it is about to make that
// call on a file of that name (lock, write in place, rename over it), so that a test can act on the
// disk at exactly that moment, as a hostile user would race to, and then let it go on with SIGCONT.
// With WEXPAN_TEST_LOCK_WAIT=SECONDS it waits that long in all, instead of the program's own bound,
// for other programs' locks on its pages.
#include <signal.h>

#include <cstdlib>
#include <string>

#include "app/program_file_system.h"
#include "storage/real_file_system.h"
#include "support/faulty_file_system.h"

namespace wexpan {

namespace {

using test::FaultyFileSystem;

FaultyFileSystem::Call CallNamed(const std::string& word) {
  if (word == "lock") return FaultyFileSystem::Call::Lock;
  if (word == "rename") return FaultyFileSystem::Call::RenameIn;
  return FaultyFileSystem::Call::Write;
}

FileSystem& ChosenFileSystem() {
  const char* chosen = std::getenv("WEXPAN_TEST_PAUSE");
  const char* lockWait = std::getenv("WEXPAN_TEST_LOCK_WAIT");
  if (!chosen && !lockWait) {
    static RealFileSystem real;
    return real;
  }
  const bool asked = chosen != nullptr;
  if (!asked) chosen = "";
  const std::string words = chosen;
  const std::size_t colon = words.find(':');
  const FaultyFileSystem::Call call = CallNamed(words.substr(0, colon));
  const std::string name = colon == std::string::npos ? "" : words.substr(colon + 1);
  static FaultyFileSystem pausing(
      [call, name, paused = !asked](const FaultyFileSystem::Event& e, std::size_t&) mutable {
        // A write in place is one at an offset; a temporary file's is not.
        const bool inPlace = e.call != FaultyFileSystem::Call::Write || e.offset >= 0;
        if (!paused && e.call == call && e.name == name && inPlace) {
          paused = true;
          ::raise(SIGSTOP);
        }
        return 0;
      });
  if (lockWait) pausing.lockWaitSeconds = std::atof(lockWait);
  return pausing;
}

}  // namespace

FileSystem& ProgramFileSystem() {
  static FileSystem& chosen = ChosenFileSystem();
  return chosen;
}

}  // namespace wexpan
