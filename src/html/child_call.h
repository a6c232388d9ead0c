// Work that may end the whole process, done in a child process instead, so
// that its failure becomes a value.
//
//   const ChildOutcome out = RunInChild([&] { return ParseWithCrashyLibrary(text); });
//   if (!out.returned) ...   // out.signal == SIGABRT: the library gave up on `text`
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace wexpan {

// What became of the work run in a child.
struct ChildOutcome {
  bool returned = false;  // the work returned, and `output` holds everything it gave
  int signal = 0;         // otherwise, the signal that ended the child (an abort, a crash)
  int exitStatus = 0;     // or its exit status when it ended without returning
  std::string output;     // what the work returned
};

// Runs `work` in a forked copy of this process and hands back what it
// returned. The copy starts with the default action for the signals of a
// crash, so that an abort in it is only its own end, and it leaves through
// _exit (no exit handlers, no flushing of inherited buffers). Its standard
// error goes to /dev/null, except in sanitizer builds, where a report must
// be seen; an exception out of `work` ends it with status 1.
// `work` must be safe in a child of a process with threads: no locks but
// malloc's, nothing that another thread may hold. Throws the file error when
// the child cannot be started or its output cannot be read.
ChildOutcome RunInChild(const std::function<std::string()>& work);

// Writes all `size` bytes of `data` to the descriptor `fd` (a pipe to or
// from a child), going on after an interrupted or short write; false when a
// write fails or writes nothing.
bool WriteAll(int fd, const char* data, std::size_t size);

}  // namespace wexpan
