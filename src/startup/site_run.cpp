#include "startup/site_run.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "document/job_check.h"
#include "document/listed_names.h"
#include "engine/error.h"
#include "engine/page_location.h"

namespace wexpan {

namespace {

namespace stdfs = std::filesystem;

// What tells two listings of one page apart from two pages: the path made
// whole. "a/./b" and "a//b" are one page; a path that climbs ("sub/..")
// means what the links on disk make of it.
std::string PageKey(const std::string& path, FileSystem& fs) {
  const stdfs::path whole = stdfs::path(path).lexically_normal();
  const stdfs::path listed(path);
  if (std::none_of(listed.begin(), listed.end(), [](const stdfs::path& p) { return p == ".."; })) {
    return whole.string();
  }
  std::string real;
  return RealPathOf(fs, path, real) == 0 ? real : whole.string();
}

// The page as git names a file: its path from the current folder.
std::string NameFromHere(const std::string& path, const std::string& here) {
  const stdfs::path whole = stdfs::path(path).lexically_normal();
  const stdfs::path relative = whole.lexically_relative(stdfs::path(here).lexically_normal());
  return relative.empty() ? whole.string() : relative.string();
}

}  // namespace

std::vector<std::string> SiteTagFiles(const std::vector<std::string>& paths, Notices& notices,
                                      StartupRouting& routing) {
  FileSystem& fs = FileSystem::Default();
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
    if (facts.kind != EntryKind::Folder) {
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

std::optional<DocumentRun> PrepareSiteRun(const std::vector<TagDocument>& docs,
                                          const std::vector<std::string>& tagFiles, bool clear,
                                          Notices& notices, const ReportOptions& options) {
  FileSystem& fs = FileSystem::Default();
  const std::string here = CurrentFolder();
  DocumentRun run;
  run.CheckOnly = options.CheckOnly;
  run.TagFiles = tagFiles;
  std::unordered_map<std::string, std::size_t> pageIndex;
  std::vector<std::string> leftOut;
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const TagDocument& doc = docs[i];
    DocumentRun::Block block;
    block.TagStart = doc.TagStart;
    block.TagEnd = doc.TagEnd;
    block.Between = clear ? std::string() : doc.BetweenText;
    block.Mode = doc.SharedEndTag || options.SharedEndTag ? EndTagMode::Shared : EndTagMode::Strict;
    block.Origin = tagFiles[i];
    run.Blocks.push_back(std::move(block));
    for (ListedFile& file : FilesOf(doc, tagFiles[i], &leftOut)) {
      const auto [at, isNew] = pageIndex.try_emplace(PageKey(file.Path, fs), run.Files.size());
      if (isNew) {
        run.Files.push_back({NameFromHere(file.Path, here), std::move(file.Path), {i}});
      } else if (run.Files[at->second].Blocks.back() != i) {
        run.Files[at->second].Blocks.push_back(i);
      }
    }
  }
  // A page one tag file leaves out may still be another's.
  std::unordered_set<std::string> outKeys;
  for (const std::string& path : leftOut) {
    const std::string key = PageKey(path, fs);
    if (!pageIndex.count(key)) outKeys.insert(key);
  }
  run.LeftOut = outKeys.size();
  // Only blocks that meet on a page can disturb each other.
  std::vector<std::pair<std::size_t, std::size_t>> together;
  std::vector<bool> seen(docs.size() * docs.size());
  for (const ListedFile& file : run.Files) {
    for (std::size_t a = 0; a < file.Blocks.size(); ++a) {
      for (std::size_t b = a + 1; b < file.Blocks.size(); ++b) {
        const std::size_t first = std::min(file.Blocks[a], file.Blocks[b]);
        const std::size_t second = std::max(file.Blocks[a], file.Blocks[b]);
        if (!seen[first * docs.size() + second]) {
          seen[first * docs.size() + second] = true;
          together.emplace_back(first, second);
        }
      }
    }
  }
  std::vector<RunBlock> blocks;
  for (const DocumentRun::Block& b : run.Blocks) {
    blocks.push_back({b.TagStart, b.TagEnd, b.Between, b.Mode, b.Origin});
  }
  if (const std::optional<std::string> refusal = RunRefusal(blocks, together)) {
    notices.ShowInfo(*refusal);
    return std::nullopt;
  }
  return run;
}

}  // namespace wexpan
