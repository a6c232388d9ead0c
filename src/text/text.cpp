#include "text/text.h"

#include <cstdint>
#include <vector>

namespace wexpan {

namespace {

// One left-to-right pass: each occurrence in the original text is replaced
// once and scanning resumes behind it. For replacements at least as long as
// the searched text the restart rule could grow the text for ever, and when
// no occurrence forms across a replacement both rules agree.
void ReplaceInOnePass(std::string& text, std::string_view searched, std::string_view replacement) {
  std::size_t found = text.find(searched);
  if (found == std::string::npos) return;
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  while (found != std::string::npos) {
    out.append(text, from, found - from);
    out.append(replacement);
    from = found + searched.size();
    found = text.find(searched, from);
  }
  out.append(text, from, std::string::npos);
  text.swap(out);
}

// The restart rule for a replacement shorter than the searched text, done in
// one sweep. The output holds no occurrence; the next character of the input
// is pushed onto it and, when the output then ends with the searched text,
// that occurrence is the leftmost one of output + input: it is popped and the
// replacement goes back in front of the input. Every replacement shortens the
// text, so the sweep ends, and a KMP state kept per output character lets a
// pop restore the matcher without rescanning.
void ReplaceRestarting(std::string& text, std::string_view searched, std::string_view replacement) {
  const std::size_t k = searched.size();
  std::vector<std::uint32_t> failure(k, 0);
  for (std::size_t i = 1, q = 0; i < k; ++i) {
    while (q > 0 && searched[i] != searched[q]) q = failure[q - 1];
    if (searched[i] == searched[q]) ++q;
    failure[i] = static_cast<std::uint32_t>(q);
  }

  std::string out;
  out.reserve(text.size());
  std::vector<std::uint32_t> state;  // matched length after each output character
  state.reserve(text.size());

  // Pending input: the rest of the text, with any replacements not yet
  // pushed stacked in front of it. Each entry is a view and a position in it.
  struct Pending {
    std::string_view chars;
    std::size_t next;
  };
  std::vector<Pending> pending{{text, 0}};
  bool replaced = false;

  while (!pending.empty()) {
    Pending& top = pending.back();
    if (top.next == top.chars.size()) {
      pending.pop_back();
      continue;
    }
    const char c = top.chars[top.next++];
    std::size_t q = state.empty() ? 0 : state.back();
    while (q > 0 && searched[q] != c) q = failure[q - 1];
    if (searched[q] == c) ++q;
    out.push_back(c);
    state.push_back(static_cast<std::uint32_t>(q));
    if (q == k) {
      out.resize(out.size() - k);
      state.resize(state.size() - k);
      if (!replacement.empty()) pending.push_back({replacement, 0});
      replaced = true;
    }
  }
  if (replaced) text.swap(out);
}

// Whether an occurrence can form across a replacement. When the replacement
// begins and ends with characters that the searched text lacks, no
// occurrence can include any of it, and the text on its left held none: only
// the input on its right can, which a plain pass searches anyway.
bool CanFormAcross(std::string_view searched, std::string_view replacement) {
  return replacement.empty() || searched.find(replacement.front()) != std::string_view::npos ||
         searched.find(replacement.back()) != std::string_view::npos;
}

}  // namespace

void ReplaceAll(std::string& text, std::string_view searched, std::string_view replacement) {
  if (searched.empty() || text.size() < searched.size()) return;
  if (replacement.size() >= searched.size() || !CanFormAcross(searched, replacement)) {
    ReplaceInOnePass(text, searched, replacement);
  } else {
    ReplaceRestarting(text, searched, replacement);
  }
}

std::string_view TrimSpaces(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

namespace {
char LowerOne(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = LowerOne(c);
  return out;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerOne(a[i]) != LowerOne(b[i])) return false;
  }
  return true;
}

std::string ShownText(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The letters C gives the common control characters, by their codes 0 to 13.
  static constexpr char kLetters[] = "0000000abtnvfr";
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\\') {
      shown += "\\\\";
    } else if (u < sizeof kLetters - 1 && (u == 0 || u >= 7)) {
      shown += '\\';
      shown += kLetters[u];
    } else if (u < 0x20 || u == 0x7f) {
      shown += "\\x";
      shown += kHex[u >> 4];
      shown += kHex[u & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace wexpan
