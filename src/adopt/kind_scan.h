// The blocks of one set of kinds on one page, found as a run's splice
// finds them: with one scanner for the set while the page allows it, kind
// by kind where it does not, with the kinds whose blocks meet told apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "adopt/site_blocks.h"
#include "text/block_scanner.h"
#include "text/tag_splice.h"

namespace wexpan {

// What one scan of a page found for one of its jobs.
struct JobFound {
  std::vector<std::string_view> texts;
  bool out = false;
  LeftOutReason reason = LeftOutReason::MissingEnd;
  std::size_t line = 0;
  std::size_t other = 0;  // a job index until the page's result is stored
};

// The jobs of a set of kinds with the scanner for them, kept for the pages
// that hold the same set.
struct KindScan {
  std::vector<std::string> tags;  // where the jobs' views point: start, end, start, end...
  std::vector<BlockJob> jobs;
  std::vector<std::uint32_t> kinds;  // the kind of each job
  std::unique_ptr<BlockScanner> scanner;

  // The kinds whose tags are `of`, numbered `kindOf`, closed as `modes` say.
  KindScan(const std::vector<std::pair<std::string_view, std::string_view>>& of,
           const std::vector<std::uint32_t>& kindOf, const std::vector<EndTagMode>& modes);

  // Fills `found` with one entry for each job; `spans` is room to work in.
  void Find(std::string_view text, std::vector<JobFound>& found,
            std::vector<BlockSpan>& spans) const;
};

}  // namespace wexpan
