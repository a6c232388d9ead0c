// What a run told its observer, as short lines a test compares whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

#include "batch/run.h"
#include "support/shown_number.h"

namespace wexpan::test {

// Each outcome as "NAME STATUS[ in place][ restored][ NUMBER]" in list
// order, NAME the listed name's last part (left out when `withNames` is
// false); the number is the failure's, for anything but a missing file.
// Also the blocks of each outcome and each FileStarting as "INDEX/TOTAL";
// asks the run to cancel once `cancelAfter` files have started.
class OutcomeRecorder : public RunObserver {
 public:
  explicit OutcomeRecorder(bool withNames = true) : withNames_(withNames) {}

  void FileStarting(std::size_t index, std::size_t total, const std::string&) override {
    started.push_back(std::to_string(index) + "/" + std::to_string(total));
  }

  void FileDone(const FileOutcome& outcome) override {
    std::string line;
    if (withNames_) line = std::filesystem::path(outcome.name).filename().string() + " ";
    line += StatusWord(outcome.status);
    if (outcome.status == FileStatus::Written && outcome.inPlace) line += " in place";
    if (outcome.restored) line += " restored";
    if (outcome.error && outcome.status != FileStatus::Missing) {
      line += " " + ShownNumber(*outcome.error);
    }
    lines.push_back(line);
    blocks.push_back(outcome.blocks);
  }

  bool CancelRequested() override { return started.size() >= cancelAfter; }

  std::string Joined() const {
    std::string joined;
    for (const std::string& line : lines) joined += (joined.empty() ? "" : ", ") + line;
    return joined;
  }

  // The blocks found in every file, failed ones too.
  std::int64_t AllBlocks() const {
    return std::accumulate(blocks.begin(), blocks.end(), std::int64_t{0});
  }

  std::vector<std::string> lines;
  std::vector<std::int64_t> blocks;  // each outcome's, as `lines`
  std::vector<std::string> started;
  std::size_t cancelAfter = SIZE_MAX;

 private:
  bool withNames_;
};

}  // namespace wexpan::test
