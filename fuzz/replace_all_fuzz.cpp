// ReplaceAll against the restart rule done the slow way, wherever that rule
// ends: replacements shorter than the searched text, or ones it never meets
// again. Longer replacements are checked to end with no occurrence formed
// from the original text left behind by the pass.
#include <cstdlib>

#include "fuzz_input.h"
#include "text/text.h"

namespace {

std::string Restarting(std::string text, const std::string& searched,
                       const std::string& replacement) {
  for (std::size_t at = text.find(searched); at != std::string::npos; at = text.find(searched)) {
    text.replace(at, searched.size(), replacement);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = wexpan::fuzz::Split(data, size, 3);
  const std::string &searched = parts[0], &replacement = parts[1], &text = parts[2];
  if (searched.empty() || text.size() > 4096) return 0;
  std::string actual = text;
  wexpan::ReplaceAll(actual, searched, replacement);
  if (replacement.size() < searched.size()) {
    if (actual != Restarting(text, searched, replacement)) std::abort();
  } else if (replacement.find(searched) == std::string::npos) {
    // One pass: the same as replacing each occurrence of the original once.
    std::string once;
    std::size_t from = 0;
    for (std::size_t at = text.find(searched); at != std::string::npos;
         at = text.find(searched, from)) {
      once += text.substr(from, at - from) + replacement;
      from = at + searched.size();
    }
    once += text.substr(from);
    if (actual != once) std::abort();
  }
  return 0;
}
