// A 64-bit fingerprint of a page, for the undo record: whether a page is
// still as a run left it. It mixes four words at a time on four lanes (the
// journal's ContentHash goes one word at a time), since a run that keeps its
// record hashes every page it writes twice, old and new.
//
//   PageHash h;
//   h.Add("abc");
//   h.Add("def");
//   h.Value() == PageHashOf("abcdef")   // pieces of any size give the same value
#pragma once

#include <cstdint>
#include <string_view>

namespace wexpan {

class PageHash {
 public:
  void Add(std::string_view bytes);
  // The fingerprint of every byte added so far, with their count.
  std::uint64_t Value() const;

 private:
  static constexpr unsigned kBlock = 32;
  void Mix(const unsigned char* block);

  std::uint64_t lanes_[4] = {0x9e3779b97f4a7c15ULL, 0xbf58476d1ce4e5b9ULL, 0x94d049bb133111ebULL,
                             0x2545f4914f6cdd1dULL};
  std::uint64_t count_ = 0;
  unsigned char pending_[kBlock] = {};
  unsigned pendingSize_ = 0;
};

std::uint64_t PageHashOf(std::string_view bytes);

}  // namespace wexpan
