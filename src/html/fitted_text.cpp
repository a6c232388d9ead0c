/*
 * Shares a LinkFitter between threads and works out what a page's blocks are fitted to. FittedText
 * takes its mutex around every call into the fitter. PageTexts works out a page's folder and
 * declared encoding at most once, when a block first needs them. BlocksForPage uses PageTexts to
 * copy a block list with each text resolved for one page.
 */
#include "html/fitted_text.h"

#include <filesystem>

#include "text/charset.h"

namespace wexpan {

FittedText::FittedText(std::string text, std::string_view homeFolder, PathExists exists)
    : fitter_(std::move(text), homeFolder, std::move(exists)) {}

std::string_view FittedText::ForPage(std::string_view pagePath) const {
  return ForFolder(PageFolder(pagePath));
}

std::string_view FittedText::ForFolder(std::string_view folder) const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return fitter_.For(folder);
}

std::vector<std::string> FittedText::UnreachedLinks() const {
  const std::lock_guard<std::mutex> hold(mutex_);
  return fitter_.UnreachedLinks();
}

std::string PageFolder(std::string_view pagePath) {
  std::filesystem::path path(pagePath);
  if (path.is_relative()) {
    std::error_code err;
    const std::filesystem::path here = std::filesystem::current_path(err);
    // When the current folder cannot be read, a relative path is taken from the root, so
    // "a/b.html" stands in "/a".
    path = (err ? std::filesystem::path("/") : here) / path;
  }
  // Normalizing before taking the parent folds "." and "..": "/srv/x/../a/b.html" gives "/srv/a".
  std::string folder = path.lexically_normal().parent_path().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // A bare file name gives an empty parent, which stands for the root here.
  return folder.empty() ? "/" : folder;
}

std::string_view PageTexts::operator()(const BlockJob& block) {
  std::string_view text = block.between;
  if (block.fitted) {
    // Only a fitted block needs the folder; later blocks reuse what the first one worked out.
    if (folder_.empty()) folder_ = PageFolder(path_);
    text = block.fitted->ForFolder(folder_);
  }
  if (!block.converted) return text;
  // The declared encoding is read from the page once, however many blocks need converting.
  if (!encoding_) encoding_ = DeclaredEncoding(page_);
  return block.converted->For(text, *encoding_);
}

std::vector<BlockJob> BlocksForPage(const std::vector<BlockJob>& blocks, std::string_view pagePath,
                                    std::string_view page) {
  std::vector<BlockJob> fitted = blocks;
  PageTexts texts(pagePath, page);
  for (BlockJob& block : fitted) {
    block.between = texts(block);
    // The pointers are cleared so that each copy carries only the text already resolved for this
    // page.
    block.fitted = nullptr;
    block.converted = nullptr;
  }
  return fitted;
}

}  // namespace wexpan
