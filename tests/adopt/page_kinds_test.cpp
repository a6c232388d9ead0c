/*
 * Tests how FindPageKinds picks out the kinds of marked blocks in a page, and how NamedKind names
 * a found kind. Each found kind is flattened to its start and end tag text exactly as the page
 * wrote it, blanks and case included, and the kinds are compared in the order they were found. The
 * table rows cover the slash form and the begin/start…end form of pairs, library items that share
 * one end tag, and a kind met twice. They also cover comments that must yield nothing, such as
 * template marks. Editable regions are checked to land in their own list of names, apart from the
 * kinds.
 */
#include "adopt/page_kinds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wexpan {
namespace {

// One table row: a label streamed into any failure message, the page text, and the kinds expected
// in the order they are found.
struct KindCase {
  const char* label;
  std::string page;
  // "start|end" of each kind found, in order.
  std::vector<std::string> kinds;
};

// Turns the found kinds into "start|end" strings so a whole result compares with one EXPECT_EQ; a
// "<!-- m -->" block closed by "<!-- /m -->" gives "<!-- m -->|<!-- /m -->".
std::vector<std::string> Pairs(const PageKinds& found) {
  std::vector<std::string> pairs;
  for (const FoundKind& k : found.kinds) {
    pairs.push_back(std::string(k.tagStart) + "|" + std::string(k.tagEnd));
  }
  return pairs;
}

TEST(PageKinds, KindsAreFoundByEitherConvention) {
  // An empty expected list means the page must yield no kind at all, so each negative row fails if
  // even one pair is reported.
  const KindCase cases[] = {
      {"no comments", "<p>plain</p>", {}},
      {"slash pair", "<!-- menu -->x<!-- /menu -->", {"<!-- menu -->|<!-- /menu -->"}},
      {"begin and end, any case and blanks",
       "<!--BEGIN   Menu-->x<!-- end menu   -->",
       {"<!--BEGIN   Menu-->|<!-- end menu   -->"}},
      {"start and end",
       "<!-- start nav -->x<!-- End nav -->",
       {"<!-- start nav -->|<!-- End nav -->"}},
      // A bare name closes only with a slash, a worded one only with "end".
      {"forms do not mix", "<!-- menu -->x<!-- end menu -->", {}},
      {"start tag alone", "<!-- menu -->x", {}},
      {"end tag in front of its start", "<!-- /menu --><!-- menu -->", {}},
      {"an ordinary comment", "<!-- Google Analytics -->", {}},
      {"library items share the end tag",
       "<!-- #BeginLibraryItem \"/Library/head.lbi\" -->a<!-- #EndLibraryItem -->"
       "<!-- #BeginLibraryItem \"/Library/foot.lbi\" -->b<!-- #EndLibraryItem -->",
       {"<!-- #BeginLibraryItem \"/Library/head.lbi\" -->|<!-- #EndLibraryItem -->",
        "<!-- #BeginLibraryItem \"/Library/foot.lbi\" -->|<!-- #EndLibraryItem -->"}},
      {"a kind met twice is one kind",
       "<!-- m -->1<!-- /m --><!-- m -->2<!-- /m -->",
       {"<!-- m -->|<!-- /m -->"}},
      {"template marks are no kinds",
       "<!-- InstanceBegin template=\"/Templates/a.dwt\" --><!-- InstanceEnd -->"
       "<!-- TemplateBeginEditable name=\"x\" --><!-- TemplateEndEditable -->",
       {}},
      {"a comment holding markup names nothing", "<!-- <b> -->x<!-- /<b> -->", {}},
  };
  for (const KindCase& c : cases) {
    // EXPECT_EQ rather than ASSERT_EQ, so one failing row does not hide the rows after it.
    EXPECT_EQ(Pairs(FindPageKinds(c.page)), c.kinds) << c.label;
  }
}

TEST(PageKinds, CommentPairsAreNamedAsTheirStartTagWritesIt) {
  // The start tag has irregular blanks and title case, while the end tag is lower case; the name
  // must come from the start tag's spelling.
  const PageKinds found = FindPageKinds("<!--  Begin   Main Menu -->x<!-- end main menu -->");
  ASSERT_EQ(found.kinds.size(), 1u);
  EXPECT_EQ(NamedKind(found.kinds[0]).name, "Main Menu");
}

TEST(PageKinds, LibraryItemsAreNamedAfterTheirMaster) {
  const PageKinds found = FindPageKinds(
      "<!-- #BeginLibraryItem \"/Library/foot_orad.lbi\" -->x<!-- #EndLibraryItem -->");
  ASSERT_EQ(found.kinds.size(), 1u);
  // The name is the master's file name without its folder and ".lbi", so "/Library/foot_orad.lbi"
  // gives "foot_orad", while masterName keeps the quoted path whole.
  const PageKind kind = NamedKind(found.kinds[0]);
  EXPECT_EQ(kind.name, "foot_orad");
  EXPECT_EQ(kind.masterName, "/Library/foot_orad.lbi");
  EXPECT_EQ(kind.convention, KindConvention::Library);
}

TEST(PageKinds, EditableRegionsAreNamedOnceAndMakeNoKind) {
  // Both spellings of an editable region appear here, and the "doctitle" region appears twice.
  const PageKinds found = FindPageKinds(
      "<!-- InstanceBeginEditable name=\"doctitle\" -->t<!-- InstanceEndEditable -->"
      "<!-- #BeginEditable \"body\" -->b<!-- #EndEditable -->"
      "<!-- InstanceBeginEditable name=\"doctitle\" -->t<!-- InstanceEndEditable -->");
  EXPECT_TRUE(found.kinds.empty());
  // The names are in first-met order, and the second "doctitle" is not repeated.
  EXPECT_EQ(found.editable, (std::vector<std::string>{"doctitle", "body"}));
}

}  // namespace
}  // namespace wexpan
