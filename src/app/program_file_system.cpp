/*
 * Supplies the real file system, built once, as the program's own.
 */
#include "app/program_file_system.h"

#include "storage/real_file_system.h"

namespace wexpan {

FileSystem& ProgramFileSystem() {
  static RealFileSystem real;
  return real;
}

}  // namespace wexpan
