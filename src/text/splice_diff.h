// The change a splice (or several, one for each kind of block) would make
// to one file, as a unified diff that `patch -p0` applies:
//
//   SpliceDiff("a.html", "x\n<s>old</s>\ny\n", "<s>", "</s>", "new")
//   // "--- a.html\n+++ a.html\n@@ -1,3 +1,3 @@\n x\n-<s>old</s>\n+<s>new</s>\n y\n"
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/tag_splice.h"

namespace wexpan {

// The unified diff that turns `oldText` into what UpdateTags gives for the
// same tags, between text and mode, under the name `name` on both header
// lines (in double quotes, escaped as `diff -u` does, when it holds blanks,
// quotes, backslashes or control characters); the empty text when the splice would not change it.
// Hunks have three lines of context and are joined when their context meets, as `diff -u` prints
// them; line ends are kept byte for byte and a last line without a line break is marked "\ No
// newline at end of file". Throws what the splice throws (an empty tag, a missing end tag).
std::string SpliceDiff(std::string_view name, std::string_view oldText, std::string_view tagStart,
                       std::string_view tagEnd, std::string_view between,
                       EndTagMode mode = EndTagMode::Strict);

// The same for the blocks `which` of `blocks` (all when empty) applied in
// turn, as a run applies them: one diff for the page with all its hunks.
std::string SpliceDiff(std::string_view name, std::string_view oldText,
                       const std::vector<BlockJob>& blocks,
                       const std::vector<std::size_t>& which = {});

}  // namespace wexpan
