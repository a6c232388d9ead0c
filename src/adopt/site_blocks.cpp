#include "adopt/site_blocks.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include "text/block_scanner.h"
#include "text/charset.h"

namespace wexpan {

namespace {

// What one scan of a page found for one of its jobs.
struct JobFound {
  std::vector<std::string_view> texts;
  bool out = false;
  LeftOutReason reason = LeftOutReason::MissingEnd;
  std::size_t line = 0;
  std::size_t other = 0;  // a job index until the page's result is stored
};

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
    if (text.find(job.TagStart) == std::string_view::npos) continue;
    std::vector<Span> own;
    try {
      FindBlocks(job.TagStart, job.TagEnd, text, job.Mode, [&](std::size_t start, std::size_t end) {
        own.push_back({start, end, j});
      });
    } catch (const MissingTagEnd& e) {
      found[j].out = true;
      found[j].reason = LeftOutReason::MissingEnd;
      found[j].line = LineOf(text, e.startAt());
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
    const std::size_t from = s.start + jobs[s.job].TagStart.size();
    found[s.job].texts.push_back(text.substr(from, s.end - jobs[s.job].TagEnd.size() - from));
  }
}

// The jobs of a set of kinds with the scanner for them, kept for the pages
// that hold the same set.
struct Scan {
  std::vector<std::string> tags;  // where the jobs' views point
  std::vector<BlockJob> jobs;
  std::vector<std::size_t> kinds;  // the kind of each job
  std::unique_ptr<BlockScanner> scanner;

  Scan(const std::vector<const PageKind*>& of, const std::vector<std::size_t>& kindOf,
       const std::vector<EndTagMode>& modes) {
    tags.reserve(2 * of.size());
    for (std::size_t j = 0; j < of.size(); ++j) {
      tags.push_back(of[j]->TagStart);
      tags.push_back(of[j]->TagEnd);
    }
    for (std::size_t j = 0; j < of.size(); ++j) {
      BlockJob job;
      job.TagStart = tags[2 * j];
      job.TagEnd = tags[2 * j + 1];
      job.Mode = modes[j];
      jobs.push_back(job);
    }
    kinds = kindOf;
    scanner = std::make_unique<BlockScanner>(jobs);
  }

  std::vector<JobFound> Find(std::string_view text) const {
    std::vector<JobFound> found(jobs.size());
    std::vector<BlockSpan> spans;
    BlockOverlap overlap;
    if (scanner->Find(text, {}, spans, overlap) == ScanResult::Spans) {
      for (const BlockSpan& s : spans) {
        const BlockJob& job = jobs[s.block];
        const std::size_t from = s.start + job.TagStart.size();
        found[s.block].texts.push_back(text.substr(from, s.end - job.TagEnd.size() - from));
      }
    } else {
      ScanKindByKind(text, jobs, found);
    }
    return found;
  }
};

// A kind's blocks or its leaving out, on one page.
struct KindOnPage {
  std::size_t kind = 0;
  std::string end;  // the end tag and mode the page was scanned with
  EndTagMode mode = EndTagMode::Strict;
  std::vector<std::uint32_t> texts;  // into the kind's pool
  std::optional<LeftOutPage> out;
};

class SiteScan {
 public:
  explicit SiteScan(std::size_t pages) : onPage_(pages) {}

  // The first reading of `page`: its kinds as it pairs them up itself.
  void FirstRead(std::size_t page, std::string_view text) {
    PageKinds local = FindPageKinds(text);
    for (std::string& name : local.Editable) {
      if (editablePages_[name]++ == 0) editableOrder_.push_back(name);
    }
    std::vector<const PageKind*> of;
    std::vector<std::size_t> kindOf;
    std::vector<EndTagMode> modes;
    std::map<std::string_view, int> ends;
    for (const PageKind& kind : local.Kinds) ++ends[kind.TagEnd];
    std::string key;
    for (const PageKind& kind : local.Kinds) {
      auto [it, added] = byStart_.try_emplace(kind.TagStart, seen_.size());
      if (added) seen_.push_back({kind, {}});
      ++seen_[it->second].endTags[kind.TagEnd];
      of.push_back(&kind);
      kindOf.push_back(it->second);
      modes.push_back(ModeOf(kind.Convention, ends[kind.TagEnd] > 1));
      key += kind.TagStart + '\1' + kind.TagEnd + '\1' + static_cast<char>('0' + int(modes.back()));
    }
    std::vector<std::size_t>& starts = startTags_[page];
    for (std::string_view tag : local.Tags) starts.push_back(std::hash<std::string_view>{}(tag));
    if (of.empty()) return;
    const Scan& scan = scans_.try_emplace(key, of, kindOf, modes).first->second;
    Store(page, scan, scan.Find(text));
  }

  // Settles each kind's end tag and mode; the pages whose first reading
  // does not fit them are to be read again.
  std::vector<std::size_t> Settle() {
    std::map<std::string, std::size_t> endUses;
    for (Seen& s : seen_) {
      std::size_t best = 0;
      for (const auto& [end, count] : s.endTags) best = std::max(best, count);
      if (s.endTags[s.kind.TagEnd] != best) {
        for (const auto& [end, count] : s.endTags) {
          if (count == best) {
            s.kind.TagEnd = end;
            break;
          }
        }
      }
      ++endUses[s.kind.TagEnd];
    }
    std::unordered_map<std::size_t, std::vector<std::size_t>> byHash;
    for (std::size_t k = 0; k < seen_.size(); ++k) {
      const PageKind& kind = seen_[k].kind;
      // Kinds that close alike must each look for their end tag behind
      // their own start tag, or the run refuses them.
      modes_.push_back(ModeOf(kind.Convention, endUses[kind.TagEnd] > 1));
      byHash[std::hash<std::string_view>{}(kind.TagStart)].push_back(k);
    }
    std::vector<std::size_t> again;
    for (std::size_t p = 0; p < onPage_.size(); ++p) {
      bool fits = true;
      std::set<std::size_t> local;
      for (const KindOnPage& on : onPage_[p]) {
        local.insert(on.kind);
        fits = fits && on.end == seen_[on.kind].kind.TagEnd && on.mode == modes_[on.kind];
      }
      // A start tag the page does not pair up may break a kind, or stand
      // in the block of another.
      for (std::size_t hash : startTags_[p]) {
        auto it = byHash.find(hash);
        if (it == byHash.end()) continue;
        for (std::size_t k : it->second) fits = fits && local.count(k) > 0;
      }
      if (!fits) again.push_back(p);
    }
    startTags_.clear();
    return again;
  }

  // The second reading of `page`, with every kind of the site.
  void ReadAgain(std::size_t page, std::string_view text) {
    if (!all_) {
      std::vector<const PageKind*> of;
      std::vector<std::size_t> kindOf;
      for (std::size_t k = 0; k < seen_.size(); ++k) {
        of.push_back(&seen_[k].kind);
        kindOf.push_back(k);
      }
      all_ = std::make_unique<Scan>(of, kindOf, modes_);
    }
    onPage_[page].clear();
    Store(page, *all_, all_->Find(text));
  }

  SiteBlocks Result() {
    SiteBlocks site;
    for (const std::string& name : editableOrder_) {
      site.Editable.push_back({name, editablePages_[name]});
    }
    for (std::size_t k = 0; k < seen_.size(); ++k) {
      KindBlocks blocks;
      blocks.Kind = seen_[k].kind;
      blocks.Mode = modes_[k];
      site.Kinds.push_back(std::move(blocks));
    }
    // The texts again, in the order of the pages that hold them, and only
    // those that a page's last reading found.
    std::vector<std::vector<std::uint32_t>> renumbered(seen_.size());
    for (std::size_t p = 0; p < onPage_.size(); ++p) {
      for (KindOnPage& on : onPage_[p]) {
        KindBlocks& blocks = site.Kinds[on.kind];
        if (on.out) {
          blocks.LeftOut.push_back(*on.out);
          continue;
        }
        std::vector<std::uint32_t>& number = renumbered[on.kind];
        number.resize(pools_[on.kind].texts.size(), UINT32_MAX);
        PageBlocks held{p, {}};
        for (std::uint32_t t : on.texts) {
          if (number[t] == UINT32_MAX) {
            number[t] = static_cast<std::uint32_t>(blocks.Texts.size());
            blocks.Texts.push_back(std::move(pools_[on.kind].texts[t]));
            blocks.TextFirstPage.push_back(p);
            blocks.TextBlocks.push_back(0);
          }
          ++blocks.TextBlocks[number[t]];
          held.Texts.push_back(number[t]);
        }
        blocks.Pages.push_back(std::move(held));
      }
    }
    return site;
  }

 private:
  struct Seen {
    PageKind kind;
    std::map<std::string, std::size_t> endTags;  // how many pages close it so
  };
  struct Pool {
    std::map<std::string, std::uint32_t, std::less<>> index;
    std::vector<std::string> texts;
  };

  static EndTagMode ModeOf(KindConvention convention, bool endShared) {
    return convention == KindConvention::Library || endShared ? EndTagMode::Shared
                                                              : EndTagMode::Strict;
  }

  std::uint32_t Intern(std::size_t kind, std::string_view text) {
    if (pools_.size() <= kind) pools_.resize(kind + 1);
    Pool& pool = pools_[kind];
    if (auto it = pool.index.find(text); it != pool.index.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(pool.texts.size());
    pool.texts.emplace_back(text);
    pool.index.emplace(std::string(text), id);
    return id;
  }

  void Store(std::size_t page, const Scan& scan, const std::vector<JobFound>& found) {
    for (std::size_t j = 0; j < found.size(); ++j) {
      const JobFound& f = found[j];
      if (!f.out && f.texts.empty()) continue;
      KindOnPage on;
      on.kind = scan.kinds[j];
      on.end = std::string(scan.jobs[j].TagEnd);
      on.mode = scan.jobs[j].Mode;
      if (f.out) {
        on.out = LeftOutPage{page, f.reason, f.line, scan.kinds[f.other]};
      } else {
        for (std::string_view t : f.texts) on.texts.push_back(Intern(on.kind, t));
      }
      onPage_[page].push_back(std::move(on));
    }
  }

  std::vector<Seen> seen_;
  std::unordered_map<std::string, std::size_t> byStart_;
  std::vector<EndTagMode> modes_;
  std::vector<std::vector<KindOnPage>> onPage_;
  std::unordered_map<std::size_t, std::vector<std::size_t>> startTags_;
  std::vector<Pool> pools_;
  std::unordered_map<std::string, Scan> scans_;
  std::unique_ptr<Scan> all_;
  std::map<std::string, std::size_t> editablePages_;
  std::vector<std::string> editableOrder_;
};

}  // namespace

SiteBlocks FindSiteBlocks(std::vector<SitePage>& pages, const ReadSitePage& read) {
  SiteScan scan(pages.size());
  std::string text;
  std::map<std::string, std::string> encodings;  // by the label pages declare
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (!read(p, text)) continue;
    const std::string label = DeclaredCharset(text);
    auto it = encodings.find(label);
    if (it == encodings.end()) it = encodings.emplace(label, EncodingOf(label)).first;
    pages[p].Encoding = it->second;
    scan.FirstRead(p, text);
  }
  for (std::size_t p : scan.Settle()) {
    if (read(p, text)) scan.ReadAgain(p, text);
  }
  return scan.Result();
}

}  // namespace wexpan
