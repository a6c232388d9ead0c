// Link fitting on arbitrary texts, HTML or not: fitting to the home folder
// gives the text back, and fitting to any other folder changes nothing but
// the path spans it names, each inside an attribute value or a script or
// style sheet the parser found; each unreached link is a piece of the text.
// Bytes from 0xE0 up stand for pieces of HTML and of URLs, so that the
// fuzzer reaches attributes, references and url() quickly; the others are
// taken as they are (NUL and invalid UTF-8 included).
#include <cstdlib>
#include <string>
#include <vector>

#include "base/error.h"
#include "html/html_url_attributes.h"
#include "html/link_fitting.h"

namespace {

constexpr const char* kPieces[] = {
    "<a href=",
    "<img src='",
    " srcset=\"",
    " style=\"",
    "url(",
    "url('",
    "\">",
    "'>",
    ">",
    "../",
    "./",
    "a/",
    "x.html",
    "?q=1",
    "#top",
    "&amp;",
    "&#47;",
    "%2e%2e/",
    "http:",
    "//",
    "<!--",
    "-->",
    "<script>",
    "</script>",
    "<td background=",
    " 2x, ",
    "\\",
    "<table>",
    " cite=",
    "&quot;",
    "<svg><image href=",
    "\xC3\xA9",
    " onclick=\"f('",
    "')\">",
    "<script>g(\"",
    "<style>b{background:",
    "</style>",
    "/*",
    "*/",
    "'",
};
constexpr std::size_t kPieceCount = sizeof kPieces / sizeof kPieces[0];

const char* const kFolders[] = {"/site/Library",     "/site", "/site/a/b",
                                "/site/Library/sub", "/",     "/x y"};

// Whether `fitted` is `text` with each span replaced by some string: the
// bytes between spans, found in order, leftmost first.
bool OnlySpansChanged(const std::string& text, const std::string& fitted,
                      const std::vector<std::pair<std::size_t, std::size_t>>& spans) {
  if (spans.empty()) return fitted == text;
  if (fitted.compare(0, spans.front().first, text, 0, spans.front().first) != 0) return false;
  std::size_t at = spans.front().first;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    const std::string between =
        text.substr(spans[i - 1].second, spans[i].first - spans[i - 1].second);
    const std::size_t found = fitted.find(between, at);
    if (found == std::string::npos) return false;
    at = found + between.size();
  }
  const std::string tail = text.substr(spans.back().second);
  return fitted.size() >= at + tail.size() &&
         fitted.compare(fitted.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1 || size > 2048) return 0;
  const char* home = kFolders[data[0] % 6];
  const char* page = kFolders[(data[0] / 6) % 6];
  std::string text;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] >= 0xE0) {
      text += kPieces[(data[i] - 0xE0) % kPieceCount];
    } else {
      text += static_cast<char>(data[i]);
    }
  }
  // What "exists" for the strings of scripts: a fixed few names, so that
  // the fuzzer meets both answers.
  const wexpan::PathExists exists = [](const std::string& path) {
    return path.ends_with("/x.html") || path.ends_with("/a") || path == "/site";
  };
  try {
    wexpan::LinkFitter fitter(text, home, (data[0] & 0x80) != 0 ? exists : nullptr);
    if (fitter.For(home) != text) std::abort();
    const auto spans = fitter.PathSpans();
    const auto attributes = wexpan::FindUrlAttributes(text);
    std::size_t a = 0;
    for (const auto& [begin, end] : spans) {
      while (a < attributes.size() && attributes[a].end < end) ++a;
      if (a == attributes.size() || begin < attributes[a].begin || begin > end) std::abort();
    }
    if (!OnlySpansChanged(text, fitter.For(page), spans)) std::abort();
    for (const std::string& link : fitter.UnreachedLinks()) {
      if (text.find(link) == std::string::npos) std::abort();
    }
  } catch (const wexpan::WexpanError& e) {
    // The parser may give up on a text; nothing else may fail.
    if (e.kind() != wexpan::Failure::UnreadableHtml) std::abort();
  }
  return 0;
}
