#include "engine/splice_diff.h"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace wexpan {

namespace {

constexpr std::size_t kContext = 3;

// A stretch of the old text and the stretch of the new text that takes its
// place; outside such stretches the two texts are the same.
struct Change {
  std::size_t OldFrom, OldTo, NewFrom, NewTo;
};

bool AtLineStart(std::string_view text, std::size_t at) { return at == 0 || text[at - 1] == '\n'; }

// Where each line of `text` begins; a last line without a line break counts.
std::vector<std::size_t> LineStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1) {
    starts.push_back(at);
    if (text.find('\n', at) == std::string_view::npos) break;
  }
  return starts;
}

// The number of the line that begins at `at`, a line start or the end.
std::size_t LineAt(const std::vector<std::size_t>& starts, std::size_t at) {
  return static_cast<std::size_t>(std::lower_bound(starts.begin(), starts.end(), at) -
                                  starts.begin());
}

// Widens each change to whole lines, in both texts at once, joining changes
// that come to share a line.
std::vector<Change> WholeLines(const std::vector<Change>& changes, std::string_view oldText,
                               std::string_view newText) {
  std::vector<Change> regions;
  std::size_t next = 0;
  while (next < changes.size()) {
    Change r = changes[next++];
    std::size_t back = 0;
    while (back < r.OldFrom && oldText[r.OldFrom - back - 1] != '\n') ++back;
    r.OldFrom -= back;
    r.NewFrom -= back;
    if (!regions.empty() && r.OldFrom <= regions.back().OldTo) {
      r.OldFrom = regions.back().OldFrom;
      r.NewFrom = regions.back().NewFrom;
      regions.pop_back();
    }
    // The text behind a change is the same in both until the next change,
    // so stepping on in both keeps them in step.
    for (;;) {
      if (next < changes.size() && r.OldTo == changes[next].OldFrom) {
        r.OldTo = changes[next].OldTo;
        r.NewTo = changes[next].NewTo;
        ++next;
        continue;
      }
      if (r.OldTo == oldText.size() ||
          (AtLineStart(oldText, r.OldTo) && AtLineStart(newText, r.NewTo))) {
        break;
      }
      ++r.OldTo;
      ++r.NewTo;
    }
    regions.push_back(r);
  }
  return regions;
}

// A hunk's line range as `diff -u` writes it: no count for one line, and
// the line before for none.
std::string Range(std::size_t first, std::size_t count) {
  if (count == 1) return std::to_string(first + 1);
  return std::to_string(count == 0 ? first : first + 1) + "," + std::to_string(count);
}

void AppendLines(std::string& out, char mark, std::string_view text,
                 const std::vector<std::size_t>& starts, std::size_t from, std::size_t to) {
  for (std::size_t line = from; line < to; ++line) {
    const std::size_t end = line + 1 < starts.size() ? starts[line + 1] : text.size();
    out += mark;
    out.append(text.substr(starts[line], end - starts[line]));
    if (text[end - 1] != '\n') out += "\n\\ No newline at end of file\n";
  }
}

// The name as a header line holds it: as it stands, or quoted the way
// `diff -u` quotes it when it holds blanks, quotes, backslashes or control
// characters, which patch would otherwise cut or misread.
std::string HeaderName(std::string_view name) {
  const bool plain = std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u <= ' ' || u == 0x7f || c == '"' || c == '\\';
  });
  if (plain) return std::string(name);
  std::string quoted = "\"";
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
      case '\\':
        quoted += '\\';
        quoted += c;
        break;
      case '\t':
        quoted += "\\t";
        break;
      case '\n':
        quoted += "\\n";
        break;
      default:
        if (u < ' ' || u == 0x7f) {
          quoted += '\\';
          quoted += static_cast<char>('0' + (u >> 6));
          quoted += static_cast<char>('0' + ((u >> 3) & 7));
          quoted += static_cast<char>('0' + (u & 7));
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string SpliceDiff(std::string_view name, std::string_view oldText, std::string_view tagStart,
                       std::string_view tagEnd, std::string_view between, EndTagMode mode) {
  if (tagStart.empty() || tagEnd.empty()) splice_detail::RaiseEmptyTag();
  std::string newText;
  newText.reserve(oldText.size());
  std::vector<Change> changes;
  std::size_t p = 0;
  FindBlocks(tagStart, tagEnd, oldText, mode, [&](std::size_t start, std::size_t end) {
    newText.append(oldText.substr(p, start - p));
    const std::size_t newStart = newText.size();
    newText.append(tagStart).append(between).append(tagEnd);
    // The tags mostly stay where they were; only what differs is changed.
    const std::string_view was = oldText.substr(start, end - start);
    const std::string_view is = std::string_view(newText).substr(newStart);
    std::size_t same = 0;
    while (same < was.size() && same < is.size() && was[same] == is[same]) ++same;
    std::size_t sameEnd = 0;
    while (sameEnd < was.size() - same && sameEnd < is.size() - same &&
           was[was.size() - 1 - sameEnd] == is[is.size() - 1 - sameEnd]) {
      ++sameEnd;
    }
    if (same + sameEnd < was.size() || same + sameEnd < is.size()) {
      changes.push_back({start + same, end - sameEnd, newStart + same, newText.size() - sameEnd});
    }
    p = end;
  });
  if (changes.empty()) return {};
  newText.append(oldText.substr(p));

  const std::vector<Change> regions = WholeLines(changes, oldText, newText);
  const std::vector<std::size_t> oldStarts = LineStarts(oldText);
  const std::vector<std::size_t> newStarts = LineStarts(newText);
  struct Lines {
    std::size_t Old0, Old1, New0, New1;
  };
  std::vector<Lines> lines;
  for (const Change& r : regions) {
    lines.push_back({LineAt(oldStarts, r.OldFrom), LineAt(oldStarts, r.OldTo),
                     LineAt(newStarts, r.NewFrom), LineAt(newStarts, r.NewTo)});
  }

  const std::string header = HeaderName(name);
  std::string out = "--- " + header + "\n+++ " + header + "\n";
  for (std::size_t first = 0; first < lines.size();) {
    // Changes whose contexts meet or overlap share a hunk.
    std::size_t last = first;
    while (last + 1 < lines.size() && lines[last + 1].Old0 - lines[last].Old1 <= 2 * kContext) {
      ++last;
    }
    const std::size_t old0 = lines[first].Old0 - std::min(kContext, lines[first].Old0);
    const std::size_t new0 = lines[first].New0 - (lines[first].Old0 - old0);
    const std::size_t old1 = std::min(oldStarts.size(), lines[last].Old1 + kContext);
    const std::size_t new1 = lines[last].New1 + (old1 - lines[last].Old1);
    out += "@@ -" + Range(old0, old1 - old0) + " +" + Range(new0, new1 - new0) + " @@\n";
    std::size_t at = old0;
    for (std::size_t k = first; k <= last; ++k) {
      AppendLines(out, ' ', oldText, oldStarts, at, lines[k].Old0);
      AppendLines(out, '-', oldText, oldStarts, lines[k].Old0, lines[k].Old1);
      AppendLines(out, '+', newText, newStarts, lines[k].New0, lines[k].New1);
      at = lines[k].Old1;
    }
    AppendLines(out, ' ', oldText, oldStarts, at, old1);
    first = last + 1;
  }
  return out;
}

}  // namespace wexpan
