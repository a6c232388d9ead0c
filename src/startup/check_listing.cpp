#include "startup/check_listing.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <ostream>

#include "document/listed_names.h"
#include "html/fitted_text.h"
#include "storage/file_io.h"
#include "storage/page_location.h"
#include "text/splice_diff.h"

namespace wexpan {

namespace {

// The innermost folder that holds every page of `job`, or "" when every
// page's name from the current folder stays inside it.
std::string DiffFolder(const RunJob& job) {
  const auto climbs = [](const ListedFile& file) {
    return file.name.starts_with("../") || file.name.starts_with('/');
  };
  if (std::none_of(job.files.begin(), job.files.end(), climbs)) return {};
  std::filesystem::path common;
  bool first = true;
  for (const ListedFile& file : job.files) {
    const std::filesystem::path folder =
        std::filesystem::path(file.path).lexically_normal().parent_path();
    if (first) {
      common = folder;
      first = false;
      continue;
    }
    std::filesystem::path shared;
    for (auto a = common.begin(), b = folder.begin();
         a != common.end() && b != folder.end() && *a == *b; ++a, ++b) {
      shared /= *a;
    }
    common = shared;
  }
  return common.string();
}

}  // namespace

CheckListing::CheckListing(FileSystem& fs, const Terminal& terminal, bool diff, std::string tagFile)
    : fs_(fs), terminal_(terminal), diff_(diff), tagFile_(std::move(tagFile)) {}

std::string CheckListing::PatchName(const FileOutcome& outcome, const RunJob& job) {
  if (!tagFile_.empty()) {
    return NameForPatch(fs_, outcome.name, outcome.path, tagFile_, CurrentFolder(fs_));
  }
  if (!diffFolder_) {
    diffFolder_ = DiffFolder(job);
    if (!diffFolder_->empty() && terminal_.status) {
      *terminal_.status << "Wexpan: the pages lie outside this folder; apply the diff with patch "
                           "-p0 -d "
                        << ShownName(FolderFromHere(*diffFolder_)) << '\n'
                        << std::flush;
    }
  }
  if (diffFolder_->empty()) return outcome.name;
  return std::filesystem::path(outcome.path)
      .lexically_normal()
      .lexically_relative(*diffFolder_)
      .string();
}

std::string CheckListing::FolderFromHere(const std::string& folder) const {
  const std::filesystem::path relative =
      std::filesystem::path(folder).lexically_relative(CurrentFolder(fs_));
  return relative.empty() ? folder : relative.string();
}

void CheckListing::List(const FileOutcome& outcome, const RunJob& job, Notices& notices) {
  std::ostream& out = *terminal_.output;
  errno = 0;
  if (diff_) {
    try {
      std::string old;
      ReadTextFile(fs_, outcome.path, old);
      out << SpliceDiff(PatchName(outcome, job), old, BlocksForPage(job.blocks, outcome.path, old),
                        job.files[outcome.listed].blocks);
    } catch (const std::exception&) {
      notices.ShowError(ErrorText(CurrentFailure("Diff")) + " in file: " + ShownName(outcome.name));
      failed_ = true;
    }
  } else {
    out << ShownName(outcome.name) << '\n';
  }
  if (out.flush()) return;
  // A reader that went away (`| head`) has all it wanted: the check ends
  // without a word. Any other failure leaves the listing short, and a
  // script must not take it for complete.
  const int err = errno;
  if (err != 0 && err != EPIPE && err != EBADF) outputFailure_ = FileErrorRecord(err, "Check");
  closed_ = true;
}

}  // namespace wexpan
