// A block's text with its relative links fitted to the folder of each page
// it goes into.
//
// The text is written as it would stand in a page of its home folder. For a
// page in another folder, each relative URL in its HTML attributes is
// rewritten so that it reaches the same target from there, in the shortest
// relative form:
//
//   LinkFitter menu("<a href=\"../about.html\">About</a>", "/site/Library");
//   menu.For("/site")          // <a href="about.html">About</a>
//   menu.For("/site/a/b")      // <a href="../../about.html">About</a>
//   menu.For("/site/Library")  // the text as given, byte for byte
//
// Rewritten: href, src, action, formaction, poster, background, cite, data,
// longdesc, each URL of a srcset (its width or density stays), and each
// url(...) of a style attribute, quoted or not; in any start tag, quoted or
// not (see FindUrlAttributes). Only the path of a URL changes: its query,
// its fragment, and the percent-escapes and character references of the
// names it keeps stay byte for byte, and so does everything else of the
// text.
// url(...) of a <style> element's style sheet is rewritten as in a style
// attribute.
// Given a PathExists, also the paths that stand as strings ('...' or
// "...") in event handlers (on... attributes) and <script> elements, as
// image-swapping menus hold them:
//
//   onMouseOver="MM_swapImage('nav1','','img/nav1_f2.gif',1)"
//
// A string is taken for a path only when it reads as a relative URL (as
// below), names something beyond "." and "..", holds no blank, control
// character or backslash, and its path (escapes decoded, query and
// fragment dropped, taken from the home folder) exists: so 'nav1' stays,
// unless the home folder holds a file or folder of that name.
// Left as they are: URLs with a scheme (http:, mailto:, javascript:, data:
// ...), root-relative (/x) and protocol-relative (//host) ones, a fragment
// or a query alone (#top, ?a=1), empty ones, and ones whose path climbs
// above the root (more ".." than the home folder has folders) or holds a
// tab or a line break; comments and text; scripts and handlers without a
// PathExists; values that cannot be read for certain (see
// FindUrlAttributes).
// A rewritten path is written in its shortest form: "." and ".." segments
// (also as %2e) are resolved, so "./" is the folder itself, "a/./b" is
// "a/b" and "a/../b" is "b"; a path to the page's own folder is "./". A
// path that ends in "/", ".", or ".." names a folder and keeps a trailing
// slash; "\" separates segments as "/" does (as browsers read it). Folder
// names taken from the home folder (for pages above it) are written with
// every byte but letters, digits and -._~!$+@* percent-escaped, so that
// they mean the same in any attribute and any url().
//
// Folders are absolute paths taken lexically, as a web server maps URL paths
// to the site's files: links on disk are never followed.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "html/html_url_attributes.h"

namespace wexpan {

// Whether a file or a folder (links followed) is at an absolute path.
using PathExists = std::function<bool(const std::string& absolutePath)>;

class LinkFitter {
 public:
  // `text` as written for a page in `homeFolder`. Reads the text's HTML
  // once, here, and asks `exists` (when given) of the paths of its scripts'
  // strings, once for each. Throws UnreadableHtml when it cannot be read
  // (see FindUrlAttributes) and NotAbsoluteFolder when the folder is not
  // an absolute path.
  LinkFitter(std::string text, std::string_view homeFolder, PathExists exists = nullptr);

  // The text for a page in `pageFolder` (an absolute path; NotAbsoluteFolder
  // otherwise). Each folder's text is made once and kept: the reference
  // stays valid as long as the fitter. Not for calls from several threads
  // at once.
  const std::string& For(std::string_view pageFolder);

  // The text as given, the one for pages in the home folder.
  const std::string& text() const { return text_; }

  // The spans [begin, end) of the text that fitting rewrites (the paths of
  // its relative URLs), in text order; nothing else ever changes.
  std::vector<std::pair<std::size_t, std::size_t>> PathSpans() const;

  // The relative URLs of the text's attributes and style sheets whose path,
  // taken from the home folder, reaches no file or folder, as written in
  // the text (query and fragment too), each once, in text order; none
  // without a PathExists.
  //
  //   LinkFitter("<a href='../gone.html?a'><a href='x.css'>", "/site/Library", exists)
  //       .UnreachedLinks()   // {"../gone.html?a"} when only /site/Library/x.css exists
  std::vector<std::string> UnreachedLinks();

 private:
  // A folder or file name of a link's target, beyond the home folders.
  struct Name {
    std::string key;        // as a file name (references and escapes decoded)
    std::string written;    // as written in the text
    bool needsDot = false;  // cannot begin a relative URL (empty, or holds ":")
  };
  // Where one relative URL leads: the first `homeFolders` folders of the
  // home folder, then `folders`, then `file` (none: the folder itself).
  struct Link {
    std::size_t begin = 0;  // the bytes of its path in the text
    std::size_t end = 0;
    std::size_t urlEnd = 0;  // the end of its query and fragment
    bool fromScript = false;
    std::size_t homeFolders = 0;
    std::vector<Name> folders;
    std::optional<Name> file;
  };

  void AddLinks(const UrlAttribute& attribute);
  // The URL at [from, to) of an attribute's decoded value, if it is one
  // that fitting rewrites; AddLink keeps it.
  std::optional<Link> ReadLink(const DecodedValue& value, std::size_t valueBegin, std::size_t from,
                               std::size_t to) const;
  void AddLink(const DecodedValue& value, std::size_t valueBegin, std::size_t from, std::size_t to);
  // The string at [from, to) of a script's decoded text, if it is the path
  // of something that exists.
  void AddScriptPath(const DecodedValue& value, std::size_t valueBegin, std::size_t from,
                     std::size_t to);
  // Whether the link's target exists, asked once for each path.
  bool Reaches(const Link& link);
  void AppendFitted(std::string& out, const Link& link, const std::vector<std::string>& page) const;

  std::string text_;
  PathExists exists_;
  std::unordered_map<std::string, bool> existing_;  // the answers of exists_ so far
  std::vector<std::string> home_;                   // the home folder's names, from the root
  std::vector<std::string> homeWritten_;            // the same, escaped for a URL
  std::vector<Link> links_;
  std::deque<std::string> fitted_;  // the texts made so far, where they stay put
  std::unordered_map<std::string, const std::string*> byFolder_;  // text_ or one of fitted_
};

}  // namespace wexpan
