// What a run told its observer, as short lines a test compares whole.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/run.h"

namespace wexpan::test {

// Each outcome as "NAME STATUS[ in place][ restored][ NUMBER]" in list
// order, NAME the listed name's last part (left out when `withNames` is
// false); the number is the failure's, for anything but a missing file.
class OutcomeRecorder : public RunObserver {
 public:
  explicit OutcomeRecorder(bool withNames = true) : withNames_(withNames) {}

  void FileDone(const FileOutcome& outcome) override {
    std::string line;
    if (withNames_) line = std::filesystem::path(outcome.Name).filename().string() + " ";
    line += StatusWord(outcome.Status);
    if (outcome.Status == FileStatus::Written && outcome.InPlace) line += " in place";
    if (outcome.Restored) line += " restored";
    if (outcome.Error && outcome.Status != FileStatus::Missing) {
      line += " " + std::to_string(outcome.Error->Number);
    }
    lines.push_back(line);
  }

  std::string Joined() const {
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : ", ") + line;
    return joined;
  }

  std::vector<std::string> lines;

 private:
  bool withNames_;
};

}  // namespace wexpan::test
