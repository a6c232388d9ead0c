#include "undo/page_hash.h"

#include <algorithm>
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

void PageHash::Mix(const unsigned char* block) {
  // The lanes do not wait for one another: the processor mixes them side by side.
  for (unsigned lane = 0; lane < 4; ++lane) {
    std::uint64_t word;
    std::memcpy(&word, block + 8 * lane, 8);
    std::uint64_t h = (lanes_[lane] ^ word) * kMultiplier;
    lanes_[lane] = h ^ (h >> 29);
  }
}

void PageHash::Add(std::string_view bytes) {
  count_ += bytes.size();
  if (pendingSize_ > 0) {
    const std::size_t take = std::min<std::size_t>(kBlock - pendingSize_, bytes.size());
    std::memcpy(pending_ + pendingSize_, bytes.data(), take);
    pendingSize_ += static_cast<unsigned>(take);
    bytes.remove_prefix(take);
    if (pendingSize_ < kBlock) return;
    Mix(pending_);
    pendingSize_ = 0;
  }
  while (bytes.size() >= kBlock) {
    Mix(reinterpret_cast<const unsigned char*>(bytes.data()));
    bytes.remove_prefix(kBlock);
  }
  std::memcpy(pending_, bytes.data(), bytes.size());
  pendingSize_ = static_cast<unsigned>(bytes.size());
}

std::uint64_t PageHash::Value() const {
  std::uint64_t h = count_;
  for (const std::uint64_t lane : lanes_) h = Finalise((h ^ lane) * kMultiplier);
  for (unsigned at = 0; at < pendingSize_; at += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, pending_ + at, std::min(8u, pendingSize_ - at));
    h = Finalise((h ^ word) * kMultiplier);
  }
  return Finalise(h ^ (std::uint64_t{pendingSize_} << 56));
}

std::uint64_t PageHashOf(std::string_view bytes) {
  PageHash hash;
  hash.Add(bytes);
  return hash.Value();
}

}  // namespace wexpan
