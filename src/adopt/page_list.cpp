#include "adopt/page_list.h"

#include <algorithm>
#include <cstddef>

namespace wexpan {

namespace {

bool EndsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The folder that holds every wanted page, with its "/" ("" for the site's).
std::string CommonFolder(const std::vector<std::string>& pages, const std::vector<bool>& wanted) {
  bool first = true;
  std::string common;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!wanted[i]) continue;
    const std::string_view folder =
        std::string_view(pages[i]).substr(0, pages[i].rfind('/') + 1);  // npos + 1 == 0
    if (first) {
      common = std::string(folder);
      first = false;
      continue;
    }
    std::size_t same = 0;
    while (same < common.size() && same < folder.size() && common[same] == folder[same]) ++same;
    common.resize(same);
    const std::size_t slash = common.rfind('/');
    common.resize(slash == std::string::npos ? 0 : slash + 1);
  }
  return common;
}

std::size_t Length(const std::vector<std::string>& lines) {
  std::size_t n = lines.empty() ? 0 : 2 * (lines.size() - 1);  // CR LF between lines
  for (const std::string& line : lines) n += line.size();
  return n;
}

}  // namespace

std::vector<std::string> ShortestList(const std::vector<std::string>& pages,
                                      const std::vector<bool>& wanted,
                                      std::string_view siteFromTags) {
  std::string prefix;
  if (!siteFromTags.empty() && siteFromTags != ".") prefix = std::string(siteFromTags) + "/";
  const auto named = [&](const std::string& page) {
    // A name that begins with "!" would be read as a line that leaves out.
    return prefix.empty() && !page.empty() && page.front() == '!' ? "./" + page : prefix + page;
  };

  std::vector<std::string> best;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (wanted[i]) best.push_back(named(pages[i]));
  }
  if (best.empty()) return best;

  struct Ending {
    const char* pattern;
    bool htm, html;
  };
  const Ending endings[] = {
      {"{htm,html}", true, true}, {"html", false, true}, {"htm", true, false}};
  std::vector<std::string> folders = {""};
  if (std::string common = CommonFolder(pages, wanted); !common.empty()) folders.push_back(common);
  for (const std::string& folder : folders) {
    for (const Ending& ending : endings) {
      std::vector<std::string> lines = {prefix + folder + "**/*." + ending.pattern};
      bool takesAll = true;
      for (std::size_t i = 0; i < pages.size() && takesAll; ++i) {
        const std::string& page = pages[i];
        const bool matched =
            page.compare(0, folder.size(), folder) == 0 &&
            ((ending.htm && EndsWith(page, ".htm")) || (ending.html && EndsWith(page, ".html")));
        if (wanted[i] && !matched) takesAll = false;
        if (matched && !wanted[i]) lines.push_back("!" + prefix + page);
      }
      // A pattern gets the pages added later: it wins a tie.
      if (takesAll && Length(lines) <= Length(best)) best = std::move(lines);
    }
  }
  return best;
}

}  // namespace wexpan
