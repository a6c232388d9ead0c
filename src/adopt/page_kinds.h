// The kinds of marked block a hand-kept page already has, read from its
// comments.
//
// Two conventions mark blocks that stay the same from page to page:
//
//   <!-- #BeginLibraryItem "/Library/foot.lbi" --> ... <!-- #EndLibraryItem -->
//       one kind per start tag, every kind closing with the same end tag
//   <!-- menu --> ... <!-- /menu -->         <!-- begin menu --> ... <!-- end menu -->
//   <!-- start menu --> ... <!-- end menu -->
//       a pair of comments that name the block alike (the words in any
//       letter case, blanks in any number)
//
// Regions that are meant to differ from page to page are no kind:
//
//   <!-- InstanceBeginEditable name="body" -->   <!-- #BeginEditable "body" -->
//
//   FindPageKinds("<!-- menu -->a<!-- /menu --><!-- #BeginEditable \"x\" -->")
//   // kinds {{"<!-- menu -->", "<!-- /menu -->", Comment}}, editable {"x"}
//   NamedKind(kinds[0]).name   // "menu"
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wexpan {

enum class KindConvention {
  Library,  // the end tag is shared by every kind of the page
  Comment,  // a pair of comments of its own
};

// One kind of block as a page writes it: its tags byte for byte.
struct PageKind {
  std::string tagStart;
  std::string tagEnd;
  // What the block is called: the library item's file name without its
  // folders and ".lbi" ("foot"), or the name the two comments share.
  std::string name;
  KindConvention convention = KindConvention::Comment;
  // The master a library start tag names, as written ("/Library/foot.lbi");
  // empty for a comment pair.
  std::string masterName;
  bool operator==(const PageKind&) const = default;
};

// A kind as one page writes it: views of the page's two tags.
struct FoundKind {
  std::string_view tagStart;
  std::string_view tagEnd;
  KindConvention convention = KindConvention::Comment;
  bool operator==(const FoundKind&) const = default;
};

struct PageKinds {
  // Each kind whose start tag stands in front of an end tag of its own in
  // the page, once, in the order of their first start tags.
  std::vector<FoundKind> kinds;
  // The names of the page's editable regions, in page order, each once.
  std::vector<std::string> editable;
  // Every comment that reads as a start tag of either convention, paired
  // or not, in page order.
  std::vector<std::string_view> starts;
};

// The kinds and editable regions of `page`. A start tag with no end tag
// behind it makes no kind here; whether the page breaks a kind found on
// other pages is for the block scan to say.
PageKinds FindPageKinds(std::string_view page);

// The kind `found` is, with its name and master read from its start tag.
PageKind NamedKind(const FoundKind& found);

}  // namespace wexpan
