/*
 * Defines the out-of-line parts of the tag splice: UpdateTags collects the pieces SpliceTags
 * streams into one string, and the raise helpers build the errors that the header's templates
 * throw.
 */
#include "text/tag_splice.h"

#include <algorithm>
#include <iterator>

namespace wexpan {

std::size_t LineOf(std::string_view text, std::size_t at) {
  const std::string_view before = text.substr(0, std::min(at, text.size()));
  return 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
}

namespace splice_detail {

void RaiseMissingTagEnd(std::string_view tagEnd, std::size_t startAt) {
  throw MissingTagEnd(ErrorRecord{Failure::MissingTagEnd, "UpdateTags", std::string(tagEnd)},
                      startAt);
}

void RaiseEmptyTag() { Raise(Failure::InvalidArgument, "UpdateTags"); }

}  // namespace splice_detail

void UpdateTags(std::string_view tagStart, std::string_view tagEnd, std::string_view between,
                std::string& result, std::string_view source, std::int64_t& changeCount,
                EndTagMode mode) {
  // Cleared first, so after a failure `result` holds only this call's partial splice.
  result.clear();
  result.reserve(source.size());
  SpliceTags(
      tagStart, tagEnd, between, source,
      [&result](std::string_view piece) { result.append(piece); }, changeCount, mode);
}

}  // namespace wexpan
