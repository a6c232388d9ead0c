// The lists of one run's tag files resolved into the files they stand for,
// from one current folder, reading each folder of the disk once between
// them however many tag files list it.
//
//   ListResolver lists(fs);
//   lists.FilesOf(menu, "blocks/menu.tag", &leftOut);     // walks ../pages
//   lists.FilesOf(footer, "blocks/footer.tag", &leftOut); // the same folder, not read again
//
// It holds what it saw of the disk at the time: it belongs to the planning
// of one run and is dropped before any page is touched. Not for use from two
// threads at once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "batch/run.h"
#include "document/folder_listings.h"
#include "document/tag_document.h"
#include "storage/file_system.h"

namespace wexpan {

class ListResolver {
 public:
  // Takes the current folder from `fs` once ("." when it cannot be had).
  explicit ListResolver(FileSystem& fs);

  // The current folder that relative names of a document without a tag
  // file, and the names a site run shows, are taken from.
  const std::string& Here() const { return here_; }
  FolderListings& Listings() { return listings_; }

  // The files a run over `doc` takes (SharedFilesToRun): its list split
  // into names (blank ones left out), relative names taken from the folder
  // of `tagFile` (of Here() while the document has none), patterns
  // replaced by their matches and `!` lines applied; the paths of the pages
  // they left out are added to `leftOut`. Tag files that list the same
  // names in one folder get the same list object.
  std::shared_ptr<const std::vector<ListedFile>> FilesOf(const TagDocument& doc,
                                                         const std::string& tagFile,
                                                         std::vector<std::string>* leftOut);

 private:
  FolderListings listings_;
  std::string here_;
};

}  // namespace wexpan
