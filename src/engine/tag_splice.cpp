/*
 * Raises the two errors that tag splicing reports, and builds UpdateTags on SpliceTags, which
 * hands its output to a callback piece by piece. Here the callback appends each piece to `result`.
 */
#include "engine/tag_splice.h"

namespace wexpan {

namespace splice_detail {

void RaiseMissingTagEnd(std::string_view tagEnd) {
  Raise(ErrMissingTagEnd, "UpdateTags", "Missing TagEnd: " + std::string(tagEnd));
}

void RaiseEmptyTag() {
  Raise(ErrInvalidArgument, "UpdateTags", "Invalid procedure call or argument");
}

}  // namespace splice_detail

void UpdateTags(std::string_view tagStart, std::string_view tagEnd, std::string_view between,
                std::string& result, std::string_view source, std::int64_t& changeCount,
                EndTagMode mode) {
  // Clearing first means a reused string holds only this call's output. Reserving the source's
  // size covers an output close to the source's length.
  result.clear();
  result.reserve(source.size());
  SpliceTags(
      tagStart, tagEnd, between, source,
      [&result](std::string_view piece) { result.append(piece); }, changeCount, mode);
}

}  // namespace wexpan
