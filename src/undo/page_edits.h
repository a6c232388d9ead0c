// What a run replaced on one page, as edits of the page it left: enough to
// put the old blocks back, and nothing of the rest of the page.
//
//   old: <p>x<!-- a -->old<!-- /a -->y</p>
//   new: <p>x<!-- a -->NEW TEXT<!-- /a -->y</p>
//   EditsBetween(old, new, {{"<!-- a -->", "<!-- /a -->"}})
//   // {{at 14, length 8, old "old"}}
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/tag_splice.h"
#include "undo/page_hash.h"

namespace wexpan {

// `length` bytes of the new text from `at` stood as `old` before the run.
struct BlockEdit {
  std::size_t at = 0;
  std::size_t length = 0;
  std::string old;
  bool operator==(const BlockEdit&) const = default;
};

// The tags whose blocks a run rewrote on a page, with where each end tag is
// looked for.
struct BlockTags {
  std::string_view tagStart;  // not empty
  std::string_view tagEnd;    // not empty
  EndTagMode mode = EndTagMode::Strict;
};

// The edits that turn `written` back into `old`, one for each block whose
// content differs, in the order of the page. When the blocks of `tags`
// cannot be paired up in both texts (a between text that holds a tag, say),
// the one edit is the whole page. PutBack(written, result) always gives
// `old` back.
std::vector<BlockEdit> EditsBetween(std::string_view old, std::string_view written,
                                    std::span<const BlockTags> tags);

// The edits of a page followed as its new text streams out of the splice,
// without a search and without the new text kept whole: a piece that is a
// view into `old` itself stands as it was, and whatever streams between two
// such pieces replaced what lay between them in `old`.
//
//   EditTrace trace(old);                  // old: "x<a>o</a>y"
//   trace.Add(old.substr(0, 4));           // "x<a>", from the old text
//   trace.Add(between);                    // "NEW", from elsewhere
//   trace.Add(old.substr(5));              // "</a>y", from the old text
//   trace.Finish()                         // {{at 4, length 3, old "o"}}
class EditTrace {
 public:
  explicit EditTrace(std::string_view old) : old_(old) {}
  void Add(std::string_view piece);
  // The edits that turn the text streamed into `old`, each cut down to the
  // bytes that differ, in the order of the page (as EditsBetween's).
  std::vector<BlockEdit> Finish();
  // No piece came from the old text (a page spliced kind by kind, through
  // a text of its own): then the whole new text streamed is here, and
  // EditsBetween finds its blocks.
  bool anchored() const { return anchored_; }
  std::string_view streamed() const { return run_; }
  // After Finish: the PageHash of the old text, taken as its pieces went by
  // (while they are still in the cache); nothing when the pieces did not
  // give it in order.
  std::optional<std::uint64_t> oldHash() const {
    return anchored_ && !lost_ ? std::optional<std::uint64_t>(oldHash_.Value()) : std::nullopt;
  }

 private:
  void EndRun(std::size_t oldAt);

  std::string_view old_;
  std::size_t at_ = 0;     // bytes of new text so far
  std::size_t oldAt_ = 0;  // where the old text goes on behind the last piece of it
  std::string run_;        // new bytes since the last piece of the old text
  bool lost_ = false;      // the old text's pieces came out of order
  bool anchored_ = false;  // a piece came from the old text
  std::vector<BlockEdit> edits_;
  PageHash oldHash_;
};

// Streams `written` with `edits` (in the order of the page, apart, within
// it) undone to `out`.
void PutBack(std::string_view written, const std::vector<BlockEdit>& edits,
             const std::function<void(std::string_view)>& out);

}  // namespace wexpan
