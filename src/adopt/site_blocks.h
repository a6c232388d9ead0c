// The blocks a whole site holds, kind by kind, found as a run would find
// them: the kinds come from the pages' comments (page_kinds.h), and each
// kind's blocks from its tags, with the run's own scanner.
//
//   FindSiteBlocks({{"a.html", "/s/a.html", "<!-- m -->x<!-- /m -->"},
//                   {"b.html", "/s/b.html", "<!-- m -->y"}})
//   // Kinds {m}; Blocks[0].Pages {{0, {"x"}}}, Blocks[0].LeftOut {{1, MissingEnd, 1}}
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "adopt/page_kinds.h"
#include "text/tag_splice.h"

namespace wexpan {

// A page of the site, read whole.
struct SitePage {
  std::string Name;  // from the site's folder, as a pattern there names it ("docs/a.html")
  std::string Path;  // as the pages are opened
  std::string Text;
};

// Why a page is kept out of one kind's tag file: an update would refuse it
// or lose a block.
enum class LeftOutReason {
  MissingEnd,  // a start tag without its end tag behind it
  Overlap,     // its block and one of another kind reach into each other
  Holds,       // its block holds a block of another kind
};

struct LeftOutPage {
  std::size_t Page = 0;  // index into the pages
  LeftOutReason Reason = LeftOutReason::MissingEnd;
  std::size_t Line = 0;   // of the start tag concerned, from 1
  std::size_t Other = 0;  // the other kind, for Overlap and Holds
};

// A kind's blocks in one page: the text between the tags of each.
struct PageBlocks {
  std::size_t Page = 0;
  std::vector<std::string_view> Texts;  // into the page's text
};

struct KindBlocks {
  PageKind Kind;
  // Shared for the library convention, and for comment pairs that close
  // with the same end tag as another kind.
  EndTagMode Mode = EndTagMode::Strict;
  std::vector<PageBlocks> Pages;  // in page order
  std::vector<LeftOutPage> LeftOut;
};

struct EditableRegion {
  std::string Name;
  std::size_t Pages = 0;
};

struct SiteBlocks {
  std::vector<KindBlocks> Kinds;  // in the order they are first met
  std::vector<EditableRegion> Editable;
};

// The kinds of `pages` and their blocks. A kind is known by its start tag;
// where pages close it differently, the end tag most pages use is its own
// and the others break it. The texts point into `pages`, which must
// outlive the result.
SiteBlocks FindSiteBlocks(const std::vector<SitePage>& pages);

}  // namespace wexpan
