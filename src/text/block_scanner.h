// The blocks of several kinds in a page, found in one pass over it.
//
// A run of many tag files would otherwise read and copy each page once for
// every kind of block. One pass finds every tag of every kind (an
// Aho-Corasick automaton over all the tags); the blocks of each kind follow
// from those as that kind's own splice finds them, strict or with a shared
// end tag. When the blocks of different kinds lie apart, splicing them all
// at once gives what splicing one kind after another gives: the run's job
// check has made sure that no text written holds another kind's tag, and no
// tag holds another kind's. Blocks of two kinds that overlap or nest are a
// fault of the page: splicing them one kind after another would lose one of
// them. Any other page is left to the kind-by-kind splice, which also
// reports its faults.
//
//   BlockScanner scanner(job.Blocks);
//   std::vector<BlockSpan> spans;
//   BlockOverlap overlap;
//   switch (scanner.Find(page, {}, spans, overlap)) ...
//
//   <!-- m -->1<!-- f -->2<!-- /m -->3<!-- /f -->   // Overlap: m's block holds f's start
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/tag_splice.h"

namespace wexpan {

// A block of the page: [start, end) spans its start tag, old content and
// end tag; `block` is its kind, an index into the scanner's blocks.
struct BlockSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t block = 0;
};

// Two kinds whose blocks meet in a page: a start tag of kind `inner` at
// `at` stands in (or reaches into) a block of kind `outer`.
struct BlockOverlap {
  std::size_t outer = 0;
  std::size_t inner = 0;
  std::size_t at = 0;
};

enum class ScanResult {
  Spans,       // the blocks lie apart: splice them all at once
  Overlap,     // blocks of two kinds overlap or nest: the page must not be written
  KindByKind,  // anything else: splice kind by kind, which reports the page's faults
};

class BlockScanner {
 public:
  // For the tags of `blocks`; every block must stay alive as long as the
  // scanner. Blocks with empty tags, or tags too many for the table, make
  // every Find answer KindByKind.
  explicit BlockScanner(const std::vector<BlockJob>& blocks);

  // The blocks of the kinds `which` (all when empty) in `source`. Spans:
  // `spans` holds them in page order. Overlap: `overlap` says which kinds
  // and where (the first such start tag in page order). KindByKind: a
  // kind's tags do not pair up, or a stray end tag stands in another
  // kind's block; `spans` is unspecified.
  ScanResult Find(std::string_view source, const std::vector<std::size_t>& which,
                  std::vector<BlockSpan>& spans, BlockOverlap& overlap) const;

 private:
  enum class Role : std::uint8_t { Start, End, Convention };
  struct Tag {
    std::size_t block;
    Role role;
    std::size_t size;
  };

  // Each kind's blocks, or false when its tags do not pair up as its own
  // splice would find them.
  bool KindSpans(std::size_t b, const std::vector<std::vector<std::size_t>>& at,
                 std::vector<BlockSpan>& spans) const;

  bool usable_ = true;
  std::vector<EndTagMode> modes_;
  // Where each kind's tags are among tags_: its start tag at 2b, its end
  // tag at 2b + 1, and with a shared end tag its convention (when it is
  // not the start tag itself) at convention_[b].
  std::vector<std::size_t> convention_;
  int firstByte_ = -1;   // the first byte of every tag, when they share it
  int secondByte_ = -1;  // '!' when every tag begins "<!" (or so), else -1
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
    out(block.tagStart);
    const std::string_view text = between(block);
    if (!text.empty()) out(text);
    out(block.tagEnd);
    p = span.end;
  }
  if (p < source.size()) out(source.substr(p));
}

}  // namespace wexpan
