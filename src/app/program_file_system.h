// The one file system the program works on, which its main hands down.
#pragma once

#include "storage/file_system.h"

namespace wexpan {

// Made on the first call, kept to the end of the process. The program
// links the real one (program_file_system.cpp); its test build links one
// that can stop at a chosen call instead (tests/app).
FileSystem& ProgramFileSystem();

}  // namespace wexpan
