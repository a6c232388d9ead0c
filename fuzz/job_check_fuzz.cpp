// The job check against the splice itself, with each end tag rule: a job it
// accepts leaves every page it rewrote alone on a second run, and a job it
// refuses for that reason has a page that shows the fault. Tags that are blank or equal are
// refused whatever they do and are not looked at here.
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "document/job_check.h"
#include "fuzz_input.h"
#include "text/tag_splice.h"
#include "text/text.h"

namespace {

using wexpan::EndTagMode;

std::optional<std::string> RunJob(const std::string& s, const std::string& e, const std::string& b,
                                  const std::string& page, EndTagMode mode) {
  std::string result;
  std::int64_t count = 0;
  try {
    wexpan::UpdateTags(s, e, b, result, page, count, mode);
  } catch (const wexpan::WexpanError&) {
    return std::nullopt;
  }
  return result;
}

bool RunsTwiceDifferently(const std::string& s, const std::string& e, const std::string& b,
                          const std::string& page, EndTagMode mode) {
  const auto once = RunJob(s, e, b, page, mode);
  if (!once) return false;
  const auto twice = RunJob(s, e, b, *once, mode);
  return !twice || *twice != *once;
}

// Pages that show a refused job's fault: a lone block (the end tag alone
// when it begins with the start tag, the start tag alone when it holds the
// end tag, else the two side by side; with shared end tags the last one
// also shows a between text holding the start tag's convention, since the
// second run finds it inside the block), and for each place where the start
// tag stands inside the end tag, the end tag's left-hand part in front of a
// block whose old content is a letter found in none of the texts.
std::vector<std::string> Witnesses(const std::string& s, const std::string& e,
                                   const std::string& b) {
  std::vector<std::string> pages = {e, s, s + e};
  int fresh = 0;
  while (fresh < 256 &&
         (s.find(char(fresh)) != std::string::npos || e.find(char(fresh)) != std::string::npos ||
          b.find(char(fresh)) != std::string::npos)) {
    ++fresh;
  }
  if (fresh == 256) return pages;
  for (std::size_t at = 1; at < e.size(); ++at) {
    pages.push_back(e.substr(0, at) + s + char(fresh) + e);
  }
  return pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = wexpan::fuzz::Split(data, size, 4);
  const std::string &s = parts[0], &e = parts[1], &b = parts[2], &page = parts[3];
  if (wexpan::TrimSpaces(s).empty() || wexpan::TrimSpaces(e).empty() || s == e) return 0;
  for (const EndTagMode mode : {EndTagMode::Strict, EndTagMode::Shared}) {
    if (!wexpan::JobRefusal(s, e, b, mode)) {
      if (RunsTwiceDifferently(s, e, b, page, mode)) std::abort();
      continue;
    }
    bool shown = false;
    for (const auto& witness : Witnesses(s, e, b)) {
      if (RunsTwiceDifferently(s, e, b, witness, mode)) {
        shown = true;
        break;
      }
    }
    if (!shown) std::abort();
  }
  return 0;
}
