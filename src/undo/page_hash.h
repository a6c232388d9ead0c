// A 64-bit fingerprint of a page, for the undo record: whether a page is
// still as a run left it. It is xxHash's XXH3, as fast as the memory it
// reads, since a run that keeps its record hashes every page it writes
// twice, old and new.
//
//   PageHash h;
//   h.Add("abc");
//   h.Add("def");
//   h.Value() == PageHashOf("abcdef")   // pieces of any size give the same value
#pragma once

#include <cstdint>
#include <string_view>

#ifndef XXH_STATIC_LINKING_ONLY
#define XXH_STATIC_LINKING_ONLY  // the state's size, to keep it in the object
#endif
#include <xxhash.h>

namespace wexpan {

class PageHash {
 public:
  PageHash();
  void Add(std::string_view bytes);
  // The fingerprint of every byte added so far.
  std::uint64_t Value() const;

 private:
  XXH3_state_t state_;
};

std::uint64_t PageHashOf(std::string_view bytes);

}  // namespace wexpan
