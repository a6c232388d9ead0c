// What adopting a site comes to before anything is written: its pages, the
// kinds of block they hold, and for each kind the tag file that keeps it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "adopt/kind_text.h"
#include "adopt/site_blocks.h"
#include "document/tag_document.h"
#include "storage/file_system.h"

namespace wexpan {

struct AdoptedKind {
  KindBlocks blocks;
  KindText choice;
  std::string tagFile;  // absolute, in the tag folder
  // The tag file's document; its list is empty when every page that holds
  // the kind is left out, and then no tag file is written.
  TagDocument document;
};

struct AdoptPlan {
  std::string siteFolder;  // absolute, lexically normal
  std::string tagFolder;   // likewise
  std::string here;        // the folder names are shown from: the current one, unless asked
  std::vector<SitePage> pages;
  std::vector<std::string> unreadable;  // pages that could not be read, with why
  std::vector<AdoptedKind> kinds;
  std::vector<EditableRegion> editable;
};

// The plan for adopting the site in `siteFolder` into `tagFolder` (empty:
// the site's "blocks" folder), both as given (relative ones from the
// current folder). Reads every page, "**/*.{htm,html}" below the site as a
// tag file's pattern would take them, and the kinds' masters through `fs`;
// writes nothing. Nothing when `siteFolder` is no folder. Names are shown
// from `shownFrom` (absolute), or from the current folder when it is empty.
std::optional<AdoptPlan> PlanAdoption(const std::string& siteFolder, const std::string& tagFolder,
                                      FileSystem& fs, const std::string& shownFrom = {});

// `path` as the user names it: from the plan's folder `here`.
std::string Shown(const AdoptPlan& plan, const std::string& path);

}  // namespace wexpan
