#include "text/splice_diff.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <vector>

namespace wexpan {

namespace {

constexpr std::size_t kContext = 3;

// A stretch of the old text and the stretch of the new text that takes its
// place; outside such stretches the two texts are the same.
struct Change {
  std::size_t oldFrom, oldTo, newFrom, newTo;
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
    while (back < r.oldFrom && oldText[r.oldFrom - back - 1] != '\n') ++back;
    r.oldFrom -= back;
    r.newFrom -= back;
    if (!regions.empty() && r.oldFrom <= regions.back().oldTo) {
      r.oldFrom = regions.back().oldFrom;
      r.newFrom = regions.back().newFrom;
      regions.pop_back();
    }
    // The text behind a change is the same in both until the next change,
    // so stepping on in both keeps them in step.
    for (;;) {
      if (next < changes.size() && r.oldTo == changes[next].oldFrom) {
        r.oldTo = changes[next].oldTo;
        r.newTo = changes[next].newTo;
        ++next;
        continue;
      }
      if (r.oldTo == oldText.size() ||
          (AtLineStart(oldText, r.oldTo) && AtLineStart(newText, r.newTo))) {
        break;
      }
      ++r.oldTo;
      ++r.newTo;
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

namespace {

// The new text as pieces: stretches of the old text kept as they were, and
// text written by a splice.
struct Piece {
  bool kept;
  std::size_t from, to;  // kept: the stretch of the old text
  std::string written;
  std::size_t size() const { return kept ? to - from : written.size(); }
};

// Applies one kind of block to the text the pieces make up.
std::vector<Piece> Splice(const std::vector<Piece>& pieces, std::string_view oldText,
                          std::string_view text, const BlockJob& block) {
  std::vector<Piece> out;
  std::size_t index = 0, pieceStart = 0;  // the piece at text position pieceStart
  // Copies the text [from, to) as the pieces that hold it.
  const auto copy = [&](std::size_t from, std::size_t to) {
    while (index < pieces.size() && pieceStart + pieces[index].size() <= from) {
      pieceStart += pieces[index++].size();
    }
    for (std::size_t i = index, start = pieceStart; i < pieces.size() && start < to;
         start += pieces[i++].size()) {
      const Piece& piece = pieces[i];
      const std::size_t a = std::max(from, start) - start;
      const std::size_t b = std::min(to, start + piece.size()) - start;
      if (a >= b) continue;
      if (piece.kept) {
        out.push_back({true, piece.from + a, piece.from + b, {}});
      } else {
        out.push_back({false, 0, 0, piece.written.substr(a, b - a)});
      }
    }
  };
  if (block.tagStart.empty() || block.tagEnd.empty()) splice_detail::RaiseEmptyTag();
  std::size_t p = 0;
  FindBlocks(block.tagStart, block.tagEnd, text, block.mode,
             [&](std::size_t start, std::size_t end) {
               copy(p, start);
               std::string written;
               written.append(block.tagStart).append(block.between).append(block.tagEnd);
               out.push_back({false, 0, 0, std::move(written)});
               p = end;
             });
  copy(p, text.size());
  (void)oldText;
  return out;
}

}  // namespace

std::string SpliceDiff(std::string_view name, std::string_view oldText,
                       const std::vector<BlockJob>& blocks, const std::vector<std::size_t>& which) {
  std::vector<Piece> pieces = {{true, 0, oldText.size(), {}}};
  std::string newText(oldText);
  const std::size_t count = which.empty() ? blocks.size() : which.size();
  for (std::size_t k = 0; k < count; ++k) {
    pieces = Splice(pieces, oldText, newText, blocks[which.empty() ? k : which[k]]);
    std::string next;
    next.reserve(newText.size());
    for (const Piece& piece : pieces) {
      if (piece.kept) {
        next.append(oldText.substr(piece.from, piece.to - piece.from));
      } else {
        next.append(piece.written);
      }
    }
    newText.swap(next);
  }
  // A stretch of written text, with the old text it stands in for, is a
  // change; what it shares with that old text at its two ends is not.
  std::vector<Change> changes;
  std::size_t oldAt = 0, newAt = 0;
  std::optional<Change> open;
  const auto close = [&](std::size_t oldTo) {
    if (!open) return;
    Change c = *open;
    c.oldTo = oldTo;
    c.newTo = newAt;
    while (c.oldFrom < c.oldTo && c.newFrom < c.newTo && oldText[c.oldFrom] == newText[c.newFrom]) {
      ++c.oldFrom;
      ++c.newFrom;
    }
    while (c.oldTo > c.oldFrom && c.newTo > c.newFrom &&
           oldText[c.oldTo - 1] == newText[c.newTo - 1]) {
      --c.oldTo;
      --c.newTo;
    }
    if (c.oldFrom < c.oldTo || c.newFrom < c.newTo) changes.push_back(c);
    open.reset();
  };
  for (const Piece& piece : pieces) {
    if (piece.kept && piece.from == oldAt && !open) {
      oldAt = piece.to;
      newAt += piece.size();
      continue;
    }
    if (piece.kept) {
      if (!open) open = Change{oldAt, 0, newAt, 0};
      close(piece.from);
      oldAt = piece.to;
      newAt += piece.size();
      continue;
    }
    if (!open) open = Change{oldAt, 0, newAt, 0};
    newAt += piece.size();
  }
  if (open || oldAt < oldText.size()) {
    if (!open) open = Change{oldAt, 0, newAt, 0};
    close(oldText.size());
  }
  if (changes.empty()) return {};

  const std::vector<Change> regions = WholeLines(changes, oldText, newText);
  const std::vector<std::size_t> oldStarts = LineStarts(oldText);
  const std::vector<std::size_t> newStarts = LineStarts(newText);
  struct Lines {
    std::size_t old0, old1, new0, new1;
  };
  std::vector<Lines> lines;
  for (const Change& r : regions) {
    lines.push_back({LineAt(oldStarts, r.oldFrom), LineAt(oldStarts, r.oldTo),
                     LineAt(newStarts, r.newFrom), LineAt(newStarts, r.newTo)});
  }

  const std::string header = HeaderName(name);
  std::string out = "--- " + header + "\n+++ " + header + "\n";
  for (std::size_t first = 0; first < lines.size();) {
    // Changes whose contexts meet or overlap share a hunk.
    std::size_t last = first;
    while (last + 1 < lines.size() && lines[last + 1].old0 - lines[last].old1 <= 2 * kContext) {
      ++last;
    }
    const std::size_t old0 = lines[first].old0 - std::min(kContext, lines[first].old0);
    const std::size_t new0 = lines[first].new0 - (lines[first].old0 - old0);
    const std::size_t old1 = std::min(oldStarts.size(), lines[last].old1 + kContext);
    const std::size_t new1 = lines[last].new1 + (old1 - lines[last].old1);
    out += "@@ -" + Range(old0, old1 - old0) + " +" + Range(new0, new1 - new0) + " @@\n";
    std::size_t at = old0;
    for (std::size_t k = first; k <= last; ++k) {
      AppendLines(out, ' ', oldText, oldStarts, at, lines[k].old0);
      AppendLines(out, '-', oldText, oldStarts, lines[k].old0, lines[k].old1);
      AppendLines(out, '+', newText, newStarts, lines[k].new0, lines[k].new1);
      at = lines[k].old1;
    }
    AppendLines(out, ' ', oldText, oldStarts, at, old1);
    first = last + 1;
  }
  return out;
}

std::string SpliceDiff(std::string_view name, std::string_view oldText, std::string_view tagStart,
                       std::string_view tagEnd, std::string_view between, EndTagMode mode) {
  return SpliceDiff(name, oldText, {BlockJob{tagStart, tagEnd, between, mode, {}}});
}

}  // namespace wexpan
