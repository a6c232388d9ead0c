#include "adopt/adopt_plan.h"

#include <cctype>
#include <filesystem>
#include <set>

#include "adopt/page_list.h"
#include "base/error.h"
#include "document/listed_names.h"
#include "document/name_patterns.h"
#include "html/fitted_text.h"
#include "site/notices.h"
#include "storage/file_io.h"

namespace wexpan {

namespace {

constexpr const char* kSitePages = "**/*.{htm,html}";

std::string Absolute(const std::string& path, const std::string& here) {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(here) / p;
  std::string normal = p.lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

bool IsFolder(FileSystem& fs, const std::string& path) {
  FileFacts facts;
  return fs.FactsOfPath(path, true, facts) == 0 && facts.kind == EntryKind::Folder;
}

// A file name for the kind: its name with every byte a shell or another
// system would stumble on made "_".
std::string TagFileName(const std::string& name, std::set<std::string>& taken) {
  std::string base;
  for (char c : name) {
    const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ||
                       (c == '.' && !base.empty());
    base += plain ? c : '_';
  }
  if (base.empty() || base.find_first_not_of('_') == std::string::npos) base = "block";
  std::string file = base + ".tag";
  for (int n = 2; !taken.insert(LowerAscii(file)).second; ++n) {
    file = base + "-" + std::to_string(n) + ".tag";
  }
  return file;
}

}  // namespace

std::string Shown(const AdoptPlan& plan, const std::string& path) {
  return ShownName(NameFromHere(path, plan.Here));
}

std::optional<AdoptPlan> PlanAdoption(const std::string& siteFolder, const std::string& tagFolder,
                                      FileSystem& fs) {
  AdoptPlan plan;
  plan.Here = CurrentFolder(fs);
  plan.SiteFolder = Absolute(siteFolder, plan.Here);
  if (!IsFolder(fs, plan.SiteFolder)) return std::nullopt;
  plan.TagFolder = Absolute(tagFolder.empty() ? siteFolder + "/blocks" : tagFolder, plan.Here);

  // The pages as the tag files' pattern will take them, so that the list
  // written means exactly the pages counted here.
  const std::vector<RunFile> files =
      FilesToRun({kSitePages}, plan.SiteFolder + "/.wexpan-adopt.tag", plan.Here, fs, nullptr);
  for (const RunFile& file : files) {
    if (HoldsPattern(file.Name)) continue;  // the pattern matched nothing
    plan.Pages.push_back({file.Name, file.Path, PageFolder(file.Path), {}});
  }
  const auto read = [&](std::size_t page, std::string& text) {
    try {
      ReadPage(fs, plan.Pages[page].Path, text);
      return true;
    } catch (const WexpanError& e) {
      plan.Unreadable.push_back(Shown(plan, plan.Pages[page].Path) + ": " + e.record().Description);
      return false;
    }
  };
  SiteBlocks site = FindSiteBlocks(plan.Pages, read);
  plan.Editable = std::move(site.Editable);
  std::vector<std::string> names;
  for (const SitePage& page : plan.Pages) names.push_back(page.Name);
  const std::string siteFromTags = NameFromHere(plan.SiteFolder, plan.TagFolder);
  std::set<std::string> taken;
  for (KindBlocks& blocks : site.Kinds) {
    AdoptedKind kind;
    kind.Choice = ChooseKindText(blocks, plan.Pages, plan.SiteFolder, plan.TagFolder, fs);
    kind.TagFile = plan.TagFolder + "/" + TagFileName(blocks.Kind.Name, taken);
    TagDocument& doc = kind.Document;
    doc.TagStart = blocks.Kind.TagStart;
    doc.TagEnd = blocks.Kind.TagEnd;
    doc.BetweenText = kind.Choice.Text;
    doc.TextFrom = kind.Choice.TextFrom;
    doc.FitLinks = kind.Choice.FitLinks;
    doc.SharedEndTag = blocks.Mode == EndTagMode::Shared;
    std::vector<bool> wanted(plan.Pages.size(), false);
    for (const PageBlocks& held : blocks.Pages) wanted[held.Page] = true;
    doc.Files.Names = ShortestList(names, wanted, siteFromTags);
    kind.Blocks = std::move(blocks);
    plan.Kinds.push_back(std::move(kind));
  }
  return plan;
}

}  // namespace wexpan
