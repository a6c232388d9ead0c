// What a run replaced on one page, as edits of the page it left: enough to
// put the old blocks back, and nothing of the rest of the page.
//
//   old: <p>x<!-- a -->old<!-- /a -->y</p>
//   new: <p>x<!-- a -->NEW TEXT<!-- /a -->y</p>
//   EditsBetween(old, new, {{"<!-- a -->", "<!-- /a -->"}})
//   // {{at 13, length 8, old "old"}}
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "text/tag_splice.h"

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

// Streams `written` with `edits` (in the order of the page, apart, within
// it) undone to `out`.
void PutBack(std::string_view written, const std::vector<BlockEdit>& edits,
             const std::function<void(std::string_view)>& out);

}  // namespace wexpan
