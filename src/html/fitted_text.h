// A block's text with its links fitted to each page's folder, asked for by
// the run's threads: the reading thread splices with it, and the committing
// thread splices again when a page changed meanwhile.
//
//   FittedText menu("<a href=\"../index.html\">", "/srv/site/Library");
//   PageTexts("/srv/site/a/b.html", page)(BlockJob{..., .Fitted = &menu})
//   // <a href="../index.html">  (from /srv/site/a)
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "html/link_fitting.h"
#include "text/tag_splice.h"

namespace wexpan {

class FittedText {
 public:
  // `text` as written for a page in `homeFolder` (absolute); `exists` as
  // LinkFitter takes it. Throws as LinkFitter does when the text cannot be
  // read as HTML.
  FittedText(std::string text, std::string_view homeFolder, PathExists exists = nullptr);

  // The text for the page at `pagePath`, taken from its folder lexically
  // ("a/../b.html" stands in the folder of b.html). The view stays valid as
  // long as this object.
  std::string_view ForPage(std::string_view pagePath) const;
  // The same for a page in `folder`, as PageFolder gives it.
  std::string_view ForFolder(std::string_view folder) const;
  // The links of the text that reach no file from its home folder, as
  // LinkFitter::UnreachedLinks gives them: the text is read once for both.
  std::vector<std::string> UnreachedLinks() const;

 private:
  mutable std::mutex mutex_;
  mutable LinkFitter fitter_;
};

// The folder a page stands in, absolute and lexically normal, as links are
// fitted to it: a relative path is taken from the current folder.
std::string PageFolder(std::string_view pagePath);

// The texts blocks put between their tags in the page at `pagePath` whose
// text is `page` (both must outlive this): fitted to the page's folder,
// and in the page's charset when the block's text declares another one.
// The folder and the charset are worked out once, when a block first needs
// them. Throws Charset when a text cannot be converted.
class PageTexts {
 public:
  PageTexts(std::string_view pagePath, std::string_view page) : path_(pagePath), page_(page) {}
  std::string_view operator()(const BlockJob& block);

 private:
  std::string_view path_;
  std::string_view page_;
  std::string folder_;
  std::optional<std::string> encoding_;
};

// `blocks`, each holding the text for the page at `pagePath` whose text is
// `page`, as PageTexts gives it.
std::vector<BlockJob> BlocksForPage(const std::vector<BlockJob>& blocks, std::string_view pagePath,
                                    std::string_view page);

}  // namespace wexpan
