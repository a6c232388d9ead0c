#include "adopt/adopt.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <vector>

#include "adopt/adopt_plan.h"
#include "adopt/adopt_report.h"
#include "base/error.h"
#include "document/tag_formats.h"
#include "storage/unique_fd.h"

namespace wexpan {

namespace {

constexpr int kAdopted = 0;
constexpr int kNotAdopted = 1;
constexpr int kNoSite = 2;

// Makes `folder` and the folders above it that are missing, each entry
// flushed in its parent, so that the tag files written into it outlive a
// crash with the folder; 0 or errno.
int MakeFolders(FileSystem& fs, const std::string& folder) {
  FileFacts facts;
  if (fs.FactsOfPath(folder, true, facts) == 0) {
    return facts.kind == EntryKind::Folder ? 0 : ENOTDIR;
  }
  const std::string parent = std::filesystem::path(folder).parent_path().string();
  if (!parent.empty() && parent != folder) {
    if (const int err = MakeFolders(fs, parent)) return err;
  }
  if (const int err = fs.CreateFolder(folder, 0777)) return err == EEXIST ? 0 : err;
  UniqueFd above;
  if (const int err = fs.OpenFolder(parent.empty() ? "." : parent, above)) return err;
  return fs.Sync(above.get());
}

// The tag file's text as a reader of the terminal wants it: each line
// indented, line ends as the terminal's.
std::string Indented(const std::string& text) {
  std::string out = "  ";
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
    if (text[i] == '\n' && i + 1 < text.size()) out += "  ";
  }
  return out;
}

// Writes `text` as the new file `name` in `folder`, made durable; 0 or
// errno, EEXIST when the name is taken. The name is created exclusively, so
// a tag file another program puts there after the check is never replaced;
// a file cut short by a failure is taken away again.
int WriteNewFile(FileSystem& fs, int folder, const std::string& name, const std::string& text) {
  UniqueFd file;
  if (const int err = fs.CreateIn(folder, name, 0666, file)) return err;
  int err = WriteWhole(fs, file.get(), text);
  if (!err) err = fs.SyncData(file.get());
  if (const int closed = fs.Close(file); !err) err = closed;
  if (err) fs.RemoveIn(folder, name);
  return err;
}

}  // namespace

int AdoptSite(const AdoptRequest& request, FileSystem& fs, std::ostream& out, std::ostream& err,
              std::vector<std::string>* writtenFiles) {
  const std::optional<AdoptPlan> plan =
      PlanAdoption(request.site, request.into, fs, request.shownFrom);
  if (!plan) {
    err << "Wexpan: the site folder " << request.site << " is not there or is no folder.\n";
    return kNoSite;
  }
  if (plan->kinds.empty()) {
    const std::string site = Shown(*plan, plan->siteFolder);
    if (plan->pages.empty()) {
      err << "Wexpan: " << site << " has no *.htm or *.html page; nothing was written.\n";
    } else {
      err << "Wexpan: none of the " << plan->pages.size() << " pages of " << site
          << " holds a marked block; nothing was written.\n";
    }
    return kNotAdopted;
  }
  // Never over a tag file that is there: the owner's own work may be in it.
  bool taken = false;
  for (const AdoptedKind& kind : plan->kinds) {
    FileFacts facts;
    if (fs.FactsOfPath(kind.tagFile, false, facts) == 0) {
      err << "Wexpan: " << Shown(*plan, kind.tagFile) << " is there already.\n";
      taken = true;
    }
  }
  if (taken) {
    err << "Wexpan: nothing was written; move those tag files away, or adopt into another folder "
           "with --into.\n";
    return kNotAdopted;
  }

  if (request.check) {
    for (const AdoptedKind& kind : plan->kinds) {
      if (kind.document.files.names.empty()) continue;
      out << "Would write " << Shown(*plan, kind.tagFile) << ":\n"
          << Indented(FormatTagFile(kind.document)) << "\n";
    }
  } else {
    if (const int e = MakeFolders(fs, plan->tagFolder)) {
      err << "Wexpan: can't make the folder " << Shown(*plan, plan->tagFolder) << ": "
          << std::strerror(e) << "; nothing was written.\n";
      return kNotAdopted;
    }
    UniqueFd folder;
    if (const int e = fs.OpenFolder(plan->tagFolder, folder)) {
      err << "Wexpan: can't open the folder " << Shown(*plan, plan->tagFolder) << ": "
          << std::strerror(e) << "; nothing was written.\n";
      return kNotAdopted;
    }
    // All of them or none: a second adoption must not stop at the tag
    // files the first one left.
    std::vector<std::string> written;
    const auto takeBack = [&] {
      for (const std::string& name : written) fs.RemoveIn(folder.get(), name);
      fs.Sync(folder.get());
    };
    for (const AdoptedKind& kind : plan->kinds) {
      if (kind.document.files.names.empty()) continue;
      const std::string name = std::filesystem::path(kind.tagFile).filename().string();
      std::string text;
      try {
        text = FormatTagFile(kind.document);
      } catch (const WexpanError& e) {
        err << "Wexpan: can't write " << Shown(*plan, kind.tagFile) << ": " << ErrorText(e.record())
            << "\n";
        takeBack();
        return kNotAdopted;
      }
      if (const int e = WriteNewFile(fs, folder.get(), name, text)) {
        if (e == EEXIST) {
          err << "Wexpan: " << Shown(*plan, kind.tagFile)
              << " was put there by another program meanwhile; it was left as it is.\n";
        } else {
          err << "Wexpan: can't write " << Shown(*plan, kind.tagFile) << ": " << std::strerror(e)
              << "\n";
        }
        takeBack();
        err << "Wexpan: nothing was written.\n";
        return kNotAdopted;
      }
      written.push_back(name);
    }
    if (const int e = fs.Sync(folder.get())) {
      err << "Wexpan: can't flush the folder " << Shown(*plan, plan->tagFolder) << ": "
          << std::strerror(e) << "\n";
      takeBack();
      err << "Wexpan: nothing was written.\n";
      return kNotAdopted;
    }
    if (writtenFiles) {
      for (const AdoptedKind& kind : plan->kinds) {
        if (!kind.document.files.names.empty()) writtenFiles->push_back(kind.tagFile);
      }
    }
  }
  out << AdoptionSummary(*plan);
  return kAdopted;
}

}  // namespace wexpan
