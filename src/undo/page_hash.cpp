/*
 * Thin wrappers over xxHash's XXH3: a streaming reset, update and digest, plus a one-shot hash of
 * a whole view.
 */
#include "undo/page_hash.h"

namespace wexpan {

PageHash::PageHash() { XXH3_64bits_reset(&state_); }

void PageHash::Add(std::string_view bytes) {
  XXH3_64bits_update(&state_, bytes.data(), bytes.size());
}

std::uint64_t PageHash::Value() const { return XXH3_64bits_digest(&state_); }

std::uint64_t PageHashOf(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace wexpan
