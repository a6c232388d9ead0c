/*
 * Gives each page the block text with its links refitted to that page's folder. PageFolder turns a
 * page path into an absolute, lexically normalized folder without trailing slashes. ForPage asks
 * the shared fitter for that folder while holding the mutex. BlocksForPage copies the blocks with
 * each fitted text put into Between.
 */
#include "engine/fitted_text.h"

#include <filesystem>

namespace wexpan {

FittedText::FittedText(std::string text, std::string_view homeFolder)
    : fitter_(std::move(text), homeFolder) {}

std::string_view FittedText::ForPage(std::string_view pagePath) const {
  const std::string folder = PageFolder(pagePath);
  const std::lock_guard<std::mutex> hold(mutex_);
  return fitter_.For(folder);
}

std::string PageFolder(std::string_view pagePath) {
  std::filesystem::path path(pagePath);
  if (path.is_relative()) {
    std::error_code err;
    const std::filesystem::path here = std::filesystem::current_path(err);
    // If the current folder cannot be had, a relative page path is taken from "/".
    path = (err ? std::filesystem::path("/") : here) / path;
  }
  // With "/home/u" as the current folder, "a/../b/page.html" gives "/home/u/b".
  std::string folder = path.lexically_normal().parent_path().string();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder.empty() ? "/" : folder;
}

std::string_view BetweenFor(const BlockJob& block, std::string_view pagePath) {
  return block.Fitted ? block.Fitted->ForPage(pagePath) : block.Between;
}

std::vector<BlockJob> BlocksForPage(const std::vector<BlockJob>& blocks,
                                    std::string_view pagePath) {
  std::vector<BlockJob> fitted = blocks;
  for (BlockJob& block : fitted) {
    if (block.Fitted) {
      block.Between = block.Fitted->ForPage(pagePath);
      // Clearing Fitted leaves the copy with its text in Between alone, so BetweenFor returns that
      // text for it.
      block.Fitted = nullptr;
    }
  }
  return fitted;
}

}  // namespace wexpan
