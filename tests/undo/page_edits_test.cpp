// The edits a run's record keeps of a page: only the blocks that changed,
// and always enough to give the old page back byte for byte.
#include "undo/page_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wexpan {
namespace {

std::string Undone(std::string_view written, const std::vector<BlockEdit>& edits) {
  std::string text;
  PutBack(written, edits, [&](std::string_view piece) { text += piece; });
  return text;
}

const BlockTags kMenu{"<!-- menu -->", "<!-- /menu -->", EndTagMode::Strict};
const BlockTags kLibraryA{"<!-- #BeginLibraryItem \"/a.lbi\" -->", "<!-- #EndLibraryItem -->",
                          EndTagMode::Shared};
const BlockTags kLibraryB{"<!-- #BeginLibraryItem \"/b.lbi\" -->", "<!-- #EndLibraryItem -->",
                          EndTagMode::Shared};

struct Case {
  const char* name;
  std::string old;
  std::string written;
  std::vector<BlockTags> tags;
  std::size_t edits;  // how many the record keeps
  bool wholePage;     // the one edit is the whole page
};

TEST(PageEdits, GiveTheOldPageBack) {
  const Case cases[] = {
      {"one block",
       "a<!-- menu -->old<!-- /menu -->b",
       "a<!-- menu -->NEW TEXT<!-- /menu -->b",
       {kMenu},
       1,
       false},
      {"several blocks, CR LF, one already holding the text",
       "<p>\r\n<!-- menu -->one\r\n<!-- /menu -->\r\n<!-- menu -->N\r\n<!-- /menu -->\r\n"
       "<!-- menu --><!-- /menu -->\r\n",
       "<p>\r\n<!-- menu -->N\r\n<!-- /menu -->\r\n<!-- menu -->N\r\n<!-- /menu -->\r\n"
       "<!-- menu -->N\r\n<!-- /menu -->\r\n",
       {kMenu},
       2,
       false},
      {"emptied out",
       "x<!-- menu -->old<!-- /menu -->y",
       "x<!-- menu --><!-- /menu -->y",
       {kMenu},
       1,
       false},
      {"kinds that share an end tag",
       "<!-- #BeginLibraryItem \"/b.lbi\" -->b1<!-- #EndLibraryItem -->\n"
       "<!-- #BeginLibraryItem \"/a.lbi\" -->a1<!-- #EndLibraryItem -->\n",
       "<!-- #BeginLibraryItem \"/b.lbi\" -->B<!-- #EndLibraryItem -->\n"
       "<!-- #BeginLibraryItem \"/a.lbi\" -->AAAA<!-- #EndLibraryItem -->\n",
       {kLibraryA, kLibraryB},
       2,
       false},
      {"a between text that holds the end tag",
       "a<!-- menu -->old<!-- /menu -->b",
       "a<!-- menu -->x<!-- /menu -->y<!-- /menu -->b",
       {kMenu},
       1,
       true},
      {"a block the run did not find (another program's change)",
       "a<!-- menu -->old<!-- /menu -->b",
       "a<!-- menu -->N<!-- /menu -->b<!-- menu -->N<!-- /menu -->",
       {kMenu},
       1,
       true},
  };
  for (const Case& c : cases) {
    const std::vector<BlockEdit> edits = EditsBetween(c.old, c.written, c.tags);
    EXPECT_EQ(Undone(c.written, edits), c.old) << c.name;
    EXPECT_EQ(edits.size(), c.edits) << c.name;
    const bool whole = edits.size() == 1 && edits[0].at == 0 && edits[0].length == c.written.size();
    EXPECT_EQ(whole, c.wholePage) << c.name;
  }
}

// Only the old blocks are kept, not the page around them.
TEST(PageEdits, KeepNothingOfTheRestOfThePage) {
  const std::string around(100000, 'x');
  const std::string old = around + "<!-- menu -->old<!-- /menu -->" + around;
  const std::string written = around + "<!-- menu -->new<!-- /menu -->" + around;
  const std::vector<BlockEdit> edits = EditsBetween(old, written, std::vector<BlockTags>{kMenu});
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0], (BlockEdit{around.size() + 13, 3, "old"}));
}

// The edits told by the splice's own pieces are those a search would find,
// and give the old page back.
TEST(PageEdits, FollowTheSplicesPieces) {
  const std::string menu = "\r\n<ul><li>Home</li></ul>\r\n";
  const Case cases[] = {
      {"several blocks, CR LF, one already holding the text",
       "<p>\r\n<!-- menu -->one<!-- /menu -->\r\n<!-- menu -->" + menu +
           "<!-- /menu -->\r\n<!-- menu --><!-- /menu -->",
       {},
       {kMenu},
       2,
       false},
      {"no block", "<p>nothing</p>", {}, {kMenu}, 0, false},
      {"a block at the very start and end", "<!-- menu -->x<!-- /menu -->", {}, {kMenu}, 1, false},
  };
  for (const Case& c : cases) {
    EditTrace trace(c.old);
    std::string written;
    std::int64_t blocks = 0;
    SpliceTags(
        kMenu.tagStart, kMenu.tagEnd, menu, c.old,
        [&](std::string_view piece) {
          trace.Add(piece);
          written += piece;
        },
        blocks);
    const std::vector<BlockEdit> edits = trace.Finish();
    EXPECT_EQ(Undone(written, edits), c.old) << c.name;
    EXPECT_EQ(edits, EditsBetween(c.old, written, std::vector<BlockTags>{kMenu})) << c.name;
    // Taken as the pieces went by, when they came from the old text.
    EXPECT_EQ(trace.oldHash().has_value(), trace.anchored()) << c.name;
    if (trace.oldHash()) {
      EXPECT_EQ(*trace.oldHash(), PageHashOf(c.old)) << c.name;
    }
  }
}

// Pieces of the old text out of their order: the one edit is the whole page.
TEST(PageEdits, TakeTheWholePageWhenThePiecesComeOutOfOrder) {
  const std::string old = "abcdef";
  EditTrace trace(old);
  trace.Add(std::string_view(old).substr(3));
  trace.Add(std::string_view(old).substr(0, 3));
  const std::vector<BlockEdit> edits = trace.Finish();
  EXPECT_EQ(edits, (std::vector<BlockEdit>{{0, 6, "abcdef"}}));
  EXPECT_EQ(Undone("defabc", edits), old);
}

}  // namespace
}  // namespace wexpan
