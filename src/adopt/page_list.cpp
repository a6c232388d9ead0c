#include "adopt/page_list.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "document/name_patterns.h"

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

std::string Prefix(std::string_view siteFromTags) {
  return siteFromTags.empty() || siteFromTags == "." ? std::string()
                                                     : std::string(siteFromTags) + "/";
}

// `page` as a list line names it: from the tag folder, and never read as a
// line that leaves out, nor with blanks in front that a reader passes over.
std::string Named(const std::string& prefix, std::string_view page) {
  const bool guarded = prefix.empty() && !page.empty() &&
                       (page.front() == '!' || page.front() == ' ' || page.front() == '\t');
  return (guarded ? "./" : prefix) + std::string(page);
}

// The size of Named(prefix, page), without making it.
std::size_t NamedSize(const std::string& prefix, std::string_view page) {
  const bool guarded = prefix.empty() && !page.empty() &&
                       (page.front() == '!' || page.front() == ' ' || page.front() == '\t');
  return (guarded ? 2 : prefix.size()) + page.size();
}

}  // namespace

std::string UnlistableBecause(std::string_view page, std::string_view siteFromTags) {
  const std::string line = Named(Prefix(siteFromTags), page);
  if (line.find_first_of("\r\n") != std::string::npos) return "a line break";
  if (line.find("|||CODEQUOTE|||") != std::string::npos) return "the word |||CODEQUOTE|||";
  if (line.find('*') != std::string::npos) return "a *";
  if (line.find('?') != std::string::npos) return "a ?";
  if (HoldsPattern(line)) return "a brace group with a comma";
  return {};
}

std::vector<std::string> ShortestList(const std::vector<std::string>& pages,
                                      const std::vector<bool>& wanted,
                                      std::string_view siteFromTags) {
  const std::string prefix = Prefix(siteFromTags);
  const auto named = [&](const std::string& page) { return Named(prefix, page); };

  // Lengths first, the lines of the winner only: a site has many pages.
  constexpr std::size_t kLineEnd = 2;  // CR LF between lines
  std::size_t namesLength = 0, wantedCount = 0;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!wanted[i]) continue;
    namesLength += NamedSize(prefix, pages[i]) + (wantedCount++ ? kLineEnd : 0);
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
  // Pages whose names no line can hold; rare, so asked once for them all.
  std::vector<bool> unlistable(pages.size(), false);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    unlistable[i] = pages[i].find_first_of("*?{\r\n|") != std::string::npos &&
                    !UnlistableBecause(pages[i], siteFromTags).empty();
  }
  for (const std::string& folder : folders) {
    // The pattern's own folders must read as names.
    if (!UnlistableBecause(folder + "x", siteFromTags).empty()) continue;
    for (const Ending& ending : endings) {
      std::size_t length = prefix.size() + folder.size() + 5 + std::strlen(ending.pattern);
      bool takesAll = true;
      for (std::size_t i = 0; i < pages.size() && takesAll; ++i) {
        const bool matched = matches(pages[i], folder, ending);
        if ((wanted[i] && !matched) || (matched && unlistable[i])) takesAll = false;
        if (matched && !wanted[i]) length += kLineEnd + 1 + NamedSize(prefix, pages[i]);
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
      best.push_back("!" + named(pages[i]));
    }
  }
  return best;
}

}  // namespace wexpan
