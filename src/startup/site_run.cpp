#include "startup/site_run.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/error.h"
#include "document/listed_names.h"
#include "storage/page_location.h"

namespace wexpan {

namespace {

namespace stdfs = std::filesystem;

// What tells two listings of one page apart from two pages: the path made
// whole. "a/./b" and "a//b" are one page; a folder that climbs ("sub/..")
// means what the links on disk make of it. A site's tag files list the same
// few folders thousands of times, so each folder is made whole once.
class PageKeys {
 public:
  explicit PageKeys(FileSystem& fs) : fs_(fs) {}

  std::string operator()(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
    if (slash == std::string::npos || name.empty() || name == "." || name == "..") {
      return Whole(path);
    }
    const std::string folder = path.substr(0, slash + 1);
    auto known = folders_.find(folder);
    if (known == folders_.end()) known = folders_.emplace(folder, Whole(folder)).first;
    std::string key = known->second;
    if (key.empty() || key.back() != '/') key += '/';
    key += name;
    return key;
  }

 private:
  std::string Whole(const std::string& path) {
    const stdfs::path listed(path);
    const std::string lexical = listed.lexically_normal().string();
    if (std::none_of(listed.begin(), listed.end(),
                     [](const stdfs::path& p) { return p == ".."; })) {
      return lexical;
    }
    std::string real;
    return RealPathOf(fs_, path, real) == 0 ? real : lexical;
  }

  FileSystem& fs_;
  std::unordered_map<std::string, std::string> folders_;
};

// Identities ordered, to look pages up by them.
struct ByIdentity {
  bool operator()(const FileIdentity& a, const FileIdentity& b) const {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  }
};

// Whether two lists name the same pages in the same order.
bool SamePaths(const std::vector<ListedFile>& a, const std::vector<ListedFile>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const ListedFile& x, const ListedFile& y) { return x.Path == y.Path; });
}

}  // namespace

std::vector<std::string> SiteTagFiles(const RunContext& context,
                                      const std::vector<std::string>& paths, Notices& notices,
                                      StartupRouting& routing) {
  FileSystem& fs = context.fs;
  std::vector<std::string> tagFiles;
  for (const std::string& path : paths) {
    FileFacts facts;
    const int err = fs.FactsOfPath(path, true, facts);
    if (err != 0) {
      routing.Step(
          [&] {
            if (err == ENOENT || err == ENOTDIR) Raise(ErrNoFile, "Form.Load", "No file");
            RaiseFileError(err, "Form.Load");
          },
          path);
      continue;
    }
    // Only the status is asked of a FIFO: opening it would wait for a
    // writer.
    if (facts.kind != EntryKind::Folder && facts.kind != EntryKind::File) {
      routing.RefuseNotAFile(path, facts.kind);
    }
    if (facts.kind == EntryKind::File) {
      tagFiles.push_back(path);
      continue;
    }
    std::vector<std::string> names;
    routing.Step(
        [&] {
          const HeldFolder folder(fs, path, "Form.Load");
          if (const int listErr = fs.ListFolder(folder.fd(), names)) {
            RaiseFileError(listErr, "Form.Load");
          }
        },
        path);
    std::sort(names.begin(), names.end());
    std::size_t found = 0;
    for (const std::string& name : names) {
      FileFacts file;
      const std::string tagFile = PathIn(path, name);
      if (name.size() > 4 && name.ends_with(".tag") && name.front() != '.' &&
          fs.FactsOfPath(tagFile, true, file) == 0 && file.kind == EntryKind::File) {
        // A tag file is a page's source of text: a link that another user
        // put in the folder must not lead the run to a third owner's file.
        if (LocatePage(fs, tagFile).foreignLink) {
          routing.Step([] { RaiseFileError(EACCES, "Form.Load"); }, tagFile);
          throw EndOfProgram{1};
        }
        tagFiles.push_back(tagFile);
        ++found;
      }
    }
    if (found == 0) {
      notices.ShowInfo("There is no tag file (*.tag) in the folder " + ShownName(path) +
                       "; nothing was done.");
      throw EndOfProgram{2};
    }
  }
  return tagFiles;
}

std::optional<DocumentRun> PrepareSiteRun(const RunContext& context,
                                          const std::vector<TagDocument>& docs,
                                          const std::vector<std::string>& tagFiles, bool clear,
                                          Notices& notices, const ReportOptions& options) {
  FileSystem& fs = context.fs;
  const std::string here = CurrentFolder(fs);
  DocumentRun run;
  run.CheckOnly = options.CheckOnly;
  run.TagFiles = tagFiles;
  std::unordered_map<std::string, std::size_t> pageIndex;
  std::map<FileIdentity, std::size_t, ByIdentity> pageByIdentity;
  PageKeys PageKey(fs);
  std::vector<std::string> leftOut;
  // Every block first: reading a text's HTML for fitted links forks, and a
  // fork costs less before the lists have grown the memory it copies.
  for (std::size_t i = 0; i < docs.size(); ++i) {
    std::optional<DocumentRun::Block> block =
        RunBlockOf(context, docs[i], tagFiles[i], clear, notices, options);
    if (!block) return std::nullopt;
    block->Origin = tagFiles[i];
    run.Blocks.push_back(std::move(*block));
  }
  // Tag files of one site list the same folders: each is read once for all
  // of them. What was read is let go before any page is touched.
  std::optional<FolderListings> listings(std::in_place, fs);
  // A list that several tag files share comes to the same files: its
  // pages are looked up once, and the others take their places from it.
  using SharedList = std::shared_ptr<const std::vector<ListedFile>>;
  std::vector<std::pair<SharedList, std::vector<std::size_t>>> lists;
  for (std::size_t i = 0; i < docs.size(); ++i) {
    SharedList files = FilesOf(docs[i], tagFiles[i], *listings, &leftOut);
    auto list = std::find_if(lists.begin(), lists.end(), [&files](const auto& seen) {
      return seen.first == files || SamePaths(*seen.first, *files);
    });
    if (list == lists.end()) {
      std::vector<std::size_t> places;
      places.reserve(files->size());
      for (const ListedFile& file : *files) {
        const auto [at, isNew] = pageIndex.try_emplace(PageKey(file.Path), run.Files.size());
        if (isNew) {
          // Another name of a page already listed (a hard link, a link):
          // written twice, the second write would find the first's text,
          // and the page would be counted twice.
          FileFacts facts;
          if (listings->Facts(file.Path, true, facts) == 0 && facts.kind == EntryKind::File) {
            const auto [known, first] = pageByIdentity.try_emplace(facts.identity, at->second);
            at->second = known->second;
            if (first) run.Files.push_back({NameFromHere(file.Path, here), file.Path, {}});
          } else {
            run.Files.push_back({NameFromHere(file.Path, here), file.Path, {}});
          }
        }
        places.push_back(at->second);
      }
      list = lists.emplace(lists.end(), std::move(files), std::move(places));
    }
    for (const std::size_t place : list->second) {
      std::vector<std::size_t>& blocks = run.Files[place].Blocks;
      if (blocks.empty() || blocks.back() != i) blocks.push_back(i);
    }
  }
  lists.clear();
  listings.reset();
  // A page one tag file leaves out may still be another's.
  std::unordered_set<std::string> outKeys;
  for (const std::string& path : leftOut) {
    const std::string key = PageKey(path);
    if (!pageIndex.count(key)) outKeys.insert(key);
  }
  run.LeftOut = outKeys.size();
  const std::optional<std::string> refusal = WholeRunRefusal(run);
  if (refusal) {
    notices.ShowInfo(*refusal);
    return std::nullopt;
  }
  return run;
}

}  // namespace wexpan
