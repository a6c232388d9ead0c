#include "startup/window_ready.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace wexpan {

void SayWindowReady() {
  const char* value = std::getenv(kWindowReadyVariable);
  if (!value) return;
  const std::string text = value;
  ::unsetenv(kWindowReadyVariable);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return;
  const int fd = std::atoi(text.c_str());
  // Anything but a pipe's end given by the program is left alone.
  if (fd <= STDERR_FILENO) return;
  const char ready = 1;
  while (::write(fd, &ready, 1) < 0 && errno == EINTR) {
  }
  ::close(fd);
}

}  // namespace wexpan
