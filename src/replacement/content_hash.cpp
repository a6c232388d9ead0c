/*
 * Hashes bytes as a stream. Each complete 8-byte word is mixed into state_, and up to 7 leftover
 * bytes wait in pending_ for the next Add. Value folds in those waiting bytes, their number and
 * the total count without changing any state, so Add may continue afterwards.
 */
#include "replacement/content_hash.h"

#include <cstring>

namespace wexpan {

namespace {

constexpr std::uint64_t kMultiplier = 0xff51afd7ed558ccdULL;

std::uint64_t Finalise(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ULL;
  h ^= h >> 33;
  return h;
}

}  // namespace

void ContentHash::Mix(std::uint64_t word) {
  state_ = (state_ ^ word) * kMultiplier;
  state_ ^= state_ >> 29;
}

void ContentHash::Add(std::string_view bytes) {
  count_ += bytes.size();
  // This first tops up a partly filled pending_; for example, with 5 pending, Add("abcdef")
  // completes a word with "abc" and leaves "def" pending.
  while (pendingSize_ > 0 && pendingSize_ < 8 && !bytes.empty()) {
    pending_[pendingSize_++] = static_cast<unsigned char>(bytes.front());
    bytes.remove_prefix(1);
  }
  if (pendingSize_ == 8) {
    std::uint64_t word;
    std::memcpy(&word, pending_, 8);
    Mix(word);
    pendingSize_ = 0;
  }
  while (bytes.size() >= 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes.data(), 8);
    Mix(word);
    bytes.remove_prefix(8);
  }
  // At most 7 bytes remain here, and pending_ is empty whenever any do.
  for (char c : bytes) pending_[pendingSize_++] = static_cast<unsigned char>(c);
}

std::uint64_t ContentHash::Value() const {
  std::uint64_t tail = 0;
  std::memcpy(&tail, pending_, pendingSize_);
  // The pending size and count_ keep inputs that differ only by trailing zero bytes, such as "a"
  // and "a\0", apart.
  std::uint64_t h = (state_ ^ tail ^ (std::uint64_t{pendingSize_} << 56)) * kMultiplier;
  return Finalise(h ^ count_);
}

std::uint64_t HashOf(std::string_view bytes) {
  ContentHash hash;
  hash.Add(bytes);
  return hash.Value();
}

}  // namespace wexpan
