#include "adopt/site_blocks.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <unordered_map>

#include "adopt/kind_scan.h"
#include "text/block_scanner.h"
#include "text/charset.h"

namespace wexpan {

namespace {

// Finds a std::string key by a string_view, without making a string.
struct ViewHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

constexpr std::uint32_t kNone = UINT32_MAX;

// One block of a kind on a page, or the kind's leaving the page out, as
// one reading of the page found it.
struct Entry {
  std::uint32_t page = 0;
  std::uint32_t kind = 0;
  const BlockJob* job = nullptr;  // the end tag and mode the page was read with
  std::uint32_t text = kNone;     // into the kind's pool
  std::uint32_t out = kNone;      // into the pages left out
};

class SiteScan {
 public:
  explicit SiteScan(std::size_t pages) : starts_(pages), again_(pages, false) {}

  // The first reading of `page`: its kinds as it pairs them up itself.
  void FirstRead(std::size_t page, std::string_view text) {
    PageKinds local = FindPageKinds(text);
    for (std::string& name : local.editable) {
      if (editablePages_[name]++ == 0) editableOrder_.push_back(name);
    }
    for (std::string_view tag : local.starts) starts_[page].push_back(ViewHash{}(tag));
    if (local.kinds.empty()) return;
    // Pages that hold the same kinds, closed alike, share one scanner.
    endHashes_.clear();
    for (const FoundKind& kind : local.kinds) endHashes_.push_back(ViewHash{}(kind.tagEnd));
    key_.clear();
    pageModes_.clear();
    for (std::size_t k = 0; k < local.kinds.size(); ++k) {
      const FoundKind& kind = local.kinds[k];
      bool endShared = false;
      for (std::size_t o = 0; o < local.kinds.size() && !endShared; ++o) {
        endShared =
            o != k && endHashes_[o] == endHashes_[k] && local.kinds[o].tagEnd == kind.tagEnd;
      }
      pageModes_.push_back(ModeOf(kind.convention, endShared));
      key_.append(kind.tagStart)
          .append("\1")
          .append(kind.tagEnd)
          .append(pageModes_.back() == EndTagMode::Shared ? "\1s\1" : "\1t\1");
    }
    kindOf_.clear();
    for (const FoundKind& kind : local.kinds) {
      auto it = byStart_.find(kind.tagStart);
      if (it == byStart_.end()) {
        it = byStart_.emplace(std::string(kind.tagStart), seen_.size()).first;
        seen_.push_back({NamedKind(kind), {}});
      }
      Seen& seen = seen_[it->second];
      auto end = seen.endTags.find(kind.tagEnd);
      if (end == seen.endTags.end()) end = seen.endTags.emplace(std::string(kind.tagEnd), 0).first;
      ++end->second;
      kindOf_.push_back(static_cast<std::uint32_t>(it->second));
    }
    auto scan = scans_.find(key_);
    if (scan == scans_.end()) {
      std::vector<std::pair<std::string_view, std::string_view>> of;
      for (const FoundKind& kind : local.kinds) of.emplace_back(kind.tagStart, kind.tagEnd);
      scan = scans_.try_emplace(key_, of, kindOf_, pageModes_).first;
    }
    scan->second.Find(text, found_, spans_);
    Store(page, scan->second, found_);
  }

  // Takes in the first readings of `later`, whose pages all come after
  // this one's, as if this scan had read them itself. `later` must outlive
  // this scan: its entries keep pointing at its jobs.
  void Absorb(SiteScan& later) {
    std::vector<std::uint32_t> kindOf(later.seen_.size());
    for (std::size_t k = 0; k < later.seen_.size(); ++k) {
      const Seen& theirs = later.seen_[k];
      auto it = byStart_.find(theirs.kind.tagStart);
      if (it == byStart_.end()) {
        it = byStart_.emplace(theirs.kind.tagStart, seen_.size()).first;
        seen_.push_back({theirs.kind, {}});
      }
      kindOf[k] = static_cast<std::uint32_t>(it->second);
      for (const auto& [end, count] : theirs.endTags) seen_[it->second].endTags[end] += count;
    }
    std::vector<std::vector<std::uint32_t>> textOf(later.pools_.size());
    for (std::size_t k = 0; k < later.pools_.size(); ++k) {
      for (const std::string& text : later.pools_[k].texts) {
        textOf[k].push_back(Intern(kindOf[k], text));
      }
    }
    const auto outsBefore = static_cast<std::uint32_t>(outs_.size());
    for (LeftOutPage out : later.outs_) {
      out.other = kindOf[out.other];
      outs_.push_back(out);
    }
    for (Entry entry : later.entries_) {
      if (entry.text != kNone) entry.text = textOf[entry.kind][entry.text];
      if (entry.out != kNone) entry.out += outsBefore;
      entry.kind = kindOf[entry.kind];
      entries_.push_back(entry);
    }
    for (std::size_t p = 0; p < later.starts_.size(); ++p) {
      if (!later.starts_[p].empty()) starts_[p] = std::move(later.starts_[p]);
    }
    for (const std::string& name : later.editableOrder_) {
      std::size_t& pages = editablePages_[name];
      if (pages == 0) editableOrder_.push_back(name);
      pages += later.editablePages_[name];
    }
  }

  // Settles each kind's end tag and mode; the pages whose first reading
  // does not fit them are to be read again.
  std::vector<std::size_t> Settle() {
    std::map<std::string, std::size_t> endUses;
    for (Seen& s : seen_) {
      std::size_t best = 0;
      for (const auto& [end, count] : s.endTags) best = std::max(best, count);
      if (s.endTags.find(s.kind.tagEnd)->second != best) {
        for (const auto& [end, count] : s.endTags) {
          if (count == best) {
            s.kind.tagEnd = end;
            break;
          }
        }
      }
      ++endUses[s.kind.tagEnd];
    }
    std::unordered_map<std::size_t, std::vector<std::uint32_t>> byHash;
    for (std::size_t k = 0; k < seen_.size(); ++k) {
      const PageKind& kind = seen_[k].kind;
      // Kinds that close alike must each look for their end tag behind
      // their own start tag, or the run refuses them.
      modes_.push_back(ModeOf(kind.convention, endUses[kind.tagEnd] > 1));
      byHash[ViewHash{}(kind.tagStart)].push_back(static_cast<std::uint32_t>(k));
    }
    std::vector<std::uint32_t> local;
    std::size_t e = 0;
    std::vector<std::size_t> again;
    for (std::size_t p = 0; p < starts_.size(); ++p) {
      bool fits = true;
      local.clear();
      for (; e < entries_.size() && entries_[e].page == p; ++e) {
        const Entry& entry = entries_[e];
        local.push_back(entry.kind);
        fits = fits && entry.job->tagEnd == seen_[entry.kind].kind.tagEnd &&
               entry.job->mode == modes_[entry.kind];
      }
      // A start tag the page does not pair up may break a kind, or stand
      // in the block of another.
      for (std::size_t hash : starts_[p]) {
        auto it = byHash.find(hash);
        if (it == byHash.end()) continue;
        for (std::uint32_t k : it->second) {
          fits = fits && std::find(local.begin(), local.end(), k) != local.end();
        }
      }
      if (!fits) {
        again.push_back(p);
        again_[p] = true;
      }
    }
    starts_.clear();
    firstReadings_ = entries_.size();
    return again;
  }

  // The second reading of `page`, with every kind of the site.
  void ReadAgain(std::size_t page, std::string_view text) {
    if (!all_) {
      std::vector<std::pair<std::string_view, std::string_view>> of;
      std::vector<std::uint32_t> kindOf;
      for (std::size_t k = 0; k < seen_.size(); ++k) {
        of.emplace_back(seen_[k].kind.tagStart, seen_[k].kind.tagEnd);
        kindOf.push_back(static_cast<std::uint32_t>(k));
      }
      all_ = std::make_unique<KindScan>(of, kindOf, modes_);
    }
    all_->Find(text, found_, spans_);
    Store(page, *all_, found_);
  }

  SiteBlocks Result() {
    SiteBlocks site;
    for (const std::string& name : editableOrder_) {
      site.editable.push_back({name, editablePages_[name]});
    }
    for (std::size_t k = 0; k < seen_.size(); ++k) {
      KindBlocks blocks;
      blocks.kind = seen_[k].kind;
      blocks.mode = modes_[k];
      site.kinds.push_back(std::move(blocks));
    }
    // A page read again counts as that reading found it; its entries come
    // after every first reading's, so the last word is put in page order.
    std::vector<Entry> final;
    final.reserve(entries_.size());
    for (std::size_t e = 0; e < entries_.size(); ++e) {
      if (e >= firstReadings_ || !again_[entries_[e].page]) final.push_back(entries_[e]);
    }
    std::stable_sort(final.begin(), final.end(),
                     [](const Entry& a, const Entry& b) { return a.page < b.page; });
    // The texts again, in the order of the pages that hold them, and only
    // those that a page's last reading found.
    std::vector<std::vector<std::uint32_t>> renumbered(seen_.size());
    for (std::size_t e = 0; e < final.size(); ++e) {
      const Entry& entry = final[e];
      KindBlocks& blocks = site.kinds[entry.kind];
      if (entry.out != kNone) {
        blocks.leftOut.push_back(outs_[entry.out]);
        continue;
      }
      const bool samePage = e > 0 && final[e - 1].page == entry.page &&
                            final[e - 1].kind == entry.kind && final[e - 1].out == kNone;
      if (!samePage) blocks.pages.push_back({entry.page, {}});
      std::vector<std::uint32_t>& number = renumbered[entry.kind];
      number.resize(pools_[entry.kind].texts.size(), kNone);
      std::uint32_t& n = number[entry.text];
      if (n == kNone) {
        n = static_cast<std::uint32_t>(blocks.texts.size());
        blocks.texts.push_back(pools_[entry.kind].texts[entry.text]);
        blocks.textFirstPage.push_back(entry.page);
        blocks.textBlocks.push_back(0);
      }
      ++blocks.textBlocks[n];
      blocks.pages.back().texts.push_back(n);
    }
    return site;
  }

 private:
  struct Seen {
    PageKind kind;
    std::map<std::string, std::size_t, std::less<>> endTags;  // how many pages close it so
  };
  struct Pool {
    std::map<std::string, std::uint32_t, std::less<>> index;
    std::vector<std::string> texts;
  };

  static EndTagMode ModeOf(KindConvention convention, bool endShared) {
    return convention == KindConvention::Library || endShared ? EndTagMode::Shared
                                                              : EndTagMode::Strict;
  }

  std::uint32_t Intern(std::uint32_t kind, std::string_view text) {
    if (pools_.size() <= kind) pools_.resize(kind + 1);
    Pool& pool = pools_[kind];
    if (auto it = pool.index.find(text); it != pool.index.end()) return it->second;
    const auto id = static_cast<std::uint32_t>(pool.texts.size());
    pool.texts.emplace_back(text);
    pool.index.emplace(std::string(text), id);
    return id;
  }

  void Store(std::size_t page, const KindScan& scan, const std::vector<JobFound>& found) {
    const auto at = static_cast<std::uint32_t>(page);
    for (std::size_t j = 0; j < found.size(); ++j) {
      const JobFound& f = found[j];
      const std::uint32_t kind = scan.kinds[j];
      if (f.out) {
        entries_.push_back(
            {at, kind, &scan.jobs[j], kNone, static_cast<std::uint32_t>(outs_.size())});
        outs_.push_back({page, f.reason, f.line, scan.kinds[f.other]});
        continue;
      }
      for (std::string_view t : f.texts) {
        entries_.push_back({at, kind, &scan.jobs[j], Intern(kind, t), kNone});
      }
    }
  }

  std::vector<Seen> seen_;
  std::unordered_map<std::string, std::size_t, ViewHash, std::equal_to<>> byStart_;
  std::vector<EndTagMode> modes_;
  std::vector<Entry> entries_;  // in page order, then those of the pages read again
  std::vector<LeftOutPage> outs_;
  std::vector<std::vector<std::size_t>> starts_;  // the hashes of each page's start tags
  std::vector<bool> again_;
  std::size_t firstReadings_ = 0;  // the entries of first readings, before those read again
  std::vector<Pool> pools_;
  std::unordered_map<std::string, KindScan, ViewHash, std::equal_to<>> scans_;
  std::unique_ptr<KindScan> all_;
  // Room to work in, kept from page to page.
  std::string key_;
  std::vector<std::size_t> endHashes_;
  std::vector<std::uint32_t> kindOf_;
  std::vector<EndTagMode> pageModes_;
  std::vector<JobFound> found_;
  std::vector<BlockSpan> spans_;
  std::map<std::string, std::size_t> editablePages_;
  std::vector<std::string> editableOrder_;
};

// The first reading of the pages from `from` up to `to`.
void ReadPages(SiteScan& scan, std::vector<SitePage>& pages, std::size_t from, std::size_t to,
               const ReadSitePage& read) {
  std::string text;
  std::map<std::string, std::string> encodings;  // by the label pages declare
  for (std::size_t p = from; p < to; ++p) {
    if (!read(p, text)) continue;
    const std::string label = DeclaredCharset(text);
    auto it = encodings.find(label);
    if (it == encodings.end()) it = encodings.emplace(label, EncodingOf(label)).first;
    pages[p].encoding = it->second;
    scan.FirstRead(p, text);
  }
}

}  // namespace

SiteBlocks FindSiteBlocks(std::vector<SitePage>& pages, const ReadSitePage& read,
                          std::size_t workers) {
  workers = std::max<std::size_t>(1, std::min(workers, pages.size()));
  // Each worker reads a run of pages of its own into a scan of its own;
  // joined in page order, the scans are what one reader would have made.
  std::vector<std::unique_ptr<SiteScan>> scans;
  for (std::size_t w = 0; w < workers; ++w)
    scans.push_back(std::make_unique<SiteScan>(pages.size()));
  const auto bound = [&](std::size_t w) { return pages.size() * w / workers; };
  std::vector<std::exception_ptr> failed(workers);
  std::vector<std::thread> threads;
  for (std::size_t w = 1; w < workers; ++w) {
    threads.emplace_back([&, w] {
      try {
        ReadPages(*scans[w], pages, bound(w), bound(w + 1), read);
      } catch (...) {
        failed[w] = std::current_exception();
      }
    });
  }
  try {
    ReadPages(*scans[0], pages, 0, bound(1), read);
  } catch (...) {
    failed[0] = std::current_exception();
  }
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& e : failed) {
    if (e) std::rethrow_exception(e);
  }
  SiteScan& scan = *scans[0];
  for (std::size_t w = 1; w < workers; ++w) scan.Absorb(*scans[w]);

  std::string text;
  for (std::size_t p : scan.Settle()) {
    if (read(p, text)) scan.ReadAgain(p, text);
  }
  return scan.Result();
}

}  // namespace wexpan
