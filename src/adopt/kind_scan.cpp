#include "adopt/kind_scan.h"

#include <algorithm>

namespace wexpan {

namespace {

struct Span {
  std::size_t start, end, job;
};

// The blocks of each job on a page the scanner cannot take whole: each
// kind on its own, as its splice finds them, and then the kinds whose
// blocks meet.
void ScanKindByKind(std::string_view text, const std::vector<BlockJob>& jobs,
                    std::vector<JobFound>& found) {
  std::vector<Span> spans;
  for (std::size_t j = 0; j < jobs.size(); ++j) {
    const BlockJob& job = jobs[j];
    if (text.find(job.tagStart) == std::string_view::npos) continue;
    std::vector<Span> own;
    try {
      FindBlocks(job.tagStart, job.tagEnd, text, job.mode, [&](std::size_t start, std::size_t end) {
        own.push_back({start, end, j});
      });
    } catch (const MissingTagEnd& e) {
      found[j].out = true;
      found[j].reason = LeftOutReason::MissingEnd;
      found[j].line = LineOf(text, e.startAt());
      // With a shared end tag a block that holds another kind's block fails
      // the same way: a library item the editor nested in another, told
      // from a lost end tag by the second end tag behind the inner one.
      constexpr std::size_t npos = std::string_view::npos;
      const std::size_t from = e.startAt() + job.tagStart.size();
      const std::size_t end = text.find(job.tagEnd, from);
      const std::size_t outerEnd =
          end == npos ? npos : text.find(job.tagEnd, end + job.tagEnd.size());
      const auto startIn = [&](const BlockJob& other, std::size_t a, std::size_t b) {
        return text.substr(a, b - a).find(other.tagStart) != npos;
      };
      if (outerEnd != npos && std::none_of(jobs.begin(), jobs.end(), [&](const BlockJob& other) {
            return startIn(other, end, outerEnd);
          })) {
        for (std::size_t k = 0; k < jobs.size(); ++k) {
          if (k == j || !startIn(jobs[k], from, end)) continue;
          found[j].reason = LeftOutReason::Holds;
          found[j].other = k;
          break;
        }
      }
      continue;
    }
    spans.insert(spans.end(), own.begin(), own.end());
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    return a.start != b.start ? a.start < b.start : a.end > b.end;
  });
  const auto leaveOut = [&](std::size_t j, LeftOutReason why, std::size_t at, std::size_t other) {
    if (found[j].out) return;
    found[j].out = true;
    found[j].reason = why;
    found[j].line = LineOf(text, at);
    found[j].other = other;
  };
  for (std::size_t i = 0; i < spans.size(); ++i) {
    for (std::size_t k = i + 1; k < spans.size() && spans[k].start < spans[i].end; ++k) {
      const Span& outer = spans[i];
      const Span& inner = spans[k];
      if (outer.job == inner.job) continue;
      if (inner.end <= outer.end) {
        // The inner block can still be kept; the outer one's text would
        // carry the inner's tags into every page.
        leaveOut(outer.job, LeftOutReason::Holds, outer.start, inner.job);
      } else {
        leaveOut(outer.job, LeftOutReason::Overlap, inner.start, inner.job);
        leaveOut(inner.job, LeftOutReason::Overlap, inner.start, outer.job);
      }
    }
  }
  for (const Span& s : spans) {
    if (found[s.job].out) continue;
    const std::size_t from = s.start + jobs[s.job].tagStart.size();
    found[s.job].texts.push_back(text.substr(from, s.end - jobs[s.job].tagEnd.size() - from));
  }
}

}  // namespace

KindScan::KindScan(const std::vector<std::pair<std::string_view, std::string_view>>& of,
                   const std::vector<std::uint32_t>& kindOf, const std::vector<EndTagMode>& modes)
    : kinds(kindOf) {
  tags.reserve(2 * of.size());
  for (const auto& [start, end] : of) {
    tags.emplace_back(start);
    tags.emplace_back(end);
  }
  for (std::size_t j = 0; j < of.size(); ++j) {
    BlockJob job;
    job.tagStart = tags[2 * j];
    job.tagEnd = tags[2 * j + 1];
    job.mode = modes[j];
    jobs.push_back(job);
  }
  scanner = std::make_unique<BlockScanner>(jobs);
}

void KindScan::Find(std::string_view text, std::vector<JobFound>& found,
                    std::vector<BlockSpan>& spans) const {
  found.resize(jobs.size());
  for (JobFound& f : found) {
    f.texts.clear();  // keeps its room
    f.out = false;
    f.reason = LeftOutReason::MissingEnd;
    f.line = 0;
    f.other = 0;
  }
  BlockOverlap overlap;
  if (scanner->Find(text, {}, spans, overlap) == ScanResult::Spans) {
    for (const BlockSpan& s : spans) {
      const BlockJob& job = jobs[s.block];
      const std::size_t from = s.start + job.tagStart.size();
      found[s.block].texts.push_back(text.substr(from, s.end - job.tagEnd.size() - from));
    }
  } else {
    ScanKindByKind(text, jobs, found);
  }
}

}  // namespace wexpan
