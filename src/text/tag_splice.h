// The tag splice: rebuilds one file's text so that whatever stands between
// each start tag and the end tag after it is the given between text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "base/error.h"

namespace wexpan {

// A start tag without its end tag behind it: MissingTagEnd, with the
// place of that start tag in the text spliced.
class MissingTagEnd : public WexpanError {
 public:
  MissingTagEnd(ErrorRecord record, std::size_t startAt)
      : WexpanError(std::move(record)), startAt_(startAt) {}
  std::size_t startAt() const { return startAt_; }

 private:
  std::size_t startAt_;
};

// The number of the line (from 1) that holds the byte at `at` of `text`.
std::size_t LineOf(std::string_view text, std::size_t at);

namespace splice_detail {

// Position of `needle` in `hay` at or after `from`, or npos.
inline std::size_t Find(std::string_view hay, std::string_view needle, std::size_t from) {
  if (from > hay.size() || needle.size() > hay.size() - from) return std::string_view::npos;
  const void* hit = ::memmem(hay.data() + from, hay.size() - from, needle.data(), needle.size());
  return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - hay.data())
             : std::string_view::npos;
}

// Throws a MissingTagEnd for the start tag at `startAt`.
[[noreturn]] void RaiseMissingTagEnd(std::string_view tagEnd, std::size_t startAt);
[[noreturn]] void RaiseEmptyTag();

// The strict mode's blocks. The next start tag and the next end tag are
// each looked for again only once the scan has passed them, so that each
// search goes over the text once (two memmem passes take less time than
// one hand-made pass for either tag). The blocks and the failure are those
// of a search for either tag from the scan position.
template <typename OnBlock>
void FindStrictBlocks(std::string_view tagStart, std::string_view tagEnd, std::string_view source,
                      OnBlock&& block) {
  constexpr auto npos = std::string_view::npos;
  std::size_t p = 0;
  std::size_t nextStart = Find(source, tagStart, 0);
  std::size_t nextEnd = Find(source, tagEnd, 0);
  for (;;) {
    if (nextStart != npos && nextStart < p) nextStart = Find(source, tagStart, p);
    if (nextEnd != npos && nextEnd < p) nextEnd = Find(source, tagEnd, p);
    const std::size_t at = std::min(nextStart, nextEnd);
    if (at == npos) return;
    if (nextStart != at) {
      // An end tag before any start tag is a stray one, unless no start tag
      // follows at all.
      if (nextStart != npos) RaiseMissingTagEnd(tagEnd, nextStart);
      return;
    }
    // No end tag lies between the scan position and this start tag.
    if (nextEnd == npos) RaiseMissingTagEnd(tagEnd, at);
    p = nextEnd + tagEnd.size();
    block(at, p);
  }
}

}  // namespace splice_detail

// Where the end tag of a block is looked for.
enum class EndTagMode {
  // From the scan position: an end tag in front of a start tag is a stray
  // one and fails the page, which catches pages whose tags do not pair up.
  Strict,
  // From behind each start tag: end tags in front of it, such as those of
  // other kinds of block that close with the same text, are passed over.
  // A block whose old content holds a start tag of the same convention (see
  // StartTagConvention) fails the page: its own end tag is missing, and the
  // end tag found belongs to the block of that other start tag.
  Shared,
};

// What every start tag of the same convention as `tagStart` begins with:
// its text up to and including its first double quote, or the whole start
// tag when it has none. Start tags of other kinds of block that share an
// end tag differ only behind it.
//
//   StartTagConvention("<!-- #BeginLibraryItem \"/a.lbi\" -->")   // "<!-- #BeginLibraryItem \""
//   StartTagConvention("<!-- menu -->")                             // "<!-- menu -->"
inline std::string_view StartTagConvention(std::string_view tagStart) {
  const std::size_t quote = tagStart.find('"');
  return quote == std::string_view::npos ? tagStart : tagStart.substr(0, quote + 1);
}

// Calls `block(start, end)` for each block of `source` in order, where
// [start, end) spans its start tag, old content and end tag. Needs tags that
// are not empty. Throws MissingTagEnd ("Missing TagEnd: " and the end
// tag) at the first start tag with no end tag behind it, in the strict mode
// with a stray end tag in front of it, and in the shared mode when the old
// content holds the start tag's convention whole; the blocks before it have
// been reported.
//
//   shared, start <!-- #BeginLibraryItem "/a.lbi" -->, end <!-- #EndLibraryItem -->:
//   <!-- #BeginLibraryItem "/a.lbi" --> old
//   <!-- #BeginLibraryItem "/b.lbi" --> x <!-- #EndLibraryItem -->
//   // fails: taken as one block, b's start tag and content would be lost
template <typename OnBlock>
void FindBlocks(std::string_view tagStart, std::string_view tagEnd, std::string_view source,
                EndTagMode mode, OnBlock&& block) {
  constexpr auto npos = std::string_view::npos;
  if (mode == EndTagMode::Strict)
    return splice_detail::FindStrictBlocks(tagStart, tagEnd, source, block);
  const std::string_view convention = StartTagConvention(tagStart);
  std::size_t p = 0;
  for (;;) {
    const std::size_t a = splice_detail::Find(source, tagStart, p);
    if (a == npos) return;
    const std::size_t content = a + tagStart.size();
    const std::size_t z = mode == EndTagMode::Strict ? splice_detail::Find(source, tagEnd, p)
                                                     : splice_detail::Find(source, tagEnd, content);
    if (z == npos || z < a) splice_detail::RaiseMissingTagEnd(tagEnd, a);
    if (mode == EndTagMode::Shared &&
        splice_detail::Find(source.substr(0, z), convention, content) != npos) {
      splice_detail::RaiseMissingTagEnd(tagEnd, a);
    }
    p = z + tagEnd.size();
    block(a, p);
  }
}

// Streams the rebuilt text of `source` to `out`, a callable taking
// std::string_view pieces, in order. Adds 1 to `changeCount` for each block
// (a start tag and its end tag, found as `mode` says) as it is accepted. An
// empty tag throws InvalidArgument before anything is streamed.
// Throws MissingTagEnd as FindBlocks does; the blocks counted before stay
// counted and `out` has had a partial text.
template <typename Sink>
void SpliceTags(std::string_view tagStart, std::string_view tagEnd, std::string_view between,
                std::string_view source, Sink&& out, std::int64_t& changeCount,
                EndTagMode mode = EndTagMode::Strict) {
  // An empty tag is found everywhere; the splice would never end.
  if (tagStart.empty() || tagEnd.empty()) splice_detail::RaiseEmptyTag();
  std::size_t p = 0;
  FindBlocks(tagStart, tagEnd, source, mode, [&](std::size_t start, std::size_t end) {
    if (start > p) out(source.substr(p, start - p));
    ++changeCount;
    out(tagStart);
    if (!between.empty()) out(between);
    out(tagEnd);
    p = end;
  });
  if (p < source.size()) out(source.substr(p));
}

// One kind of block that a run rewrites. The texts must outlive the run.
class FittedText;
class ConvertedTexts;

struct BlockJob {
  std::string_view tagStart;             // not empty
  std::string_view tagEnd;               // not empty
  std::string_view between;              // empty to empty the blocks out
  EndTagMode mode = EndTagMode::Strict;  // where each block's end tag is looked for
  // Where the block comes from (its tag file), named in notices when a run
  // rewrites several kinds of block; empty in a run of one.
  std::string origin;
  // When set, the text for each page is this one fitted to the page's
  // folder, and `Between` is the text as written (see fitted_text.h).
  const FittedText* fitted = nullptr;
  // When set, the text is in this charset, and goes into each page that
  // declares another converted to the page's (see charset.h).
  const ConvertedTexts* converted = nullptr;
};

// Sets `result` to `source` with every block's content replaced by `between`
// (see SpliceTags, which says what it throws and counts). On failure `result`
// holds a partial text that must not be used.
void UpdateTags(std::string_view tagStart, std::string_view tagEnd, std::string_view between,
                std::string& result, std::string_view source, std::int64_t& changeCount,
                EndTagMode mode = EndTagMode::Strict);

}  // namespace wexpan
