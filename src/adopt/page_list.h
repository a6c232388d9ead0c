// The file list of a kind's tag file: exactly the pages that are to get
// the kind's text, in the shortest form, as the tag file's list names them
// from its folder.
//
// A pattern picks up the pages the site gains later, so it is taken when
// it is no longer than the names: one of "**/*.{htm,html}", "**/*.html" or
// "**/*.htm" from the site's folder or from the deepest folder that holds
// every page, with a "!" line for each page it matches that is not one.
//
//   ShortestList({"a.html", "b.html", "c.html", "d.html"}, {1, 1, 1, 0}, "..")
//   // {"../**/*.html", "!../d.html"}
//   ShortestList({"a.html", "b.html", "c.html", "d.html"}, {1, 0, 0, 0}, "..")
//   // {"../a.html"}
//
// A list has no escape: a name that holds "*", "?" or a brace group with a
// comma is read as a pattern, and one with a line break as two names. Such
// a page can be neither listed nor left out by a "!" line, so a pattern
// that would take it is not used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wexpan {

// Why no list line can name the page `page` (its name from the site's
// folder) alone, written from the tag folder as `siteFromTags` says: "a *",
// "a ?", "a brace group with a comma", "a line break", "the word
// |||CODEQUOTE|||"; empty when a line can.
std::string UnlistableBecause(std::string_view page, std::string_view siteFromTags);

// `pages` are every page of the site by its name from the site's folder,
// as the pattern "**/*.{htm,html}" takes them there (hidden folders and
// editors' temporary files left out); `wanted[i]` says whether pages[i]
// is to be listed, and only a page that UnlistableBecause passes may be. `siteFromTags` is the
// site's folder as written from the tag file's folder ("..", "../site"; "" or "." for the same
// folder). The lines in list order; none when no page is wanted.
std::vector<std::string> ShortestList(const std::vector<std::string>& pages,
                                      const std::vector<bool>& wanted,
                                      std::string_view siteFromTags);

}  // namespace wexpan
