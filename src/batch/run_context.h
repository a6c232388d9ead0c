// What every run of one program shares, made once by the program's main
// and handed down by reference: to the start-up, the batch actions, the
// site runs, the window and its commands, and from them to each run.
//
//   RealFileSystem fs;
//   const RunContext context{fs};
//   RunStartup(context, request, doc, notices, terminal);
//
// A test makes its own with a file system of its choosing, a faulty one
// say, and the whole run works on that. How a run is stopped is no part of
// it: each run has its own cancel request (its observer's).
#pragma once

#include "storage/file_system.h"

namespace wexpan {

struct RunContext {
  FileSystem& fs;  // every file the program reads, writes, locks or tests
};

}  // namespace wexpan
