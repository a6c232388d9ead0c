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
//   // Kinds {m}: Texts {"x"}, Pages {{0, {0}}}, LeftOut {{1, MissingEnd, 1}}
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
  std::string Name;      // from the site's folder, as a pattern there names it ("docs/a.html")
  std::string Path;      // as the pages are opened, absolute
  std::string Folder;    // the folder links are fitted to (fitted_text.h: PageFolder)
  std::string Encoding;  // the encoding the page declares (charset.h); set by FindSiteBlocks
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

// A kind's blocks in one page: the text of each, as an index into the
// kind's distinct texts.
struct PageBlocks {
  std::size_t Page = 0;
  std::vector<std::uint32_t> Texts;
};

struct KindBlocks {
  PageKind Kind;
  // Shared for the library convention, and for comment pairs that close
  // with the same end tag as another kind.
  EndTagMode Mode = EndTagMode::Strict;
  std::vector<std::string> Texts;          // the distinct texts, in the order first met
  std::vector<std::size_t> TextFirstPage;  // the page that first holds each
  std::vector<std::size_t> TextBlocks;     // how many blocks hold each
  std::vector<PageBlocks> Pages;           // in page order
  std::vector<LeftOutPage> LeftOut;        // in page order
};

struct EditableRegion {
  std::string Name;
  std::size_t Pages = 0;
};

struct SiteBlocks {
  std::vector<KindBlocks> Kinds;  // in the order they are first met
  std::vector<EditableRegion> Editable;
};

// Sets `text` to the whole of page `page`; false when it cannot be read
// (the page then holds no block).
using ReadSitePage = std::function<bool(std::size_t page, std::string& text)>;

// The kinds of `pages` and their blocks, each page read through `read`;
// sets each page's Encoding. A kind is known by its start tag; where pages
// close it differently, the end tag most pages use is its own and the
// others break it.
SiteBlocks FindSiteBlocks(std::vector<SitePage>& pages, const ReadSitePage& read);

}  // namespace wexpan
