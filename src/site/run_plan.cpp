#include "site/run_plan.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/error.h"
#include "document/job_check.h"
#include "document/list_resolver.h"
#include "document/listed_names.h"
#include "document/master_text.h"
#include "html/link_fitting.h"
#include "storage/page_location.h"
#include "undo/run_keeper.h"
#include "undo/run_record.h"

namespace wexpan {

RunJob RunPlan::Job() const {
  std::vector<BlockJob> jobs;
  for (const Block& b : blocks) {
    jobs.push_back(
        {b.tagStart, b.tagEnd, b.between, b.mode, b.origin, b.fitted.get(), b.converted.get()});
  }
  RunJob job{*fs, pages, std::move(jobs)};
  job.checkOnly = checkOnly;
  job.leftOut = leftOut;
  job.protectedFiles = tagFiles;
  job.keeper = keeper.get();
  return job;
}

namespace {

namespace stdfs = std::filesystem;

PathExists OnDisk(FileSystem& fs) {
  return [&fs](const std::string& path) {
    FileFacts facts;
    return fs.FactsOfPath(path, true, facts) == 0 &&
           (facts.kind == EntryKind::File || facts.kind == EntryKind::Folder);
  };
}

// One line for each relative link of the master text of `doc` that reaches
// no file or folder from the master's folder, each once, in text order.
// A text the HTML reader gives up on is said when its links are to be
// fitted; otherwise the run has no need of its links.
void SayUnreachedLinks(const TagDocument& doc, const std::string& tagFile, const std::string& here,
                       const FittedText* fitted, FileSystem& fs, std::vector<ReportLine>& said) {
  if (doc.textFrom.empty()) return;
  std::vector<std::string> links;
  try {
    // A text whose links are fitted was read already, from the same home.
    links = fitted ? fitted->UnreachedLinks()
                   : LinkFitter(doc.betweenText, HomeFolder(doc, tagFile, here), OnDisk(fs))
                         .UnreachedLinks();
  } catch (const std::exception&) {
    return;
  }
  const std::string master = NameFromHere(MasterPath(doc, tagFile, here), here);
  for (const std::string& link : links) {
    said.push_back({BoxKind::Info, "The link " + ShownName(link) + " in " + ShownName(master) +
                                       " reaches no file (tag file " + ShownName(tagFile) + ")"});
  }
}

// The block of `doc` for the run; nothing, once `said` tells why, when its
// text cannot go into any page. The master's editor mends its broken links
// there, once, rather than in every page: they are named and the run goes
// on.
std::optional<RunPlan::Block> BlockOf(const TagDocument& doc, const std::string& tagFile,
                                      const std::string& here, const PlanOptions& options,
                                      FileSystem& fs, std::vector<ReportLine>& said) {
  RunPlan::Block block;
  block.tagStart = doc.tagStart;
  block.tagEnd = doc.tagEnd;
  block.between = options.clear ? std::string() : doc.betweenText;
  block.mode = doc.sharedEndTag || options.sharedEndTag ? EndTagMode::Shared : EndTagMode::Strict;
  if (const std::string encoding = options.clear ? std::string() : MasterEncoding(doc);
      !encoding.empty()) {
    // Bytes that are not what the master says they are cannot be carried
    // into another charset, and copied as they are they would be wrong in
    // some pages and not in others: no page is touched.
    if (!ValidIn(block.between, encoding)) {
      said.push_back({BoxKind::Error, "The master file " +
                                          ShownName(MasterPath(doc, tagFile, here)) +
                                          " is not valid " + MasterCharset(doc) +
                                          " text, the charset it declares; nothing was done."});
      return std::nullopt;
    }
    block.converted = std::make_shared<const ConvertedTexts>(encoding);
  }
  if (!options.clear && (doc.fitLinks || options.fitLinks)) {
    try {
      block.fitted = std::make_shared<const FittedText>(block.between,
                                                        HomeFolder(doc, tagFile, here), OnDisk(fs));
    } catch (const std::exception&) {
      said.push_back({BoxKind::Error,
                      ErrorText(CurrentFailure("FitLinks")) + " in file: " + ShownName(tagFile)});
      return std::nullopt;
    }
  }
  if (!options.clear) SayUnreachedLinks(doc, tagFile, here, block.fitted.get(), fs, said);
  return block;
}

// The pairs of a run's blocks (the first smaller) that meet on at least one
// of the pages added: only those can disturb each other.
class MeetingPairs {
 public:
  explicit MeetingPairs(std::size_t blocks) : blocks_(blocks), seen_(blocks * blocks) {}

  void Add(const ListedFile& file) {
    // The pages of a site mostly carry the same blocks as the page before.
    if (added_ && file.blocks == last_) return;
    added_ = true;
    last_ = file.blocks;
    std::vector<std::size_t> all;
    if (file.blocks.empty()) {
      for (std::size_t i = 0; i < blocks_; ++i) all.push_back(i);
    }
    const std::vector<std::size_t>& on = file.blocks.empty() ? all : file.blocks;
    for (std::size_t a = 0; a < on.size(); ++a) {
      for (std::size_t b = a + 1; b < on.size(); ++b) {
        const std::size_t first = std::min(on[a], on[b]);
        const std::size_t second = std::max(on[a], on[b]);
        if (!seen_[first * blocks_ + second]) {
          seen_[first * blocks_ + second] = true;
          pairs_.emplace_back(first, second);
        }
      }
    }
  }
  const std::vector<std::pair<std::size_t, std::size_t>>& pairs() const { return pairs_; }

 private:
  std::size_t blocks_;
  std::vector<bool> seen_;
  std::vector<std::pair<std::size_t, std::size_t>> pairs_;
  bool added_ = false;
  std::vector<std::size_t> last_;
};

// The plan's blocks for the job check, each with its text for the page at
// `page` (as written when there is none).
std::vector<RunBlock> CheckedBlocks(const RunPlan& plan, const std::string* page) {
  std::vector<RunBlock> blocks;
  for (const RunPlan::Block& b : plan.blocks) {
    const std::string_view between = b.fitted && page ? b.fitted->ForPage(*page) : b.between;
    blocks.push_back({b.tagStart, b.tagEnd, between, b.mode, b.origin});
  }
  return blocks;
}

// The job check of the texts as they are fitted for each folder of the
// plan's pages; nothing when no block is fitted.
std::optional<std::string> FittedRefusal(const RunPlan& plan) {
  const bool anyFitted = std::any_of(plan.blocks.begin(), plan.blocks.end(),
                                     [](const RunPlan::Block& b) { return b.fitted != nullptr; });
  if (!anyFitted) return std::nullopt;
  // A page of each folder stands for the folder: texts are fitted by it.
  std::map<std::string, std::pair<const std::string*, MeetingPairs>> folders;
  for (const ListedFile& file : plan.pages) {
    auto [at, isNew] =
        folders.try_emplace(PageFolder(file.path), &file.path, MeetingPairs(plan.blocks.size()));
    at->second.second.Add(file);
  }
  for (const auto& [folder, seen] : folders) {
    const auto& [page, together] = seen;
    if (auto refusal = RunRefusal(CheckedBlocks(plan, page), together.pairs())) {
      return *refusal + " (with its links fitted to " + ShownName(folder) + ")";
    }
  }
  return std::nullopt;
}

// Each block's own check, the blocks that meet on a page checked against
// each other, then FittedRefusal.
std::optional<std::string> WholeRefusal(const RunPlan& plan) {
  MeetingPairs together(plan.blocks.size());
  for (const ListedFile& file : plan.pages) together.Add(file);
  if (auto refusal = RunRefusal(CheckedBlocks(plan, nullptr), together.pairs())) return refusal;
  return FittedRefusal(plan);
}

// What tells two listings of one page apart from two pages: the path made
// whole. "a/./b" and "a//b" are one page; a folder that climbs ("sub/..")
// means what the links on disk make of it. A site's tag files list the same
// few folders thousands of times, so each folder is made whole once.
class PageKeys {
 public:
  explicit PageKeys(FileSystem& fs) : fs_(fs) {}

  std::string operator()(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string::npos
                                      ? std::string_view(path)
                                      : std::string_view(path).substr(slash + 1);
    if (slash == std::string::npos || name.empty() || name == "." || name == "..") {
      return Whole(path);
    }
    const std::string folder = path.substr(0, slash + 1);
    auto known = folders_.find(folder);
    if (known == folders_.end()) known = folders_.emplace(folder, Whole(folder)).first;
    std::string key = known->second;
    if (key.empty() || key.back() != '/') key += '/';
    key += name;
    return key;
  }

 private:
  std::string Whole(const std::string& path) {
    const stdfs::path listed(path);
    const std::string lexical = listed.lexically_normal().string();
    if (std::none_of(listed.begin(), listed.end(),
                     [](const stdfs::path& p) { return p == ".."; })) {
      return lexical;
    }
    std::string real;
    return RealPathOf(fs_, path, real) == 0 ? real : lexical;
  }

  FileSystem& fs_;
  std::unordered_map<std::string, std::string> folders_;
};

// Identities ordered, to look pages up by them.
struct ByIdentity {
  bool operator()(const FileIdentity& a, const FileIdentity& b) const {
    return a.device != b.device ? a.device < b.device : a.inode < b.inode;
  }
};

// Whether two lists name the same pages in the same order.
bool SamePaths(const std::vector<ListedFile>& a, const std::vector<ListedFile>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const ListedFile& x, const ListedFile& y) { return x.path == y.path; });
}

// A lone tag file's pages: its list as it names them.
void ListPagesOfOne(const TagDocument& doc, const std::string& tagFile, ListResolver& lists,
                    RunPlan& plan) {
  std::vector<std::string> leftOut;
  plan.pages = *lists.FilesOf(doc, tagFile, &leftOut);
  plan.leftOut = leftOut.size();
  for (std::string& path : leftOut) plan.leftOutPages.push_back({path, std::move(path), 0});
}

// A site's pages: each once, named from the current folder, with the blocks
// of every tag file that lists it.
void ListPagesOfSite(std::span<const TagDocument> docs, std::span<const std::string> tagFiles,
                     ListResolver& lists, FileSystem& fs, RunPlan& plan) {
  std::unordered_map<std::string, std::size_t> pageIndex;
  std::map<FileIdentity, std::size_t, ByIdentity> pageByIdentity;
  PageKeys PageKey(fs);
  std::vector<std::string> leftOut;
  std::vector<std::size_t> leftOutBy;  // the tag file of each, in step with leftOut
  // A list that several tag files share comes to the same files: its
  // pages are looked up once, and the others take their places from it.
  using SharedList = std::shared_ptr<const std::vector<ListedFile>>;
  std::vector<std::pair<SharedList, std::vector<std::size_t>>> seenLists;
  for (std::size_t i = 0; i < docs.size(); ++i) {
    SharedList files = lists.FilesOf(docs[i], tagFiles[i], &leftOut);
    leftOutBy.resize(leftOut.size(), i);
    auto list = std::find_if(seenLists.begin(), seenLists.end(), [&files](const auto& seen) {
      return seen.first == files || SamePaths(*seen.first, *files);
    });
    if (list == seenLists.end()) {
      std::vector<std::size_t> places;
      places.reserve(files->size());
      for (const ListedFile& file : *files) {
        const auto [at, isNew] = pageIndex.try_emplace(PageKey(file.path), plan.pages.size());
        if (isNew) {
          // Another name of a page already listed (a hard link, a link):
          // written twice, the second write would find the first's text,
          // and the page would be counted twice.
          FileFacts facts;
          if (lists.Listings().Facts(file.path, true, facts) == 0 &&
              facts.kind == EntryKind::File) {
            const auto [known, first] = pageByIdentity.try_emplace(facts.identity, at->second);
            at->second = known->second;
            if (first) plan.pages.push_back({NameFromHere(file.path, lists.Here()), file.path, {}});
          } else {
            plan.pages.push_back({NameFromHere(file.path, lists.Here()), file.path, {}});
          }
        }
        places.push_back(at->second);
      }
      list = seenLists.emplace(seenLists.end(), std::move(files), std::move(places));
    }
    for (const std::size_t place : list->second) {
      std::vector<std::size_t>& blocks = plan.pages[place].blocks;
      if (blocks.empty() || blocks.back() != i) blocks.push_back(i);
    }
  }
  // A page one tag file leaves out may still be another's.
  std::unordered_set<std::string> outKeys;
  for (std::size_t k = 0; k < leftOut.size(); ++k) {
    const std::string key = PageKey(leftOut[k]);
    if (!pageIndex.count(key) && outKeys.insert(key).second) {
      plan.leftOutPages.push_back(
          {NameFromHere(leftOut[k], lists.Here()), leftOut[k], leftOutBy[k]});
    }
  }
  plan.leftOut = outKeys.size();
}

RunPlan Refused(RunPlan plan, BoxKind kind, std::string words) {
  plan.said.push_back({kind, std::move(words)});
  plan.refused = true;
  return plan;
}

}  // namespace

RunPlan PlanRun(std::span<const TagDocument> docs, std::span<const std::string> tagFiles,
                const PlanOptions& options, FileSystem& fs) {
  RunPlan plan;
  plan.fs = &fs;
  plan.checkOnly = options.checkOnly;
  plan.tagFiles.assign(tagFiles.begin(), tagFiles.end());
  const bool alone = !options.site;
  // Tag files of one site list the same folders: each is read once for all
  // of them. What was read is let go before any page is touched.
  std::optional<ListResolver> lists(std::in_place, fs);
  // Every block first: reading a text's HTML for fitted links forks, and a
  // fork costs less before the lists have grown the memory it copies.
  for (std::size_t i = 0; i < docs.size(); ++i) {
    std::optional<RunPlan::Block> block =
        BlockOf(docs[i], tagFiles[i], lists->Here(), options, fs, plan.said);
    if (!block) {
      plan.refused = true;
      return plan;
    }
    if (alone) {
      // Its own words, before its list is walked.
      if (auto refusal = JobRefusal(block->tagStart, block->tagEnd, block->between, block->mode)) {
        return Refused(std::move(plan), BoxKind::Info, *refusal);
      }
    } else {
      block->origin = tagFiles[i];
    }
    plan.blocks.push_back(std::move(*block));
  }
  if (alone) {
    ListPagesOfOne(docs.front(), tagFiles.front(), *lists, plan);
  } else {
    ListPagesOfSite(docs, tagFiles, *lists, fs, plan);
  }
  lists.reset();
  // A lone block passed its own check already.
  if (auto refusal = alone ? FittedRefusal(plan) : WholeRefusal(plan)) {
    return Refused(std::move(plan), BoxKind::Info, *refusal);
  }
  // A run is undone by its tag files' names: a new document's, which has
  // none yet, keeps nothing. The benchmarks measure a run without its
  // record beside one with it.
  const bool named = std::none_of(tagFiles.begin(), tagFiles.end(),
                                  [](const std::string& tagFile) { return tagFile.empty(); });
  if (!options.checkOnly && named && !std::getenv("WEXPAN_BENCH_WITHOUT_UNDO")) {
    plan.keeper = std::make_shared<RecordKeeper>(
        fs, RecordTagFiles(fs, std::vector<std::string>(tagFiles.begin(), tagFiles.end())),
        options.clear);
  }
  return plan;
}

}  // namespace wexpan
