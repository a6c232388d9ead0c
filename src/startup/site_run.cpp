/*
 * Collects the tag files that a site command's paths name. Each path is looked at with links
 * followed. A file is taken as it stands, and a folder is listed, sorted by name, with each
 * qualifying *.tag entry added in that order. The result is ordered by path first and by name
 * second. Failures go through the shared StartupRouting, and a default StepOutcome means every
 * path was handled.
 */
#include "startup/site_run.h"

#include <algorithm>

#include "base/error.h"
#include "storage/page_location.h"

namespace wexpan {

StepOutcome SiteTagFiles(const RunContext& context, const std::vector<std::string>& paths,
                         Notices& notices, StartupRouting& routing,
                         std::vector<std::string>& tagFiles) {
  FileSystem& fs = context.fs;
  for (const std::string& path : paths) {
    FileFacts facts;
    const int err = fs.FactsOfPath(path, true, facts);
    if (err != 0) {
      // ENOENT and ENOTDIR both mean nothing is at the path, so they become NoFile for the
      // routing. Any other error keeps its number, and when the routing does not end the program,
      // the path is passed over.
      const ErrorRecord failure = err == ENOENT || err == ENOTDIR
                                      ? ErrorRecord{Failure::NoFile, "SiteTagFiles", {}}
                                      : FileErrorRecord(err, "SiteTagFiles");
      if (const StepOutcome told = routing.Route(failure, path); told.ends()) return told;
      continue;
    }
    // Only the status is asked of a FIFO: opening it would wait for a
    // writer.
    if (facts.kind != EntryKind::Folder && facts.kind != EntryKind::File) {
      return routing.RefuseNotAFile(path, facts.kind);
    }
    if (facts.kind == EntryKind::File) {
      tagFiles.push_back(path);
      continue;
    }
    std::vector<std::string> names;
    // The listing runs inside routing.Step so that a thrown error is routed with the folder's
    // path. HeldFolder keeps the folder open only while it is listed.
    const StepOutcome listed = routing.Step(
        [&] {
          const HeldFolder folder(fs, path, "SiteTagFiles");
          if (const int listErr = fs.ListFolder(folder.fd(), names)) {
            RaiseFileError(listErr, "SiteTagFiles");
          }
        },
        path);
    if (listed.ends()) return listed;
    // Sorting does not rely on the order ListFolder returns, so the tag files come in the same
    // order on every run.
    std::sort(names.begin(), names.end());
    std::size_t found = 0;
    for (const std::string& name : names) {
      FileFacts file;
      const std::string tagFile = PathIn(path, name);
      // A name needs at least one character before ".tag", must not start with a dot, and must be
      // a regular file with links followed. For example ".tag", ".a.tag" and a folder named a.tag
      // are passed over silently.
      if (name.size() > 4 && name.ends_with(".tag") && name.front() != '.' &&
          fs.FactsOfPath(tagFile, true, file) == 0 && file.kind == EntryKind::File) {
        // A tag file is a page's source of text: a link that another user
        // put in the folder must not lead the run to a third owner's file.
        if (LocatePage(fs, tagFile).foreignLink) {
          // The refusal is shown as EACCES on that tag file, but the routed outcome is ignored:
          // the program always ends with 1 here.
          routing.Route(FileErrorRecord(EACCES, "SiteTagFiles"), tagFile);
          return StepOutcome::EndWith(kExitFailureReported);
        }
        tagFiles.push_back(tagFile);
        ++found;
      }
    }
    // Checked folder by folder: one folder without a tag file ends the whole command with 2, even
    // when earlier folders had some.
    if (found == 0) {
      notices.ShowInfo("There is no tag file (*.tag) in the folder " + ShownName(path) +
                       "; nothing was done.");
      return StepOutcome::EndWith(kExitNotFound);
    }
  }
  return {};
}

}  // namespace wexpan
