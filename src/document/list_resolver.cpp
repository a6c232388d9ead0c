/*
 * Builds each tag file's run list from its names through one shared FolderListings, so folders
 * read for one document serve the next.
 */
#include "document/list_resolver.h"

#include "document/listed_names.h"
#include "document/name_patterns.h"

namespace wexpan {

ListResolver::ListResolver(FileSystem& fs) : listings_(fs), here_(CurrentFolder(fs)) {}

std::shared_ptr<const std::vector<ListedFile>> ListResolver::FilesOf(
    const TagDocument& doc, const std::string& tagFile, std::vector<std::string>* leftOut) {
  return SharedFilesToRun(NamesToRun(doc.files), tagFile, here_, listings_, leftOut);
}

}  // namespace wexpan
