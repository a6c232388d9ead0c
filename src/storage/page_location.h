// Where a listed name finally leads, and the folder that holds it.
//
//   LocatePage(fs, "/w/index.html")   // index.html -> pages/index.html:
//   // {"/w/pages/index.html", "/w/pages", "index.html", exists}
#pragma once

#include <string>
#include <vector>

#include "storage/file_system.h"

namespace wexpan {

struct PageLocation {
  std::string path;     // the file once every link in the last part is followed
  std::string folder;   // its folder ("." for a bare name)
  std::string base;     // its name in that folder
  bool exists = false;  // false: a dangling link or a missing name, `path` the missing file
  // Of the file, when it exists (links not followed); a file opened later
  // by `path` is the one located only when it has this identity.
  FileFacts facts;
  // A link on the way belongs to another user than this one, root or the
  // file's owner: the file must not be worked on through it.
  bool foreignLink = false;
};

// Follows the links in the last part of `name` (at most 40), lexically, as
// the system would. A link counts only when it belongs to this user, to
// root, or to the owner of the file it finally leads to: a link that
// another user put in a shared folder must not lead a run of root's (or of
// anyone's) into files of a third owner (`foreignLink`). The rule holds for
// every link on the way, in the folders of the name as in its last part:
// "site/x/index.html", `x` a user's link to another user's folder, is
// foreign. A name that no longer leads where it led a moment ago throws
// ChangedMeanwhile. A name under a
// missing folder or a file is missing. Throws the file error when a name
// on the way cannot be examined (a folder that may not be searched, a loop
// of links).
PageLocation LocatePage(FileSystem& fs, const std::string& name);

std::string FolderOf(const std::string& path);
std::string BaseOf(const std::string& path);
// The path of `name` in `folder`, no separator doubled: "/w" and "a.html"
// give "/w/a.html", "/" and "a.html" give "/a.html".
std::string PathIn(const std::string& folder, const std::string& name);

// The absolute path `path` comes to once every link in it is followed and
// every "." and ".." taken away, as the system resolves them; a relative
// path starts from the current folder. Returns 0 or errno (ENOENT: a part
// is missing; ENOTDIR: a part that more follow is no folder; ELOOP: more
// than 40 links).
//
//   RealPathOf(fs, "/w/x/../link.html", real)   // link.html -> pages/a.html
//   // real == "/w/pages/a.html"
int RealPathOf(FileSystem& fs, const std::string& path, std::string& real);
// As above, and adds the owner of every link followed to `linkOwners`.
int RealPathOf(FileSystem& fs, const std::string& path, std::string& real,
               std::vector<uid_t>* linkOwners);

// Follows `name` as the system does, every link on the way, and gives the
// facts of the entry it comes to (not followed) and the owners of the links
// followed (added to `linkOwners`); 0 or errno as RealPathOf. A relative
// name is taken from the current folder as it is reached.
//
//   WayTo(fs, "site/x/index.html", facts, owners)   // x -> ../other
//   // facts of other/index.html, owners {owner of x}
int WayTo(FileSystem& fs, const std::string& name, FileFacts& facts,
          std::vector<uid_t>& linkOwners);

// Whether a file of `fileOwner` may be worked on through links of
// `linkOwners`: each must belong to this user, to root or to the file's
// owner.
//
//   LinksMayLead({1001}, 1002)   // as root: false, a third owner's file
bool LinksMayLead(const std::vector<uid_t>& linkOwners, uid_t fileOwner);

// The folder `path` opened, held with its identity, so that it can be
// opened again later and shown to be the same folder.
class HeldFolder {
 public:
  HeldFolder() = default;
  // Opens `path`; throws the file error as from `source`.
  HeldFolder(FileSystem& fs, std::string path, const char* source);
  // Opens the same path again; throws ChangedMeanwhile when it is no
  // longer the folder first opened (renamed, swapped for a link elsewhere).
  HeldFolder Reopen(FileSystem& fs, const char* source) const;
  // A second descriptor of the same folder, not looked up again by its
  // path (which may lead elsewhere by now); 0 or errno.
  int Copy(FileSystem& fs, HeldFolder& copy) const;

  int fd() const { return fd_.get(); }
  bool open() const { return static_cast<bool>(fd_); }
  void Close() { fd_.reset(); }
  const std::string& path() const { return path_; }
  const FileIdentity& identity() const { return identity_; }

 private:
  std::string path_;
  FileIdentity identity_;
  UniqueFd fd_;
};

}  // namespace wexpan
