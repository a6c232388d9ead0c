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

std::size_t FindEither(std::string_view hay, std::string_view one, std::string_view two,
                       std::size_t from, bool& isOne, bool& isTwo) {
  constexpr auto npos = std::string_view::npos;
  isOne = isTwo = false;
  const std::size_t m = std::min({one.size(), two.size(), std::size_t{255}});
  if (from > hay.size()) return npos;
  const auto matchAt = [&](std::size_t at) {
    const std::string_view rest = hay.substr(at);
    isOne = rest.starts_with(one);
    isTwo = rest.starts_with(two);
    return isOne || isTwo;
  };
  if (m < 2) {
    // A one-byte tag: each place where it could begin is looked at.
    for (std::size_t at = from; at < hay.size(); ++at) {
      if (matchAt(at)) return at;
    }
    return npos;
  }
  const auto hash = [](unsigned char a, unsigned char b) { return (a * 31u + b) & 255u; };
  unsigned char shift[256];
  std::fill(std::begin(shift), std::end(shift), static_cast<unsigned char>(m - 1));
  for (const std::string_view needle : {one, two}) {
    for (std::size_t i = 0; i + 2 <= m; ++i) {
      unsigned char& s = shift[hash(static_cast<unsigned char>(needle[i]),
                                    static_cast<unsigned char>(needle[i + 1]))];
      s = std::min(s, static_cast<unsigned char>(m - 2 - i));
    }
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(hay.data());
  for (std::size_t at = from; at + m <= hay.size();) {
    const unsigned char s = shift[hash(bytes[at + m - 2], bytes[at + m - 1])];
    if (s > 0) {
      at += s;
      continue;
    }
    if (matchAt(at)) return at;
    ++at;
  }
  return npos;
}

void RaiseEmptyTag() { Raise(Failure::InvalidArgument, "UpdateTags"); }

}  // namespace splice_detail

void UpdateTags(std::string_view tagStart, std::string_view tagEnd, std::string_view between,
                std::string& result, std::string_view source, std::int64_t& changeCount,
                EndTagMode mode) {
  result.clear();
  result.reserve(source.size());
  SpliceTags(
      tagStart, tagEnd, between, source,
      [&result](std::string_view piece) { result.append(piece); }, changeCount, mode);
}

}  // namespace wexpan
