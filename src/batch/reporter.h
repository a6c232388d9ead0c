// What the core may tell the user: a piece of information or a failure.
//
// The core never asks anything and never opens a window; the start-up's
// Notices (startup/notices.h) is one Reporter among the program's seams.
#pragma once

#include <string>

namespace wexpan {

class Reporter {
 public:
  virtual ~Reporter() = default;
  // Information: a summary, a file that was not found. Returns once seen.
  virtual void ShowInfo(const std::string& text) = 0;
  // A failure, worded for the user. Returns once seen.
  virtual void ShowError(const std::string& text) = 0;
};

}  // namespace wexpan
