// The page hash an undo compares pages by: the same for a page however it
// streamed, different for pages that differ by one byte or in length.
#include "undo/page_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace wexpan {
namespace {

TEST(PageHash, IsTheSameForAnyPiecesOfTheSameBytes) {
  std::string page;
  for (int i = 0; i < 1000; ++i) page += static_cast<char>('a' + i * 7 % 26);
  const std::uint64_t whole = PageHashOf(page);
  for (const std::size_t piece : {1u, 3u, 8u, 31u, 32u, 33u, 100u}) {
    PageHash hash;
    for (std::size_t at = 0; at < page.size(); at += piece) hash.Add(page.substr(at, piece));
    EXPECT_EQ(hash.Value(), whole) << "pieces of " << piece;
  }
}

TEST(PageHash, TellsPagesApart) {
  const std::string page(100, 'x');
  std::set<std::uint64_t> seen = {PageHashOf(""), PageHashOf(std::string(1, '\0')),
                                  PageHashOf(std::string(2, '\0')), PageHashOf(page)};
  for (std::size_t at = 0; at < page.size(); ++at) {
    std::string changed = page;
    changed[at] = 'y';
    seen.insert(PageHashOf(changed));
  }
  seen.insert(PageHashOf(page + "x"));
  EXPECT_EQ(seen.size(), 4u + page.size() + 1);
}

}  // namespace
}  // namespace wexpan
