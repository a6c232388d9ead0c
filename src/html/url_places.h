// Where URLs may stand inside the texts that hold several: a srcset, CSS,
// and a script. Each function calls `found(from, to)` for the byte range
// [from, to) of each place, in text order; what makes a place a URL (or a
// path) is left to the caller.
//
//   ForEachSrcSetUrl("a.png 1x, b.png 2x", found)      // [0, 5), [10, 15)
//   ForEachCssUrl("x:url('a.png') /* url(b) */", found)  // [7, 12)
//   ForEachScriptString("f('a.gif', \"b\") // 'c'", found)  // [3, 8), [12, 13)
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace wexpan {

using PlaceFound = std::function<void(std::size_t from, std::size_t to)>;

// The URLs of a srcset, split as browsers split them: a URL runs to the
// next space; one that ends in commas has none of its descriptors.
void ForEachSrcSetUrl(std::string_view srcset, const PlaceFound& found);

// The URLs of each url(...) of CSS, quoted (the range between the quotes)
// or not, outside comments and strings. A url() holding a backslash (a CSS
// escape) or a line break in its URL is not given.
void ForEachCssUrl(std::string_view css, const PlaceFound& found);

// The contents of the string literals ('...' and "...") of a script,
// quotes excluded, outside comments (//, /* */, and "<!--" to the end of
// its line, as browsers read old pages' scripts), template literals and
// what reads as a regular expression. A quote that its line does not close
// opens no string. Strings that hold escapes are given too: the caller
// tells them apart.
void ForEachScriptString(std::string_view script, const PlaceFound& found);

}  // namespace wexpan
