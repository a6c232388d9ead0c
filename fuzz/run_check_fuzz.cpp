// The check of a run of two or three jobs over the same pages against the
// splice itself: a run it accepts leaves every page alone on a second run,
// and splicing all its blocks in one pass gives what job after job gives
// (or fails the page, where blocks of two kinds overlap). Jobs may share one
// end tag, with and without shared end tags. Each job's own check is the job
// check's target; here each job passes it, and what is looked at is how the
// jobs meet.
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "document/job_check.h"
#include "fuzz_input.h"
#include "text/block_scanner.h"
#include "text/tag_splice.h"

namespace {

using wexpan::EndTagMode;
using wexpan::RunBlock;

// The page after every job in turn; nothing when one of them fails it.
std::optional<std::string> RunAll(const std::vector<RunBlock>& jobs, std::string page) {
  std::string next;
  for (const RunBlock& job : jobs) {
    std::int64_t count = 0;
    try {
      wexpan::UpdateTags(job.tagStart, job.tagEnd, job.between, next, page, count, job.mode);
    } catch (const wexpan::WexpanError&) {
      return std::nullopt;
    }
    page.swap(next);
  }
  return page;
}

// One pass of a run over `page`: all blocks at once when the scanner finds
// them apart, nothing when it finds blocks of two kinds that meet (the
// page fails), else kind after kind.
std::optional<std::string> OnePass(const std::vector<RunBlock>& jobs,
                                   const std::vector<wexpan::BlockJob>& blocks,
                                   const wexpan::BlockScanner& scanner, const std::string& page,
                                   bool& overlapped) {
  std::vector<wexpan::BlockSpan> spans;
  wexpan::BlockOverlap overlap;
  switch (scanner.Find(page, {}, spans, overlap)) {
    case wexpan::ScanResult::Overlap:
      overlapped = true;
      return std::nullopt;
    case wexpan::ScanResult::KindByKind:
      return RunAll(jobs, page);
    case wexpan::ScanResult::Spans:
      break;
  }
  std::string atOnce;
  wexpan::SpliceSpans(
      page, spans, blocks, [](const wexpan::BlockJob& b) { return b.between; },
      [&](std::string_view piece) { atOnce += piece; });
  return atOnce;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::size_t count = 2 + data[0] % 2;
  const EndTagMode mode = data[0] & 2 ? EndTagMode::Shared : EndTagMode::Strict;
  const bool oneEndTag = data[0] & 4;
  const auto parts = wexpan::fuzz::Split(data + 1, size - 1, 3 * count + 1);
  std::vector<RunBlock> jobs;
  std::vector<std::pair<std::size_t, std::size_t>> together;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string &s = parts[3 * i], &e = oneEndTag ? parts[1] : parts[3 * i + 1],
                      &b = parts[3 * i + 2];
    if (wexpan::JobRefusal(s, e, b, mode)) return 0;
    jobs.push_back({s, e, b, mode, "job"});
    for (std::size_t j = i + 1; j < count; ++j) together.emplace_back(i, j);
  }
  if (wexpan::RunRefusal(jobs, together)) return 0;
  const std::string& page = parts[3 * count];
  std::vector<wexpan::BlockJob> blocks;
  for (const RunBlock& job : jobs)
    blocks.push_back({job.tagStart, job.tagEnd, job.between, mode, {}, nullptr});
  const wexpan::BlockScanner scanner(blocks);
  bool overlapped = false;
  const auto once = OnePass(jobs, blocks, scanner, page, overlapped);
  if (!overlapped && once != RunAll(jobs, page)) std::abort();
  if (!once) return 0;
  if (OnePass(jobs, blocks, scanner, *once, overlapped) != once) std::abort();
  return 0;
}
