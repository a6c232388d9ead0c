// The splice against a transcription of its rule with 1-based positions, in
// both end tag modes.
#include <cstdlib>
#include <optional>

#include "fuzz_input.h"
#include "text/tag_splice.h"

namespace {

// 1-based find: the position of s in t at or after p, 0 when there is none.
std::size_t InStr(std::size_t p, const std::string& t, const std::string& s) {
  const std::size_t at = t.find(s, p - 1);
  return at == std::string::npos ? 0 : at + 1;
}

// The result, or nullopt for a missing end tag; `count` as the rule counts.
// With `shared`, the end tag is looked for from behind the start tag, and
// a block whose content holds the start tag up to its first double quote
// (all of it when it has none) is a missing end tag.
std::optional<std::string> Reference(const std::string& s, const std::string& e,
                                     const std::string& b, const std::string& t, bool shared,
                                     std::int64_t& count) {
  const std::size_t quote = s.find('"');
  const std::string convention = quote == std::string::npos ? s : s.substr(0, quote + 1);
  std::string r;
  std::size_t p = 1;
  for (;;) {
    const std::size_t a = InStr(p, t, s);
    if (a == 0) return r + t.substr(p - 1);
    r += t.substr(p - 1, a - p);
    const std::size_t z = InStr(shared ? a + s.size() : p, t, e);
    if (z < a) return std::nullopt;
    if (shared &&
        t.substr(a + s.size() - 1, z - a - s.size()).find(convention) != std::string::npos) {
      return std::nullopt;
    }
    ++count;
    r += s + b + e;
    p = z + e.size();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = wexpan::fuzz::Split(data, size, 4);
  const std::string &s = parts[0], &e = parts[1], &b = parts[2], &t = parts[3];
  if (s.empty() || e.empty()) return 0;
  for (const bool shared : {false, true}) {
    std::int64_t expectedCount = 0;
    const auto expected = Reference(s, e, b, t, shared, expectedCount);
    std::string result;
    std::int64_t count = 0;
    bool failed = false;
    try {
      wexpan::UpdateTags(s, e, b, result, t, count,
                         shared ? wexpan::EndTagMode::Shared : wexpan::EndTagMode::Strict);
    } catch (const wexpan::WexpanError& error) {
      failed = error.kind() == wexpan::Failure::MissingTagEnd;
      if (!failed) std::abort();
    }
    if (failed != !expected.has_value() || count != expectedCount) std::abort();
    if (expected && result != *expected) std::abort();
  }
  return 0;
}
