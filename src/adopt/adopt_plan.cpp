#include "adopt/adopt_plan.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "adopt/page_list.h"
#include "base/error.h"
#include "document/job_check.h"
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

// Moves the pages of `blocks` for which `out` says so into its pages left
// out, with the texts counted again from the pages it keeps.
void LeaveOutPages(KindBlocks& blocks, const std::function<bool(std::size_t page)>& out,
                   LeftOutReason why) {
  std::vector<PageBlocks> kept;
  std::vector<LeftOutPage> leftOut;
  for (PageBlocks& held : blocks.pages) {
    if (out(held.page)) {
      leftOut.push_back({held.page, why, 0, 0});
    } else {
      kept.push_back(std::move(held));
    }
  }
  if (leftOut.empty()) {
    blocks.pages = std::move(kept);
    return;
  }
  std::vector<std::string> texts;
  std::vector<std::size_t> firstPage, count;
  std::vector<std::uint32_t> renumbered(blocks.texts.size(), UINT32_MAX);
  for (PageBlocks& held : kept) {
    for (std::uint32_t& t : held.texts) {
      if (renumbered[t] == UINT32_MAX) {
        renumbered[t] = static_cast<std::uint32_t>(texts.size());
        texts.push_back(std::move(blocks.texts[t]));
        firstPage.push_back(held.page);
        count.push_back(0);
      }
      t = renumbered[t];
      ++count[t];
    }
  }
  blocks.pages = std::move(kept);
  blocks.texts = std::move(texts);
  blocks.textFirstPage = std::move(firstPage);
  blocks.textBlocks = std::move(count);
  leftOut.insert(leftOut.end(), blocks.leftOut.begin(), blocks.leftOut.end());
  std::stable_sort(leftOut.begin(), leftOut.end(),
                   [](const LeftOutPage& a, const LeftOutPage& b) { return a.page < b.page; });
  blocks.leftOut = std::move(leftOut);
}

}  // namespace

std::string Shown(const AdoptPlan& plan, const std::string& path) {
  return ShownName(NameFromHere(path, plan.here));
}

std::optional<AdoptPlan> PlanAdoption(const std::string& siteFolder, const std::string& tagFolder,
                                      FileSystem& fs, const std::string& shownFrom) {
  AdoptPlan plan;
  const std::string current = CurrentFolder(fs);
  plan.here = shownFrom.empty() ? current : shownFrom;
  plan.siteFolder = Absolute(siteFolder, current);
  if (!IsFolder(fs, plan.siteFolder)) return std::nullopt;
  plan.tagFolder = Absolute(tagFolder.empty() ? siteFolder + "/blocks" : tagFolder, current);

  // The pages as the tag files' pattern will take them, so that the list
  // written means exactly the pages counted here.
  const std::vector<RunFile> files =
      FilesToRun(fs, {kSitePages}, plan.siteFolder + "/.wexpan-adopt.tag", current, nullptr);
  for (const RunFile& file : files) {
    if (file.name == kSitePages) continue;  // the pattern matched nothing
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
  std::vector<bool> unlistable(plan.pages.size());
  for (std::size_t p = 0; p < plan.pages.size(); ++p) {
    unlistable[p] = !UnlistableBecause(plan.pages[p].name, siteFromTags).empty();
  }
  // A text that holds a tag of a kind would nest blocks on the next update,
  // or have the whole run refused: no master, no page's copy with one is
  // taken.
  std::vector<std::string> tags;  // copies: the kinds move into the plan
  for (const KindBlocks& blocks : site.kinds) {
    tags.push_back(blocks.kind.tagStart);
    tags.push_back(blocks.kind.tagEnd);
  }
  std::set<std::string> taken;
  for (KindBlocks& blocks : site.kinds) {
    LeaveOutPages(
        blocks, [&](std::size_t page) { return unlistable[page]; }, LeftOutReason::Unlistable);
    const TextRefused refused = [&](std::string_view text) {
      return std::any_of(tags.begin(), tags.end(),
                         [&](const std::string& tag) {
                           return text.find(tag) != std::string_view::npos;
                         }) ||
             JobRefusal(blocks.kind.tagStart, blocks.kind.tagEnd, text, blocks.mode).has_value();
    };
    AdoptedKind kind;
    kind.choice = ChooseKindText(blocks, plan.pages, plan.siteFolder, plan.tagFolder, refused, fs);
    if (kind.choice.noText) {
      LeaveOutPages(
          blocks, [](std::size_t) { return true; }, LeftOutReason::NoText);
    }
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
