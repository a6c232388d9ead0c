// A run planned, whichever door it comes in by: a tag file named on the
// command line, the site commands over folders of tag files, the window's
// Update and Empty. A lone tag file is a site of one.
//
//   const RunPlan plan = PlanRun(docs, tagFiles, options, fs);
//   ShowLines(plan.Said, notices);                  // broken links, a refusal
//   if (!plan.Refused) RunAndReport(plan.Job(), notices, report);
//
// Planning touches no page and shows nothing, so that the window can plan
// on its run's thread: it reads the folders the lists walk, fits each
// block's text to its master's folder and checks the job, and what it has
// to tell the user comes back in the plan, in the order it was found.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "batch/run.h"
#include "document/tag_document.h"
#include "html/fitted_text.h"
#include "site/notices.h"
#include "storage/file_system.h"
#include "text/charset.h"

namespace wexpan {

// What a run is asked to do, besides its tag files.
struct PlanOptions {
  bool clear = false;      // empty every block instead of putting its text in
  bool checkOnly = false;  // the run reads and splices every page, writes none
  // Look for each end tag behind its start tag even when a tag file does
  // not ask for it.
  bool sharedEndTag = false;
  bool fitLinks = false;  // fit every block's links to each page's folder
  // A site command's run: each page named by its path from the current
  // folder and taken once, by whichever name or link its lists reach it,
  // and a refusal names the tag file. Otherwise the run of a tag file on
  // its own (from the command line or the window): its pages named as its
  // list names them, repeats included.
  bool site = false;
};

// A run ready to start, with its own copies of every text: one kind of
// block for each tag file, in the order of the tag files. A job made from
// it refers to them.
struct RunPlan {
  struct Block {
    std::string tagStart;
    std::string tagEnd;
    std::string between;  // empty for a clear
    EndTagMode mode = EndTagMode::Strict;
    std::string origin;  // its tag file, named in notices of a site run
    // Its text fitted to each page's folder, when the tag file or the run
    // asks for fitted links.
    std::shared_ptr<const FittedText> fitted;
    // Its text converted for pages that declare another charset than its
    // master does; none when the master declares none.
    std::shared_ptr<const ConvertedTexts> converted;
  };
  std::vector<Block> blocks;
  std::vector<std::string> tagFiles;  // never among the pages
  std::vector<ListedFile> pages;      // each with the blocks it gets
  std::size_t leftOut = 0;            // pages the lists left out, none of them in Pages
  // Those pages, each once, named as the pages are, with the tag file
  // (its place in tagFiles) whose `!` line left it out first.
  struct LeftOutPage {
    std::string name;
    std::string path;
    std::size_t tagFile = 0;
  };
  std::vector<LeftOutPage> leftOutPages;
  bool checkOnly = false;
  // What the user is told before any page is touched: each master's links
  // that reach no file, and, when the run may not go, why.
  std::vector<ReportLine> said;
  // The run may not go: nothing is to be touched. Then the plan may lack
  // blocks or pages.
  bool refused = false;

  FileSystem* fs = nullptr;  // the one it was planned on, and its job works on
  // Keeps what the run replaces, so that `wexpan undo` can put it back;
  // none for a check.
  std::shared_ptr<RunKeeper> keeper;

  // The job of this plan, referring to its texts and pages.
  RunJob Job() const;
};

// Plans the run of `docs` (loaded from `tagFiles`, in that order; a master's
// text already in BetweenText) over the pages their lists name (a site's
// pages each once, with the blocks of every tag file that lists it),
// looking at the disk through `fs`. Refused, after saying why, when:
//  - a block's links are to be fitted and its text cannot be read as HTML
//    (error, naming the tag file), or a master's text is not valid in the
//    charset it declares (error, naming the master);
//  - a block on its own may not run (JobRefusal; a site run's words name
//    its tag file), or blocks that meet on a page would disturb each other
//    (RunRefusal), or a block fitted to some folder of its pages would
//    (naming the folder).
// Without `options.Site`, `docs` holds one document, whose own block is
// checked before its list is walked.
RunPlan PlanRun(std::span<const TagDocument> docs, std::span<const std::string> tagFiles,
                const PlanOptions& options, FileSystem& fs);

}  // namespace wexpan
