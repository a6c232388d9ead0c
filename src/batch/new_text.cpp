/*
 * Opens a page's replacement file only once the spliced text first differs from the old one, and
 * turns a failure to open or write into a dropped file and a recorded failure.
 */
#include "batch/new_text.h"

namespace wexpan {

std::optional<ReplacementFile> NewText::Finish() {
  if (file_) {
    try {
      file_->Finish();
    } catch (...) {
      Drop();
    }
  }
  return std::move(file_);
}

void NewText::Differ() {
  same_ = false;
  if (checkOnly_) return;
  try {
    if (opened_) {
      file_.emplace(fs_, std::move(*opened_));
    } else {
      file_.emplace(fs_, path_, &read_);
    }
  } catch (...) {
    failure_ = CurrentFailure("WriteTextFile");
    refused_ = true;
    return;
  }
  // Writes out the equal prefix held back so far.
  Write(source_.substr(0, sameLength_));
}

void NewText::Write(std::string_view piece) {
  if (!file_) return;
  try {
    file_->Append(piece);
  } catch (...) {
    Drop();
  }
}

void NewText::Drop() {
  failure_ = CurrentFailure("WriteTextFile");
  file_.reset();
}

}  // namespace wexpan
