// What the walks over a run's folders learn of the disk, kept while the
// run's lists are resolved, so that a site whose tag files all list the
// same pages reads each folder once and examines each entry once, however
// many tag files walk it.
//
//   FolderListings listings(fs);
//   FilesToRun({"../pages/*.html"}, "/w/blocks/a.tag", "/", listings);
//   FilesToRun({"../pages/*.html"}, "/w/blocks/b.tag", "/", listings);
//   // /w/pages is opened and listed once, each of its pages examined once
//
// It holds what it saw at the time: it belongs to the resolution of one
// run's lists, made before and dropped before any page is touched. Not for
// use from two threads at once.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "batch/run.h"
#include "storage/file_system.h"

namespace wexpan {

class FolderListings {
 public:
  explicit FolderListings(FileSystem& fs) : fs_(fs) {}
  FolderListings(const FolderListings&) = delete;
  FolderListings& operator=(const FolderListings&) = delete;

  FileSystem& fs() const { return fs_; }

  // The names in the folder `path` (links followed) but "." and "..", as
  // the system lists them; none when it cannot be opened or read. Each
  // real folder is read once, by whichever name.
  const std::vector<std::string>& Names(const std::string& path);

  // What FileSystem::FactsOfPath says of `path`: 0 or errno.
  int Facts(const std::string& path, bool followLinks, FileFacts& facts);

  // The file `path` comes to once every link is followed (as RealPathOf);
  // empty when there is none. The folders on the way are resolved once
  // for every path below them.
  std::string RealPath(const std::string& path);

  // Whether every link on the way to `path` (its last part included) may
  // lead to a file of `owner`, as LinksMayLead says.
  bool LinksMayLead(const std::string& path, uid_t owner);

  // A file list as it was resolved for one tag file, with the real path
  // of every file its patterns matched: the tag files of a site that share
  // a list and a folder get the same files, unless the patterns match one
  // of them (each tag file leaves itself out).
  struct ResolvedList {
    std::shared_ptr<const std::vector<ListedFile>> files;
    std::vector<std::string> leftOut;
    std::unordered_set<std::string> matched;
  };
  // The list kept under `key`, or null.
  const ResolvedList* KeptList(const std::string& key) const;
  void KeepList(const std::string& key, ResolvedList list);

 private:
  struct Resolved {
    int err = 0;
    std::string real;
    std::vector<uid_t> linkOwners;  // of every link followed on the way
  };
  struct Examined {
    int err = 0;
    FileFacts facts;
  };

  const Resolved& Resolve(const std::string& path);
  // The facts of the real path `real`, its last part not followed.
  const Examined& FactsOfReal(const std::string& real);

  FileSystem& fs_;
  std::unordered_map<std::string, Resolved> resolved_;
  std::unordered_map<std::string, Examined> examined_;
  std::unordered_map<std::string, std::vector<std::string>> names_;
  std::unordered_map<std::string, ResolvedList> lists_;
};

}  // namespace wexpan
