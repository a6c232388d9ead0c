// A 64-bit fingerprint of bytes, to tell whether a file holds the bytes it
// was meant to hold. Not for secrets: anyone can make two texts collide on
// purpose, but a torn write or a flipped block does not by chance.
//
//   ContentHash h;
//   h.Add("abc");
//   h.Add("def");
//   h.Value() == HashOf("abcdef")   // pieces of any size give the same value
#pragma once

#include <cstdint>
#include <string_view>

namespace wexpan {

class ContentHash {
 public:
  void Add(std::string_view bytes);
  // The fingerprint of every byte added so far, with their count.
  std::uint64_t Value() const;

 private:
  void Mix(std::uint64_t word);

  std::uint64_t state_ = 0x9e3779b97f4a7c15ULL;
  std::uint64_t count_ = 0;
  unsigned char pending_[8] = {};
  unsigned pendingSize_ = 0;
};

std::uint64_t HashOf(std::string_view bytes);

}  // namespace wexpan
