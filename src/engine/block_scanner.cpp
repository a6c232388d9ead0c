#include "engine/block_scanner.h"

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
  for (std::size_t b = 0; b < blocks.size(); ++b) {
    if (blocks[b].Mode != EndTagMode::Strict || blocks[b].TagStart.empty() ||
        blocks[b].TagEnd.empty()) {
      strictOnly_ = false;
      return;
    }
    for (const bool start : {true, false}) {
      const std::string_view tag = start ? blocks[b].TagStart : blocks[b].TagEnd;
      std::size_t state = 0;
      for (const char c : tag) {
        std::int32_t& to = next_[state * 256 + static_cast<unsigned char>(c)];
        if (to < 0) {
          to = static_cast<std::int32_t>(ends.size());
          ends.emplace_back();
          next_.resize(next_.size() + 256, -1);
          if (ends.size() > kMostStates) {
            strictOnly_ = false;
            return;
          }
        }
        state = static_cast<std::size_t>(next_[state * 256 + static_cast<unsigned char>(c)]);
      }
      ends[state].push_back(static_cast<std::uint32_t>(tags_.size()));
      tags_.push_back({b, start, tag.size()});
    }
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
  for (const Tag& tag : tags_) {
    const std::string_view text = tag.start ? blocks[tag.block].TagStart : blocks[tag.block].TagEnd;
    const int first = static_cast<unsigned char>(text.front());
    firstByte_ = &tag == tags_.data() || firstByte_ == first ? first : -1;
    if (firstByte_ < 0) break;
  }
  // A move into a state that ends a tag is marked by its sign, so that the
  // scan looks at the outputs only there.
  for (std::int32_t& to : next_) {
    if (!ends[static_cast<std::size_t>(to)].empty()) to = ~to;
  }
}

bool BlockScanner::Find(std::string_view source, const std::vector<std::size_t>& which,
                        std::vector<BlockSpan>& spans) const {
  if (!strictOnly_) return false;
  std::vector<char> wanted(tags_.size() / 2, which.empty());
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
    if (state == 0 && firstByte_ >= 0) {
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
      if (wanted[tag.block]) at[outputs_[o]].push_back(i + 1 - tag.size);
    }
  }

  // Each kind's blocks as the strict splice finds them: the next start or
  // end tag from the scan position; an end tag first is a stray one.
  spans.clear();
  for (std::size_t b = 0; b < wanted.size(); ++b) {
    if (!wanted[b]) continue;
    const std::vector<std::size_t>& starts = at[2 * b];
    const std::vector<std::size_t>& ends = at[2 * b + 1];
    std::size_t s = 0, e = 0, p = 0;
    for (;;) {
      const std::size_t nextStart = NextFrom(starts, s, p);
      const std::size_t nextEnd = NextFrom(ends, e, p);
      const std::size_t first = std::min(nextStart, nextEnd);
      if (first == npos) break;
      if (nextStart != first) {
        if (NextFrom(starts, s, first + 1) != npos) return false;  // a stray end tag
        break;
      }
      if (nextEnd == npos) return false;  // a start tag without its end tag
      p = nextEnd + tags_[2 * b + 1].size;
      spans.push_back({first, p, b});
    }
  }
  std::sort(spans.begin(), spans.end(),
            [](const BlockSpan& x, const BlockSpan& y) { return x.start < y.start; });
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].start < spans[i - 1].end) return false;
  }
  // No tag of one kind may stand in, or reach into, a block of another.
  for (std::size_t t = 0; t < tags_.size(); ++t) {
    for (const std::size_t from : at[t]) {
      const auto span =
          std::upper_bound(spans.begin(), spans.end(), from,
                           [](std::size_t place, const BlockSpan& x) { return place < x.end; });
      if (span != spans.end() && span->start < from + tags_[t].size &&
          span->block != tags_[t].block) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace wexpan
