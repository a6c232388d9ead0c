#include "undo/page_edits.h"

#include <algorithm>
#include <cstdint>

namespace wexpan {

namespace {

// A block's content in the old text and in the new one.
struct Pair {
  std::size_t oldAt, oldLength, newAt, newLength;
};

// The contents of the blocks of one kind, in order; throws as the splice
// does on a page whose tags do not pair up.
std::vector<std::pair<std::size_t, std::size_t>> Contents(std::string_view text,
                                                          const BlockTags& tags) {
  std::vector<std::pair<std::size_t, std::size_t>> contents;
  FindBlocks(tags.tagStart, tags.tagEnd, text, tags.mode, [&](std::size_t start, std::size_t end) {
    const std::size_t from = start + tags.tagStart.size();
    const std::size_t to = end - tags.tagEnd.size();
    contents.emplace_back(from, to > from ? to - from : 0);
  });
  return contents;
}

bool Paired(std::string_view old, std::string_view written, std::span<const BlockTags> tags,
            std::vector<BlockEdit>& edits) {
  std::vector<Pair> pairs;
  for (const BlockTags& kind : tags) {
    if (kind.tagStart.empty() || kind.tagEnd.empty()) return false;
    const auto before = Contents(old, kind);
    const auto after = Contents(written, kind);
    if (before.size() != after.size()) return false;
    for (std::size_t i = 0; i < before.size(); ++i) {
      pairs.push_back({before[i].first, before[i].second, after[i].first, after[i].second});
    }
  }
  std::sort(pairs.begin(), pairs.end(),
            [](const Pair& a, const Pair& b) { return a.newAt < b.newAt; });
  std::size_t newEnd = 0;
  for (const Pair& pair : pairs) {
    if (pair.newAt < newEnd) return false;  // blocks of two kinds that nest
    newEnd = pair.newAt + pair.newLength;
    const std::string_view was = old.substr(pair.oldAt, pair.oldLength);
    if (was == written.substr(pair.newAt, pair.newLength)) continue;
    edits.push_back({pair.newAt, pair.newLength, std::string(was)});
  }
  return true;
}

// Whether putting `edits` back into `written` gives `old`, byte for byte.
bool GivesBack(std::string_view old, std::string_view written,
               const std::vector<BlockEdit>& edits) {
  std::size_t at = 0;
  bool same = true;
  PutBack(written, edits, [&](std::string_view piece) {
    same = same && old.substr(at, piece.size()) == piece;
    at += piece.size();
  });
  return same && at == old.size();
}

}  // namespace

std::vector<BlockEdit> EditsBetween(std::string_view old, std::string_view written,
                                    std::span<const BlockTags> tags) {
  std::vector<BlockEdit> edits;
  try {
    // The pairing is a guess from the tags; only a proven one is kept.
    if (Paired(old, written, tags, edits) && GivesBack(old, written, edits)) return edits;
  } catch (const WexpanError&) {
    // Tags that do not pair up: the whole page below.
  }
  return {BlockEdit{0, written.size(), std::string(old)}};
}

void EditTrace::Add(std::string_view piece) {
  if (piece.empty()) return;
  const auto start = reinterpret_cast<std::uintptr_t>(piece.data());
  const auto oldStart = reinterpret_cast<std::uintptr_t>(old_.data());
  if (start >= oldStart && start + piece.size() <= oldStart + old_.size()) {
    const std::size_t oldAt = start - oldStart;
    anchored_ = true;
    if (oldAt < oldAt_) lost_ = true;
    if (!lost_) {
      oldHash_.Add(old_.substr(oldAt_, oldAt - oldAt_));
      oldHash_.Add(piece);
      EndRun(oldAt);
    }
    oldAt_ = oldAt + piece.size();
  } else if (!lost_) {
    run_ += piece;
  }
  at_ += piece.size();
}

// The run of new bytes that ends here replaced the old text from where its
// last piece ended to `oldAt`; only the bytes that differ are kept.
void EditTrace::EndRun(std::size_t oldAt) {
  std::string_view was = old_.substr(oldAt_, oldAt - oldAt_);
  std::string_view now = run_;
  std::size_t newAt = at_ - run_.size();
  while (!was.empty() && !now.empty() && was.front() == now.front()) {
    was.remove_prefix(1), now.remove_prefix(1), ++newAt;
  }
  while (!was.empty() && !now.empty() && was.back() == now.back()) {
    was.remove_suffix(1), now.remove_suffix(1);
  }
  if (!was.empty() || !now.empty()) edits_.push_back({newAt, now.size(), std::string(was)});
  run_.clear();
}

std::vector<BlockEdit> EditTrace::Finish() {
  if (lost_) return {BlockEdit{0, at_, std::string(old_)}};
  oldHash_.Add(old_.substr(oldAt_));
  EndRun(old_.size());
  return std::move(edits_);
}

void PutBack(std::string_view written, const std::vector<BlockEdit>& edits,
             const std::function<void(std::string_view)>& out) {
  std::size_t at = 0;
  for (const BlockEdit& edit : edits) {
    if (edit.at > at) out(written.substr(at, edit.at - at));
    if (!edit.old.empty()) out(edit.old);
    at = edit.at + edit.length;
  }
  if (at < written.size()) out(written.substr(at));
}

}  // namespace wexpan
