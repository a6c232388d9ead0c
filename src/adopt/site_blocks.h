// The blocks a whole site holds, kind by kind, found as a run would find
// them: the kinds come from the pages' comments (page_kinds.h), and each
// kind's blocks from its tags, as its splice finds them.
//
// Each page is read once, as a run reads it, and not kept: its blocks are
// found with the kinds it pairs up itself. Only a page that holds a tag of
// a kind it does not pair up, or that a kind's final end tag or mode does
// not fit, is read a second time once every kind is known.
//
//   pages a.html "<!-- m -->x<!-- /m -->" and b.html "<!-- m -->y":
//   // kinds {m}: texts {"x"}, pages {{0, {0}}}, leftOut {{1, MissingEnd, 1}}
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "adopt/page_kinds.h"
#include "text/tag_splice.h"

namespace wexpan {

// A page of the site.
struct SitePage {
  std::string name;      // from the site's folder, as a pattern there names it ("docs/a.html")
  std::string path;      // as the pages are opened, absolute
  std::string folder;    // the folder links are fitted to (fitted_text.h: PageFolder)
  std::string encoding;  // the encoding the page declares (charset.h); set by FindSiteBlocks
};

// Why a page is kept out of one kind's tag file: an update would refuse it
// or lose a block.
enum class LeftOutReason {
  MissingEnd,  // a start tag without its end tag behind it
  Overlap,     // its block and one of another kind reach into each other
  Holds,       // its block holds a block of another kind
  Unlistable,  // no line of a list can name it alone (page_list.h)
  NoText,      // every copy of the kind holds a tag of a kind: none can be its text
};

struct LeftOutPage {
  std::size_t page = 0;  // index into the pages
  LeftOutReason reason = LeftOutReason::MissingEnd;
  std::size_t line = 0;   // of the start tag concerned, from 1
  std::size_t other = 0;  // the other kind, for Overlap and Holds
};

// A kind's blocks in one page: the text of each, as an index into the
// kind's distinct texts.
struct PageBlocks {
  std::size_t page = 0;
  std::vector<std::uint32_t> texts;
};

struct KindBlocks {
  PageKind kind;
  // Shared for the library convention, and for comment pairs that close
  // with the same end tag as another kind.
  EndTagMode mode = EndTagMode::Strict;
  std::vector<std::string> texts;          // the distinct texts, in the order first met
  std::vector<std::size_t> textFirstPage;  // the page that first holds each
  std::vector<std::size_t> textBlocks;     // how many blocks hold each
  std::vector<PageBlocks> pages;           // in page order
  std::vector<LeftOutPage> leftOut;        // in page order
};

struct EditableRegion {
  std::string name;
  std::size_t pages = 0;
};

struct SiteBlocks {
  std::vector<KindBlocks> kinds;  // in the order they are first met
  std::vector<EditableRegion> editable;
};

// Sets `text` to the whole of page `page`; false when it cannot be read
// (the page then holds no block). Called from several threads at once,
// never twice at once for one page.
using ReadSitePage = std::function<bool(std::size_t page, std::string& text)>;

// The kinds of `pages` and their blocks, each page read through `read`;
// sets each page's encoding. A kind is known by its start tag; where pages
// close it differently, the end tag most pages use is its own and the
// others break it. The pages are read by `workers` threads (at least one);
// the result does not depend on how many.
SiteBlocks FindSiteBlocks(std::vector<SitePage>& pages, const ReadSitePage& read,
                          std::size_t workers);

}  // namespace wexpan
