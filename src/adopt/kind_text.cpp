#include "adopt/kind_text.h"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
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
  if (kind.Convention == KindConvention::Library) {
    // The editor writes a library item's name from the site's root.
    if (kind.MasterName.empty() || kind.MasterName.front() != '/') return {};
    path = siteFolder + kind.MasterName;
  } else {
    path = siteFolder + "/Library/" + kind.Name + ".lbi";
  }
  path = std::filesystem::path(path).lexically_normal().string();
  return IsFile(fs, path) ? path : std::string();
}

// The text with the most blocks; of those, the one met first.
template <typename Key>
Key MostCommon(const std::vector<Key>& inOrder) {
  std::map<Key, std::size_t> counts;
  Key best{};
  std::size_t most = 0;
  for (const Key& k : inOrder) {
    if (++counts[k] > most) {
      most = counts[k];
      best = k;
    }
  }
  return best;
}

template <typename Text>
std::size_t Distinct(const std::vector<Text>& texts) {
  std::map<std::string_view, int> seen;
  for (const Text& t : texts) seen[t] = 0;
  return seen.size();
}

std::vector<std::size_t> ChangingPages(const KindBlocks& kind, const std::vector<SitePage>& pages,
                                       const BlockJob& job) {
  std::vector<std::size_t> changing;
  for (const PageBlocks& blocks : kind.Pages) {
    const SitePage& page = pages[blocks.Page];
    PageTexts texts(page.Path, page.Text);
    bool changes = false;
    try {
      const std::string_view want = texts(job);
      for (std::string_view t : blocks.Texts) changes = changes || t != want;
    } catch (const std::exception&) {
      // The run fails such a page; it is one the check lists.
      changes = true;
    }
    if (changes) changing.push_back(blocks.Page);
  }
  return changing;
}

// Each text as it would be written for a page in `home`, read from the
// folder of the first page that holds it: the HTML reader runs once for
// each distinct text, never once for each page or folder. Texts the reader
// gives up on stay as they are.
class WrittenFromHome {
 public:
  WrittenFromHome(std::string home, PathExists exists)
      : home_(std::move(home)), exists_(std::move(exists)) {}

  const std::string& operator()(std::string_view text, const SitePage& page) {
    auto [it, added] = written_.try_emplace(text, text);
    if (added) {
      try {
        LinkFitter fitter(std::string(text), PageFolder(page.Path), exists_);
        if (!fitter.PathSpans().empty()) {
          anyLinks_ = true;
          it->second = fitter.For(home_);
        }
      } catch (const std::exception&) {
      }
    }
    return it->second;
  }
  bool AnyLinks() const { return anyLinks_; }

 private:
  std::string home_;
  PathExists exists_;
  bool anyLinks_ = false;
  std::map<std::string_view, std::string> written_;
};

}  // namespace

KindText ChooseKindText(const KindBlocks& kind, const std::vector<SitePage>& pages,
                        const std::string& siteFolder, const std::string& tagFolder,
                        FileSystem& fs) {
  KindText choice;
  const PathExists exists = ExistsOn(fs);

  std::string masterText;
  std::shared_ptr<const ConvertedTexts> converted;
  if (const std::string master = MasterOf(kind.Kind, siteFolder, fs); !master.empty()) {
    try {
      TagDocument doc;
      doc.TextFrom = master;
      TakeMasterText(doc, ReadMasterText(master, fs));
      const std::string encoding = MasterEncoding(doc);
      // A run refuses a master that is not what it says it is.
      if (encoding.empty() || ValidIn(doc.BetweenText, encoding)) {
        masterText = std::move(doc.BetweenText);
        choice.MasterPath = master;
        choice.TextFrom = NameFromHere(master, tagFolder);
        if (!encoding.empty()) converted = std::make_shared<const ConvertedTexts>(encoding);
      }
    } catch (const WexpanError&) {
    }
  }
  const std::string home = choice.MasterPath.empty() ? tagFolder : FolderOf(choice.MasterPath);

  std::vector<std::string_view> raw;
  std::vector<std::string_view> fromHome;
  WrittenFromHome written(home, exists);
  for (const PageBlocks& blocks : kind.Pages) {
    for (std::string_view t : blocks.Texts) {
      raw.push_back(t);
      fromHome.push_back(written(t, pages[blocks.Page]));
    }
  }
  choice.TextsBefore = Distinct(raw);
  choice.TextsAfter = Distinct(fromHome);

  // As it stands: the master's text, or the text most blocks hold.
  const std::string plain = choice.MasterPath.empty() ? std::string(MostCommon(raw)) : masterText;
  BlockJob job;
  job.TagStart = kind.Kind.TagStart;
  job.TagEnd = kind.Kind.TagEnd;
  job.Mode = kind.Mode;
  job.Converted = converted.get();
  job.Between = plain;
  choice.Changing = ChangingPages(kind, pages, job);
  choice.Text = plain;

  const bool mayFit = written.AnyLinks() || (!choice.MasterPath.empty() && !plain.empty());
  if (mayFit && !choice.Changing.empty()) {
    const std::string fitted =
        choice.MasterPath.empty() ? std::string(MostCommon(fromHome)) : masterText;
    try {
      const FittedText fitter(fitted, home, exists);
      job.Between = fitted;
      job.Fitted = &fitter;
      std::vector<std::size_t> changing = ChangingPages(kind, pages, job);
      if (changing.size() < choice.Changing.size()) {
        choice.Changing = std::move(changing);
        choice.Text = fitted;
        choice.FitLinks = true;
      }
    } catch (const std::exception&) {
      // A text the HTML reader gives up on is written as it stands.
    }
  }
  if (!choice.MasterPath.empty()) choice.Text.clear();
  return choice;
}

}  // namespace wexpan
