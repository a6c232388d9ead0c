#include "adopt/site_blocks.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "text/block_scanner.h"

namespace wexpan {

namespace {

struct KindSeen {
  PageKind kind;
  std::size_t firstPage = 0;
  std::map<std::string, std::size_t> endTags;  // how many pages close it so
};

std::vector<KindBlocks> KindsOfSite(const std::vector<SitePage>& pages,
                                    std::vector<EditableRegion>& editable) {
  std::vector<KindSeen> seen;
  std::unordered_map<std::string, std::size_t> byStart;
  std::map<std::string, std::size_t> editablePages;
  std::vector<std::string> editableOrder;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    PageKinds found = FindPageKinds(pages[i].Text);
    for (PageKind& kind : found.Kinds) {
      auto [it, added] = byStart.try_emplace(kind.TagStart, seen.size());
      if (added) seen.push_back({kind, i, {}});
      ++seen[it->second].endTags[kind.TagEnd];
    }
    for (std::string& name : found.Editable) {
      if (editablePages[name]++ == 0) editableOrder.push_back(name);
    }
  }
  for (const std::string& name : editableOrder) editable.push_back({name, editablePages[name]});

  std::vector<KindBlocks> kinds;
  std::map<std::string, std::size_t> endUses;
  for (KindSeen& s : seen) {
    // Ties go to the end tag met first, as the page order shows it.
    std::size_t best = 0;
    for (const auto& [end, count] : s.endTags) best = std::max(best, count);
    KindBlocks k;
    k.Kind = std::move(s.kind);
    if (s.endTags[k.Kind.TagEnd] != best) {
      for (const auto& [end, count] : s.endTags) {
        if (count == best) {
          k.Kind.TagEnd = end;
          break;
        }
      }
    }
    ++endUses[k.Kind.TagEnd];
    kinds.push_back(std::move(k));
  }
  for (KindBlocks& k : kinds) {
    // Kinds that close alike must each look for their end tag behind their
    // own start tag, or the run refuses them.
    if (k.Kind.Convention == KindConvention::Library || endUses[k.Kind.TagEnd] > 1) {
      k.Mode = EndTagMode::Shared;
    }
  }
  return kinds;
}

struct Span {
  std::size_t start, end, kind;
};

// The blocks of each kind on a page the scanner cannot take whole: each
// kind on its own, as its splice finds them, and then the kinds whose
// blocks meet.
void ScanKindByKind(std::size_t page, std::string_view text, std::vector<KindBlocks>& kinds,
                    std::vector<PageBlocks>& found) {
  std::vector<Span> spans;
  std::set<std::size_t> out;
  for (std::size_t k = 0; k < kinds.size(); ++k) {
    const PageKind& kind = kinds[k].Kind;
    if (text.find(kind.TagStart) == std::string_view::npos) continue;
    std::vector<Span> own;
    try {
      FindBlocks(kind.TagStart, kind.TagEnd, text, kinds[k].Mode,
                 [&](std::size_t start, std::size_t end) {
                   own.push_back({start, end, k});
                 });
    } catch (const MissingTagEnd& e) {
      kinds[k].LeftOut.push_back({page, LeftOutReason::MissingEnd, LineOf(text, e.startAt()), 0});
      out.insert(k);
      continue;
    }
    spans.insert(spans.end(), own.begin(), own.end());
  }
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) {
    return a.start != b.start ? a.start < b.start : a.end > b.end;
  });
  const auto leaveOut = [&](std::size_t k, LeftOutReason why, std::size_t at, std::size_t other) {
    if (out.insert(k).second) kinds[k].LeftOut.push_back({page, why, LineOf(text, at), other});
  };
  for (std::size_t i = 0; i < spans.size(); ++i) {
    for (std::size_t j = i + 1; j < spans.size() && spans[j].start < spans[i].end; ++j) {
      const Span& outer = spans[i];
      const Span& inner = spans[j];
      if (outer.kind == inner.kind) continue;
      if (inner.end <= outer.end) {
        // The inner block can still be kept; the outer one's text would
        // carry the inner's tags into every page.
        leaveOut(outer.kind, LeftOutReason::Holds, outer.start, inner.kind);
      } else {
        leaveOut(outer.kind, LeftOutReason::Overlap, inner.start, inner.kind);
        leaveOut(inner.kind, LeftOutReason::Overlap, inner.start, outer.kind);
      }
    }
  }
  for (const Span& s : spans) {
    if (out.count(s.kind)) continue;
    const PageKind& kind = kinds[s.kind].Kind;
    const std::size_t from = s.start + kind.TagStart.size();
    found[s.kind].Texts.push_back(text.substr(from, s.end - kind.TagEnd.size() - from));
  }
}

}  // namespace

SiteBlocks FindSiteBlocks(const std::vector<SitePage>& pages) {
  SiteBlocks site;
  site.Kinds = KindsOfSite(pages, site.Editable);
  std::vector<BlockJob> jobs;
  for (const KindBlocks& k : site.Kinds) {
    BlockJob job;
    job.TagStart = k.Kind.TagStart;
    job.TagEnd = k.Kind.TagEnd;
    job.Mode = k.Mode;
    jobs.push_back(job);
  }
  const BlockScanner scanner(jobs);
  std::vector<BlockSpan> spans;
  std::vector<PageBlocks> found(site.Kinds.size());
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const std::string_view text = pages[p].Text;
    for (PageBlocks& f : found) {
      f.Page = p;
      f.Texts.clear();
    }
    BlockOverlap overlap;
    if (scanner.Find(text, {}, spans, overlap) == ScanResult::Spans) {
      for (const BlockSpan& s : spans) {
        const BlockJob& job = jobs[s.block];
        const std::size_t from = s.start + job.TagStart.size();
        found[s.block].Texts.push_back(text.substr(from, s.end - job.TagEnd.size() - from));
      }
    } else {
      ScanKindByKind(p, text, site.Kinds, found);
    }
    for (std::size_t k = 0; k < found.size(); ++k) {
      if (!found[k].Texts.empty()) site.Kinds[k].Pages.push_back(found[k]);
    }
  }
  return site;
}

}  // namespace wexpan
