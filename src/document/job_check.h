// Whether a job (a start tag, an end tag and the text to put between them)
// may run over the listed files.
//
//   JobRefusal("<!-- m -->", "<!-- /m -->", "<a href=x>Home</a>")   // nothing: it may run
//   JobRefusal("<!-- m -->", "<!-- m -->", "")   // "Tag Start must be different from Tag End!"
//
// A job may run when a second run with the same texts leaves every page it
// rewrote byte for byte as the first run left it (an update run twice, or a
// clear, which is the job with an empty between text). Jobs that fail this
// would grow pages or damage them on every further run, so they are refused
// before any file is touched. With shared end tags a second run looks for
// each end tag only behind its start tag, so fewer jobs are refused for an
// end tag; but a between text that holds the start tag's convention
// (StartTagConvention) is refused, since that mode fails a block whose
// content holds it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/tag_splice.h"

namespace wexpan {

// The words that say why the job cannot run, or nothing when it can. Checks,
// in this order: a tag that is empty or only spaces, equal tags, then any
// job that a second run in `mode` would change again, naming which text
// holds which.
std::optional<std::string> JobRefusal(std::string_view tagStart, std::string_view tagEnd,
                                      std::string_view between,
                                      EndTagMode mode = EndTagMode::Strict);

// One job of a run over several kinds of block: its texts and where it
// comes from (a tag file), for the words of a refusal.
struct RunBlock {
  std::string_view tagStart;
  std::string_view tagEnd;
  std::string_view between;
  EndTagMode mode = EndTagMode::Strict;
  std::string_view origin;
};

// Whether a run that applies several jobs to the same pages, in turn, may
// run: each job on its own as JobRefusal says, and no job writes what
// another takes for one of its tags (its start tag, text between or end
// tag holding another's start or end tag), since a second run would then
// change the pages again. Jobs that both look for one shared end tag
// behind their start tags (the library convention: each kind its own start
// tag, every kind the same end tag) are told apart by their start tags: the
// end tag each writes in its place is theirs in common, but neither start
// tag may hold or run into the other. Equal end tags without that mode are
// refused with words that name the setting. `together` lists the pairs of
// jobs (indices into `blocks`, the first smaller) that meet on at least one
// page; jobs that never meet cannot disturb each other. The words name the
// tag files.
//
//   shared, <!-- #BeginLibraryItem "/a.lbi" --> and <!-- #BeginLibraryItem "/b.lbi" -->,
//   both ending in <!-- #EndLibraryItem -->: nothing, they may run together
std::optional<std::string> RunRefusal(
    const std::vector<RunBlock>& blocks,
    const std::vector<std::pair<std::size_t, std::size_t>>& together);

}  // namespace wexpan
