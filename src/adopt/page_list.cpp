#include "adopt/page_list.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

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

  // Lengths first, the lines of the winner only: a site has many pages.
  constexpr std::size_t kLineEnd = 2;  // CR LF between lines
  std::size_t namesLength = 0, wantedCount = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!wanted[i]) continue;
    namesLength += named(pages[i]).size() + (wantedCount++ ? kLineEnd : 0);
  }
  if (wantedCount == 0) return {};

  struct Ending {
    const char* pattern;
    bool htm, html;
  };
  const Ending endings[] = {
      {"{htm,html}", true, true}, {"html", false, true}, {"htm", true, false}};
  const auto matches = [&](const std::string& page, const std::string& folder, const Ending& e) {
    return page.compare(0, folder.size(), folder) == 0 &&
           ((e.htm && EndsWith(page, ".htm")) || (e.html && EndsWith(page, ".html")));
  };
  std::vector<std::string> folders = {""};
  if (std::string common = CommonFolder(pages, wanted); !common.empty()) folders.push_back(common);
  std::size_t bestLength = namesLength;
  const std::string* bestFolder = nullptr;
  const Ending* bestEnding = nullptr;
  for (const std::string& folder : folders) {
    for (const Ending& ending : endings) {
      std::size_t length = prefix.size() + folder.size() + 5 + std::strlen(ending.pattern);
      bool takesAll = true;
      for (std::size_t i = 0; i < pages.size() && takesAll; ++i) {
        const bool matched = matches(pages[i], folder, ending);
        if (wanted[i] && !matched) takesAll = false;
        if (matched && !wanted[i]) length += kLineEnd + 1 + prefix.size() + pages[i].size();
      }
      // A pattern gets the pages added later: it wins a tie.
      if (takesAll && length <= bestLength) {
        bestLength = length;
        bestFolder = &folder;
        bestEnding = &ending;
      }
    }
  }
  std::vector<std::string> best;
  if (!bestFolder) {
    for (std::size_t i = 0; i < pages.size(); ++i) {
      if (wanted[i]) best.push_back(named(pages[i]));
    }
    return best;
  }
  best.push_back(prefix + *bestFolder + "**/*." + bestEnding->pattern);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!wanted[i] && matches(pages[i], *bestFolder, *bestEnding)) {
      best.push_back("!" + prefix + pages[i]);
    }
  }
  return best;
}

}  // namespace wexpan
