// The number an error box shows for a failure, for tests that pin it.
#pragma once

#include <string>

#include "base/error.h"

namespace wexpan::test {

// The last word of ErrorText(failure): "53" for a file not found.
inline std::string ShownNumber(const ErrorRecord& failure) {
  const std::string text = ErrorText(failure);
  return text.substr(text.rfind(' ') + 1);
}

}  // namespace wexpan::test
