#include "adopt/kind_text.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <utility>

#include "base/error.h"
#include "document/listed_names.h"
#include "document/master_text.h"
#include "document/tag_document.h"
#include "html/fitted_text.h"
#include "html/link_fitting.h"
#include "text/charset.h"

namespace wexpan {

namespace {

PathExists ExistsOn(FileSystem& fs) {
  return [&fs](const std::string& path) {
    FileFacts facts;
    return fs.FactsOfPath(path, true, facts) == 0 &&
           (facts.kind == EntryKind::File || facts.kind == EntryKind::Folder);
  };
}

bool IsFile(FileSystem& fs, const std::string& path) {
  FileFacts facts;
  return fs.FactsOfPath(path, true, facts) == 0 && facts.kind == EntryKind::File;
}

std::string FolderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().lexically_normal().string();
}

// The master the kind names, if there is one to be had.
std::string MasterOf(const PageKind& kind, const std::string& siteFolder, FileSystem& fs) {
  std::string path;
  if (kind.convention == KindConvention::Library) {
    // The editor writes a library item's name from the site's root.
    if (kind.masterName.empty() || kind.masterName.front() != '/') return {};
    path = siteFolder + kind.masterName;
  } else {
    path = siteFolder + "/Library/" + kind.name + ".lbi";
  }
  path = std::filesystem::path(path).lexically_normal().string();
  return IsFile(fs, path) ? path : std::string();
}

// The pages where `job` would change a block of `kind`: each page's text
// made as a run makes it (fitted to its folder, converted to its charset),
// once for each folder and charset.
std::vector<std::size_t> ChangingPages(const KindBlocks& kind, const std::vector<SitePage>& pages,
                                       const BlockJob& job) {
  std::map<std::pair<std::string_view, std::string_view>, std::optional<std::string_view>> wanted;
  std::vector<std::size_t> changing;
  const SitePage* last = nullptr;  // pages come folder by folder: most ask what the last one did
  decltype(wanted)::iterator it;
  for (const PageBlocks& blocks : kind.pages) {
    const SitePage& page = pages[blocks.page];
    bool added = false;
    if (!last || last->folder != page.folder || last->encoding != page.encoding) {
      std::tie(it, added) = wanted.try_emplace({page.folder, page.encoding});
    }
    last = &page;
    if (added) {
      try {
        std::string_view text = job.fitted ? job.fitted->ForFolder(page.folder) : job.between;
        if (job.converted) text = job.converted->For(text, page.encoding);
        it->second = text;
      } catch (const std::exception&) {
        // The run fails such a page; it is one the check lists.
      }
    }
    bool changes = !it->second;
    for (std::uint32_t t : blocks.texts) changes = changes || kind.texts[t] != *it->second;
    if (changes) changing.push_back(blocks.page);
  }
  return changing;
}

// `text`, written for a page in `pageFolder`, as it would be written for a
// page in `home`; as it stands when it has no link to fit or the HTML
// reader gives up on it.
std::string WrittenFromHome(const std::string& text, const std::string& pageFolder,
                            const std::string& home, const PathExists& exists, bool& linked) {
  try {
    LinkFitter fitter(text, pageFolder, exists);
    if (fitter.PathSpans().empty()) return text;
    linked = true;
    return fitter.For(home);
  } catch (const std::exception&) {
    return text;
  }
}

// Of texts counted by `blocks`, the one with the most; of those, the
// first. Texts that `refused` refuses are passed over; nothing when every
// one is.
std::optional<std::size_t> MostCommon(const std::vector<std::string>& texts,
                                      const std::vector<std::size_t>& blocks,
                                      const TextRefused& refused) {
  std::map<std::string_view, std::size_t> counts;
  for (std::size_t i = 0; i < texts.size(); ++i) counts[texts[i]] += blocks[i];
  std::set<std::string_view> passedOver;
  for (;;) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (passedOver.count(texts[i])) continue;
      if (!best || counts[texts[i]] > counts[texts[*best]]) best = i;
    }
    // The winner is nearly always fit: only it is asked.
    if (!best || !refused(texts[*best])) return best;
    passedOver.insert(texts[*best]);
  }
}

}  // namespace

KindText ChooseKindText(const KindBlocks& kind, const std::vector<SitePage>& pages,
                        const std::string& siteFolder, const std::string& tagFolder,
                        const TextRefused& refused, FileSystem& fs) {
  KindText choice;
  const PathExists exists = ExistsOn(fs);

  std::string masterText;
  std::shared_ptr<const ConvertedTexts> converted;
  if (const std::string master = MasterOf(kind.kind, siteFolder, fs); !master.empty()) {
    try {
      TagDocument doc;
      doc.textFrom = master;
      TakeMasterText(doc, ReadMasterText(fs, master));
      const std::string encoding = MasterEncoding(doc);
      // A run refuses a master that is not what it says it is.
      if (refused(doc.betweenText)) {
        choice.masterRefused = master;
      } else if (encoding.empty() || ValidIn(doc.betweenText, encoding)) {
        masterText = std::move(doc.betweenText);
        choice.masterPath = master;
        choice.textFrom = NameFromHere(master, tagFolder);
        if (!encoding.empty()) converted = std::make_shared<const ConvertedTexts>(encoding);
      }
    } catch (const WexpanError&) {
    }
  }
  const std::string home = choice.masterPath.empty() ? tagFolder : FolderOf(choice.masterPath);

  // Each distinct text read once, from the folder of the first page that
  // holds it: the HTML reader runs once for each, never for each page.
  bool linked = false;
  std::vector<std::string> fromHome;
  for (std::size_t t = 0; t < kind.texts.size(); ++t) {
    fromHome.push_back(
        WrittenFromHome(kind.texts[t], pages[kind.textFirstPage[t]].folder, home, exists, linked));
  }
  choice.textsBefore = kind.texts.size();
  choice.textsAfter = std::set<std::string_view>(fromHome.begin(), fromHome.end()).size();

  // As it stands: the master's text, or the text most blocks hold.
  std::string plain;
  if (!choice.masterPath.empty()) {
    plain = masterText;
  } else if (const auto common = MostCommon(kind.texts, kind.textBlocks, refused)) {
    plain = kind.texts[*common];
  } else if (!kind.texts.empty()) {
    choice.noText = true;
    return choice;
  }
  BlockJob job;
  job.tagStart = kind.kind.tagStart;
  job.tagEnd = kind.kind.tagEnd;
  job.mode = kind.mode;
  job.converted = converted.get();
  job.between = plain;
  choice.changing = ChangingPages(kind, pages, job);
  choice.text = plain;

  const bool mayFit = linked || (!choice.masterPath.empty() && !plain.empty());
  const auto fittedCommon = choice.masterPath.empty() && mayFit && !choice.changing.empty()
                                ? MostCommon(fromHome, kind.textBlocks, refused)
                                : std::nullopt;
  if (mayFit && !choice.changing.empty() && (!choice.masterPath.empty() || fittedCommon)) {
    const std::string fitted = !choice.masterPath.empty() ? masterText : fromHome[*fittedCommon];
    try {
      const FittedText fitter(fitted, home, exists);
      job.between = fitted;
      job.fitted = &fitter;
      std::vector<std::size_t> changing = ChangingPages(kind, pages, job);
      // Copies that differ by the depth of their links are fitted ones,
      // even where no page holds the text yet.
      const bool depthVariants = choice.textsAfter < choice.textsBefore;
      if (changing.size() < choice.changing.size() ||
          (changing.size() == choice.changing.size() && depthVariants)) {
        choice.changing = std::move(changing);
        choice.text = fitted;
        choice.fitLinks = true;
      }
    } catch (const std::exception&) {
      // A text the HTML reader gives up on is written as it stands.
    }
  }
  if (!choice.masterPath.empty()) choice.text.clear();
  return choice;
}

}  // namespace wexpan
