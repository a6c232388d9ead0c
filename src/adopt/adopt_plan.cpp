#include "adopt/adopt_plan.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <thread>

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

// Threads to read `pages` pages with: a thread pays for itself only over
// a few hundred pages.
std::size_t ReadingThreads(std::size_t pages) {
  constexpr std::size_t kPagesEach = 256;
  const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
  return std::clamp<std::size_t>(pages / kPagesEach, 1, std::min<std::size_t>(cores, 8));
}

}  // namespace

std::string Shown(const AdoptPlan& plan, const std::string& path) {
  return ShownName(NameFromHere(path, plan.here));
}

std::optional<AdoptPlan> PlanAdoption(const std::string& siteFolder, const std::string& tagFolder,
                                      FileSystem& fs) {
  AdoptPlan plan;
  plan.here = CurrentFolder(fs);
  plan.siteFolder = Absolute(siteFolder, plan.here);
  if (!IsFolder(fs, plan.siteFolder)) return std::nullopt;
  plan.tagFolder = Absolute(tagFolder.empty() ? siteFolder + "/blocks" : tagFolder, plan.here);

  // The pages as the tag files' pattern will take them, so that the list
  // written means exactly the pages counted here.
  const std::vector<RunFile> files =
      FilesToRun(fs, {kSitePages}, plan.siteFolder + "/.wexpan-adopt.tag", plan.here, nullptr);
  for (const RunFile& file : files) {
    if (HoldsPattern(file.name)) continue;  // the pattern matched nothing
    plan.pages.push_back({file.name, file.path, PageFolder(file.path), {}});
  }
  std::vector<std::string> unreadable(plan.pages.size());  // why, by page: read by several threads
  const auto read = [&](std::size_t page, std::string& text) {
    try {
      ReadPage(fs, plan.pages[page].path, text);
      return true;
    } catch (const WexpanError& e) {
      unreadable[page] = Shown(plan, plan.pages[page].path) + ": " + Description(e.record());
      return false;
    }
  };
  SiteBlocks site = FindSiteBlocks(plan.pages, read, ReadingThreads(plan.pages.size()));
  for (std::string& why : unreadable) {
    if (!why.empty()) plan.unreadable.push_back(std::move(why));
  }
  plan.editable = std::move(site.editable);
  std::vector<std::string> names;
  for (const SitePage& page : plan.pages) names.push_back(page.name);
  const std::string siteFromTags = NameFromHere(plan.siteFolder, plan.tagFolder);
  std::set<std::string> taken;
  for (KindBlocks& blocks : site.kinds) {
    AdoptedKind kind;
    kind.choice = ChooseKindText(blocks, plan.pages, plan.siteFolder, plan.tagFolder, fs);
    kind.tagFile = plan.tagFolder + "/" + TagFileName(blocks.kind.name, taken);
    TagDocument& doc = kind.document;
    doc.tagStart = blocks.kind.tagStart;
    doc.tagEnd = blocks.kind.tagEnd;
    doc.betweenText = kind.choice.text;
    doc.textFrom = kind.choice.textFrom;
    doc.fitLinks = kind.choice.fitLinks;
    doc.sharedEndTag = blocks.mode == EndTagMode::Shared;
    std::vector<bool> wanted(plan.pages.size(), false);
    for (const PageBlocks& held : blocks.pages) wanted[held.page] = true;
    doc.files.names = ShortestList(names, wanted, siteFromTags);
    kind.blocks = std::move(blocks);
    plan.kinds.push_back(std::move(kind));
  }
  return plan;
}

}  // namespace wexpan
