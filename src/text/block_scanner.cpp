#include "text/block_scanner.h"

#include <algorithm>
#include <cstring>
#include <deque>

namespace wexpan {

namespace {

constexpr auto npos = std::string_view::npos;

// Beyond this many states the table would cost more memory than the pages
// it saves passes over; such runs splice kind by kind.
constexpr std::size_t kMostStates = 1 << 16;

// The first place in `at` (sorted) from index `i` on that is `from` or
// later, moving `i` there.
std::size_t NextFrom(const std::vector<std::size_t>& at, std::size_t& i, std::size_t from) {
  while (i < at.size() && at[i] < from) ++i;
  return i < at.size() ? at[i] : npos;
}

}  // namespace

BlockScanner::BlockScanner(const std::vector<BlockJob>& blocks) {
  std::vector<std::vector<std::uint32_t>> ends(1);
  next_.assign(256, -1);
  // A kind's start tag, end tag and, with a shared end tag, its convention
  // (kinds of one convention share that tag).
  std::vector<std::pair<std::string_view, Tag>> texts;
  modes_.reserve(blocks.size());
  convention_.assign(blocks.size(), npos);
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    if (blocks[b].tagStart.empty() || blocks[b].tagEnd.empty()) {
      usable_ = false;
      return;
    }
    modes_.push_back(blocks[b].mode);
    texts.push_back({blocks[b].tagStart, {b, Role::Start, blocks[b].tagStart.size()}});
    texts.push_back({blocks[b].tagEnd, {b, Role::End, blocks[b].tagEnd.size()}});
  }
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    const std::string_view convention = StartTagConvention(blocks[b].tagStart);
    if (blocks[b].mode != EndTagMode::Shared || convention.size() == blocks[b].tagStart.size()) {
      continue;
    }
    const auto same =
        std::find_if(texts.begin() + 2 * static_cast<std::ptrdiff_t>(blocks.size()), texts.end(),
                     [&](const auto& t) { return t.first == convention; });
    convention_[b] = static_cast<std::size_t>(same - texts.begin());
    if (same == texts.end())
      texts.push_back({convention, {b, Role::Convention, convention.size()}});
  }
  for (const auto& [tag, about] : texts) {
    std::size_t state = 0;
    for (const char c : tag) {
      std::int32_t& to = next_[state * 256 + static_cast<unsigned char>(c)];
      if (to < 0) {
        to = static_cast<std::int32_t>(ends.size());
        ends.emplace_back();
        next_.resize(next_.size() + 256, -1);
        if (ends.size() > kMostStates) {
          usable_ = false;
          return;
        }
      }
      state = static_cast<std::size_t>(next_[state * 256 + static_cast<unsigned char>(c)]);
    }
    ends[state].push_back(static_cast<std::uint32_t>(tags_.size()));
    tags_.push_back(about);
  }
  // Breadth first, each state's missing moves become those of the longest
  // proper suffix that is also a state, and it ends the tags that suffix
  // ends: the table then never backs up.
  std::vector<std::size_t> fail(ends.size(), 0);
  std::deque<std::size_t> queue;
  for (std::size_t c = 0; c < 256; ++c) {
    if (next_[c] < 0) {
      next_[c] = 0;
    } else {
      queue.push_back(static_cast<std::size_t>(next_[c]));
    }
  }
  while (!queue.empty()) {
    const std::size_t state = queue.front();
    queue.pop_front();
    const std::vector<std::uint32_t>& inherited = ends[fail[state]];
    ends[state].insert(ends[state].end(), inherited.begin(), inherited.end());
    for (std::size_t c = 0; c < 256; ++c) {
      std::int32_t& to = next_[state * 256 + c];
      const std::int32_t viaFail = next_[fail[state] * 256 + c];
      if (to < 0) {
        to = viaFail;
      } else {
        fail[static_cast<std::size_t>(to)] = static_cast<std::size_t>(viaFail);
        queue.push_back(static_cast<std::size_t>(to));
      }
    }
  }
  outputsFrom_.reserve(ends.size() + 1);
  for (const std::vector<std::uint32_t>& tags : ends) {
    outputsFrom_.push_back(static_cast<std::uint32_t>(outputs_.size()));
    outputs_.insert(outputs_.end(), tags.begin(), tags.end());
  }
  outputsFrom_.push_back(static_cast<std::uint32_t>(outputs_.size()));
  for (std::size_t t = 0; t < texts.size(); ++t) {
    const int first = static_cast<unsigned char>(texts[t].first.front());
    firstByte_ = t == 0 || firstByte_ == first ? first : -1;
    if (firstByte_ < 0) break;
  }
  // Comments all begin "<!": in a page '<' opens every element, '!' hardly
  // anything else, so looking for the second byte skips far more of it.
  if (firstByte_ >= 0) {
    secondByte_ = '!';
    for (const auto& [tag, role] : texts) {
      if (tag.size() < 2 || tag[1] != '!') secondByte_ = -1;
    }
  }
  // A move into a state that ends a tag is marked by its sign, so that the
  // scan looks at the outputs only there.
  for (std::int32_t& to : next_) {
    if (!ends[static_cast<std::size_t>(to)].empty()) to = ~to;
  }
}

bool BlockScanner::KindSpans(std::size_t b, const std::vector<std::vector<std::size_t>>& at,
                             std::vector<BlockSpan>& spans) const {
  const std::vector<std::size_t>& starts = at[2 * b];
  const std::vector<std::size_t>& ends = at[2 * b + 1];
  const std::size_t startSize = tags_[2 * b].size;
  const std::size_t endSize = tags_[2 * b + 1].size;
  std::size_t s = 0, e = 0, p = 0;
  if (modes_[b] == EndTagMode::Strict) {
    // The next start or end tag from the scan position; an end tag first is
    // a stray one.
    for (;;) {
      const std::size_t nextStart = NextFrom(starts, s, p);
      const std::size_t nextEnd = NextFrom(ends, e, p);
      const std::size_t first = std::min(nextStart, nextEnd);
      if (first == npos) return true;
      if (nextStart != first) return NextFrom(starts, s, first + 1) == npos;
      if (nextEnd == npos) return false;  // a start tag without its end tag
      p = nextEnd + endSize;
      spans.push_back({first, p, b});
    }
  }
  // With a shared end tag: the first end tag behind each start tag, and no
  // start tag of the kind's convention whole inside the content.
  const std::size_t conventionTag = convention_[b];
  const std::vector<std::size_t>& conventions = conventionTag == npos ? starts : at[conventionTag];
  const std::size_t conventionSize = conventionTag == npos ? startSize : tags_[conventionTag].size;
  std::size_t c = 0;
  for (;;) {
    const std::size_t start = NextFrom(starts, s, p);
    if (start == npos) return true;
    const std::size_t content = start + startSize;
    const std::size_t end = NextFrom(ends, e, content);
    if (end == npos) return false;
    const std::size_t inside = NextFrom(conventions, c, content);
    if (inside != npos && inside + conventionSize <= end) return false;
    p = end + endSize;
    spans.push_back({start, p, b});
  }
}

ScanResult BlockScanner::Find(std::string_view source, const std::vector<std::size_t>& which,
                              std::vector<BlockSpan>& spans, BlockOverlap& overlap) const {
  if (!usable_) return ScanResult::KindByKind;
  std::vector<char> wanted(modes_.size(), which.empty());
  for (const std::size_t b : which) wanted[b] = 1;

  // Where each tag begins, in page order (a tag's places all have its
  // size); kept from page to page for their room.
  thread_local std::vector<std::vector<std::size_t>> at;
  at.resize(std::max(at.size(), tags_.size()));
  for (std::size_t t = 0; t < tags_.size(); ++t) at[t].clear();
  const std::int32_t* next = next_.data();
  std::size_t state = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    // Out of every tag, only their common first byte can begin one.
    if (state == 0 && secondByte_ >= 0) {
      // A tag that begins at i has its second byte at i + 1.
      const char* from = source.data() + i + 1;
      const char* end = source.data() + source.size();
      const char* hit = nullptr;
      while (from < end) {
        hit = static_cast<const char*>(std::memchr(from, secondByte_, end - from));
        if (!hit || hit[-1] == static_cast<char>(firstByte_)) break;
        from = hit + 1;
        hit = nullptr;
      }
      if (!hit) break;
      i = static_cast<std::size_t>(hit - 1 - source.data());
    } else if (state == 0 && firstByte_ >= 0) {
      const void* hit = std::memchr(source.data() + i, firstByte_, source.size() - i);
      if (!hit) break;
      i = static_cast<std::size_t>(static_cast<const char*>(hit) - source.data());
    }
    const std::int32_t to = next[state * 256 + static_cast<unsigned char>(source[i])];
    if (to >= 0) {
      state = static_cast<std::size_t>(to);
      continue;
    }
    state = static_cast<std::size_t>(~to);
    for (std::uint32_t o = outputsFrom_[state]; o < outputsFrom_[state + 1]; ++o) {
      const Tag& tag = tags_[outputs_[o]];
      if (tag.role == Role::Convention || wanted[tag.block]) {
        at[outputs_[o]].push_back(i + 1 - tag.size);
      }
    }
  }

  spans.clear();
  bool allPaired = true;
  for (std::size_t b = 0; b < wanted.size(); ++b) {
    if (wanted[b] && !KindSpans(b, at, spans)) allPaired = false;
  }
  std::sort(spans.begin(), spans.end(),
            [](const BlockSpan& x, const BlockSpan& y) { return x.start < y.start; });
  // A block that begins inside another kind's block: they overlap or nest.
  for (std::size_t i = 1, outer = 0; i < spans.size(); ++i) {
    if (spans[i].start < spans[outer].end) {
      overlap = {spans[outer].block, spans[i].block, spans[i].start};
      return ScanResult::Overlap;
    }
    if (spans[i].end > spans[outer].end) outer = i;
  }
  // The block of the span that a tag at `from` of `size` bytes stands in or
  // reaches into, or none; the spans lie apart now.
  const auto spanAt = [&](std::size_t from, std::size_t size) -> const BlockSpan* {
    const auto span =
        std::upper_bound(spans.begin(), spans.end(), from,
                         [](std::size_t place, const BlockSpan& x) { return place < x.end; });
    return span != spans.end() && span->start < from + size ? &*span : nullptr;
  };
  // A start tag of one kind inside another's block, even one that begins
  // no block of its own, would be lost with the content around it.
  bool found = false;
  for (std::size_t b = 0; b < wanted.size(); ++b) {
    if (!wanted[b]) continue;
    for (const std::size_t from : at[2 * b]) {
      const BlockSpan* span = spanAt(from, tags_[2 * b].size);
      if (span && span->block != b && (!found || from < overlap.at)) {
        overlap = {span->block, b, from};
        found = true;
      }
    }
  }
  if (found) return ScanResult::Overlap;
  if (!allPaired) return ScanResult::KindByKind;
  // A stray strict end tag in another kind's block goes with it in one
  // order of splicing and fails the page in the other. Shared end tags are
  // only looked for behind their own start tags, so theirs cannot matter.
  for (std::size_t b = 0; b < wanted.size(); ++b) {
    if (!wanted[b] || modes_[b] != EndTagMode::Strict) continue;
    for (const std::size_t from : at[2 * b + 1]) {
      const BlockSpan* span = spanAt(from, tags_[2 * b + 1].size);
      if (span && span->block != b) return ScanResult::KindByKind;
    }
  }
  return ScanResult::Spans;
}

}  // namespace wexpan
