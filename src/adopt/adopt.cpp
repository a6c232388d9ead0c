#include "adopt/adopt.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>

#include "adopt/adopt_plan.h"
#include "adopt/adopt_report.h"
#include "base/error.h"
#include "document/tag_formats.h"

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

}  // namespace

int AdoptSite(const AdoptRequest& request, FileSystem& fs, std::ostream& out, std::ostream& err) {
  const std::optional<AdoptPlan> plan = PlanAdoption(request.site, request.into, fs);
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
    for (const AdoptedKind& kind : plan->kinds) {
      if (kind.document.files.names.empty()) continue;
      try {
        SaveTagFile(fs, kind.document, kind.tagFile);
      } catch (const WexpanError& e) {
        err << "Wexpan: can't write " << Shown(*plan, kind.tagFile) << ": " << ErrorText(e.record())
            << "\n";
        return kNotAdopted;
      }
    }
  }
  out << AdoptionSummary(*plan);
  return kAdopted;
}

}  // namespace wexpan
