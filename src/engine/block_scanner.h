// The blocks of several kinds in a page, found in one pass over it.
//
// A run of many tag files would otherwise read and copy each page once for
// every kind of block. One pass finds every tag of every kind (an
// Aho-Corasick automaton over all the tags); the blocks of each kind follow
// from those as the strict splice finds them. When the blocks of different
// kinds lie apart, with no tag of one kind inside a block of another,
// splicing them all at once gives what splicing one kind after another
// gives: the run's job check has made sure that no text written holds
// another kind's tag, and no tag holds another kind's. Any other page is
// left to the kind-by-kind splice, which also reports its faults.
//
//   BlockScanner scanner(job.Blocks);
//   std::vector<BlockSpan> spans;
//   if (scanner.Find(page, {}, spans)) ...  // spans in page order, one pass
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/tag_splice.h"

namespace wexpan {

// A block of the page: [start, end) spans its start tag, old content and
// end tag; `block` is its kind, an index into the scanner's blocks.
struct BlockSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t block = 0;
};

class BlockScanner {
 public:
  // For the tags of `blocks`; every block must stay alive as long as the
  // scanner. Only strict blocks are found; with a shared one Find always
  // declines.
  explicit BlockScanner(const std::vector<BlockJob>& blocks);

  // The blocks of the kinds `which` (all when empty) in `source`, in page
  // order. False, with `spans` unspecified, when the page must be spliced
  // kind by kind: blocks of different kinds meet, a tag of one kind stands
  // in a block of another, or a kind's tags do not pair up.
  bool Find(std::string_view source, const std::vector<std::size_t>& which,
            std::vector<BlockSpan>& spans) const;

 private:
  struct Tag {
    std::size_t block;
    bool start;
    std::size_t size;
  };

  bool strictOnly_ = true;
  int firstByte_ = -1;  // the first byte of every tag, when they share it
  std::vector<Tag> tags_;
  // The automaton: 256 next states for each state, and for each state the
  // tags that end there (as a range of outputs_).
  std::vector<std::int32_t> next_;
  std::vector<std::uint32_t> outputsFrom_;
  std::vector<std::uint32_t> outputs_;
};

// Streams `source` to `out` (as SpliceTags streams) with each block of
// `spans` rewritten: its kind's start tag, `between(kind)` and end tag.
template <typename Sink, typename Between>
void SpliceSpans(std::string_view source, const std::vector<BlockSpan>& spans,
                 const std::vector<BlockJob>& blocks, Between&& between, Sink&& out) {
  std::size_t p = 0;
  for (const BlockSpan& span : spans) {
    if (span.start > p) out(source.substr(p, span.start - p));
    const BlockJob& block = blocks[span.block];
    out(block.TagStart);
    const std::string_view text = between(block);
    if (!text.empty()) out(text);
    out(block.TagEnd);
    p = span.end;
  }
  if (p < source.size()) out(source.substr(p));
}

}  // namespace wexpan
