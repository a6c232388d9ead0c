#include "startup/batch_action.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <optional>
#include <ostream>
#include <span>

#include "base/error.h"
#include "base/interruption.h"
#include "document/listed_names.h"
#include "document/master_text.h"
#include "document/tag_formats.h"
#include "site/owner_runs.h"
#include "site/run_plan.h"
#include "site/run_report.h"
#include "startup/check_listing.h"
#include "startup/site_run.h"
#include "storage/file_io.h"
#include "storage/tag_file_lock.h"
#include "undo/undo_run.h"

namespace wexpan {

namespace {

class BatchAction {
 public:
  BatchAction(const RunContext& context, const Request& request, TagDocument& doc, Notices& notices,
              const Terminal& terminal, StartupRouting& routing)
      : context_(context),
        fs_(context.fs),
        request_(request),
        doc_(doc),
        notices_(notices),
        terminal_(terminal),
        routing_(routing) {
    result_.checkOnly = request.check || request.diff;
  }

  BatchResult Run() {
    InterruptionGuard interruption;
    if (request_.siteCommand) {
      if (Ends(SiteTagFiles(context_, request_.paths, notices_, routing_, tagFiles_))) {
        return std::move(result_);
      }
    } else {
      tagFiles_ = {request_.tagFile};
    }
    if (tagFiles_.empty() || !Lock()) return std::move(result_);
    // The record of a run is the user's own: an undo never runs as others.
    if (request_.action == Request::Action::Undo) {
      Undo();
      result_.failed = result_.failed || routing_.failed();
      return std::move(result_);
    }
    if (terminal_.asTagFileOwners && ::geteuid() == 0) {
      const std::vector<OwnerTagFiles> owners = TagFilesByOwner(fs_, tagFiles_, 0);
      if (owners.size() > 1 || owners.front().owner != 0) {
        RunByOwners(owners);
        result_.failed = result_.failed || routing_.failed();
        return std::move(result_);
      }
    }
    if (!Load()) return std::move(result_);
    Act();
    result_.failed = result_.failed || routing_.failed();
    return std::move(result_);
  }

 private:
  // True when `step` ends the program: the action stops where it is, and
  // its result says with what status.
  bool Ends(const StepOutcome& step) {
    if (step.ends()) result_.endedWith = step.status;
    return step.ends();
  }

  void Act() {
    if (request_.action == Request::Action::Import) {
      Import();
    } else if (result_.checkOnly) {
      Check();
    } else {
      UpdateOrClear();
    }
  }

  // Root's run of tag files that other users own: each owner's share runs
  // in a child that is that owner (root's own share here), every share
  // loaded before any page is touched, one share after the other, and the
  // account line and the result cover them all.
  void RunByOwners(const std::vector<OwnerTagFiles>& owners) {
    const std::vector<std::string> all = tagFiles_;
    apart_ = true;
    std::list<OwnerChild> children;  // one for each owner but root, in order
    std::vector<int> parentFds;
    ShareOutcome whole;
    // A share that did not load stops the run before any page is touched.
    const auto stop = [&](const ShareOutcome& share) {
      whole.Add(share);
      EndByOwners(whole, all, false);
    };
    // The children are started before root loads anything, so that none
    // holds a copy of what root read.
    for (const OwnerTagFiles& owner : owners) {
      if (owner.owner == 0) continue;
      children.emplace_back(owner.owner, parentFds, [&](int dropError, OwnerChild& link) {
        WorkAsOwner(owner, dropError, link);
      });
      for (const int fd : children.back().ParentFds()) parentFds.push_back(fd);
      const std::optional<ShareOutcome> loaded = ShareOutcome::FromBytes(children.back().Receive());
      if (!loaded) return stop(LostShare(owner));
      if (!loaded->loaded) return stop(*loaded);
    }
    for (const OwnerTagFiles& owner : owners) {
      if (owner.owner != 0) continue;
      ShareOutcome share;
      tagFiles_ = owner.tagFiles;
      share.loaded = Load();
      if (!share.loaded) return stop(TakeShare(share));
    }
    auto child = children.begin();
    for (const OwnerTagFiles& owner : owners) {
      if (Interrupted()) {
        whole.signal = InterruptSignal();
        whole.cancelled = true;
        break;
      }
      ShareOutcome share;
      if (owner.owner == 0) {
        tagFiles_ = owner.tagFiles;
        Act();
        share = TakeShare(share);
      } else {
        const std::optional<ShareOutcome> sent =
            child->Send("go") ? ShareOutcome::FromBytes(child->Receive()) : std::nullopt;
        share = sent ? *sent : LostShare(owner);
        ++child;
      }
      whole.Add(share);
      // The rest is not begun once the user stopped the run, a check's
      // reader went away or the program is to end.
      if (whole.signal != 0 || whole.outputClosed || whole.endStatus >= 0) break;
    }
    children.clear();
    EndByOwners(whole, all, true);
  }

  // In the child, once it is `owner`: loads the owner's tag files, says
  // so, and on the word to go works on them and says what it came to.
  void WorkAsOwner(const OwnerTagFiles& owner, int dropError, OwnerChild& link) {
    // The parent's descriptors of the tag files: closing this copy lets no
    // lock go, and the owner's process keeps nothing that root opened.
    locks_.clear();
    ShareOutcome share;
    if (dropError != 0) {
      notices_.ShowError("Couldn't work as " + OwnerName(owner.owner) + ", the owner of " +
                         ShownName(owner.tagFiles.front()) + ": " + std::strerror(dropError) +
                         "; its tag files were not run.");
      share.failureTold = true;
      link.Send(share.Bytes());
      return;
    }
    tagFiles_ = owner.tagFiles;
    share.loaded = Load();
    if (!share.loaded) {
      link.Send(TakeShare(share).Bytes());
      return;
    }
    if (!link.Send(share.Bytes()) || !link.Receive()) return;
    Act();
    link.Send(TakeShare(share).Bytes());
  }

  // `share` with what this process's part of the action came to, which is
  // then cleared for the next share.
  ShareOutcome TakeShare(ShareOutcome share) {
    if (shareSummary_) share.Count(*shareSummary_);
    share.signal = shareSignal_ != 0 ? shareSignal_ : result_.signal;
    share.notFound = result_.notFound;
    share.failureTold = result_.failed || routing_.failed();
    share.outputClosed = result_.outputClosed;
    share.outputFailed = result_.outputFailed;
    if (result_.endedWith) share.endStatus = *result_.endedWith;
    shareSummary_.reset();
    shareSignal_ = 0;
    const bool checkOnly = result_.checkOnly;
    result_ = BatchResult{};
    result_.checkOnly = checkOnly;
    docs_.clear();
    return share;
  }

  // The share of a child that ended without saying what it came to.
  ShareOutcome LostShare(const OwnerTagFiles& owner) {
    notices_.ShowError("The run as " + OwnerName(owner.owner) + " of " +
                       ShownName(owner.tagFiles.front()) +
                       " ended without a word; its pages may or may not be written.");
    ShareOutcome share;
    share.failureTold = true;
    return share;
  }

  // The end of a run by owners, as one run's end.
  void EndByOwners(const ShareOutcome& whole, const std::vector<std::string>& all, bool ran) {
    apart_ = false;
    tagFiles_ = all;
    if (whole.endStatus >= 0) {
      result_.endedWith = whole.endStatus;
      return;
    }
    result_.notFound = whole.notFound;
    result_.failed = whole.failureTold;
    result_.outputClosed = whole.outputClosed;
    result_.outputFailed = whole.outputFailed;
    if (!ran) return;
    if (request_.action == Request::Action::Import) return;
    if (!result_.checkOnly) return EndUpdate(whole.Summary(), whole.signal);
    result_.signal = whole.signal;
    if (result_.signal == 0) result_.summary = whole.Summary();
  }

  // Takes every tag file's lock, in the order of their names so that two
  // runs over the same tag files cannot each wait for the other. False
  // when the action is not to go on: another run holds one (with
  // --no-wait), a signal came while waiting for it, or one could not be
  // opened or locked (said with its reason).
  bool Lock() {
    std::vector<std::string> byName = tagFiles_;
    std::sort(byName.begin(), byName.end());
    for (const std::string& tagFile : byName) {
      TagFileLock& lock = locks_.emplace_back(fs_);
      TagFileLock::Result locked = lock.TryLock(tagFile);
      if (locked == TagFileLock::Result::Busy) {
        if (request_.noWait) {
          notices_.ShowError("Another run is working on " + ShownName(tagFile) +
                             "; nothing was done.");
          result_.busy = true;
          return false;
        }
        Status() << "Wexpan: waiting for another run on " << ShownName(tagFile) << " to end\n"
                 << std::flush;
        locked = lock.Wait();
      }
      if (locked == TagFileLock::Result::Interrupted) {
        result_.signal = InterruptSignal();
        return false;
      }
      // A tag file gone since it was found is said to be missing when it
      // is loaded; going on after any other failure would let this run
      // write the pages under another run's hands.
      if (locked == TagFileLock::Result::Failed) {
        notices_.ShowError(LockFailureText(tagFile, lock.error()));
        result_.failed = true;
        return false;
      }
    }
    return true;
  }

  // Loads every tag file before any page is touched; one that does not
  // load stops the action.
  bool Load() {
    for (const std::string& tagFile : tagFiles_) {
      TagDocument& doc = request_.siteCommand ? docs_.emplace_back() : doc_;
      try {
        LoadTagFile(fs_, doc, tagFile);
        // A master is read once, before any page, so every page of the
        // run gets the same text.
        if (request_.action != Request::Action::Import && !doc.textFrom.empty()) {
          LoadMaster(fs_, doc, tagFile, CurrentFolder(fs_));
        }
      } catch (const std::exception&) {
        // Not there: the program ends, as for any file named on the command
        // line. Anything else is told with the tag file's name, and nothing
        // runs.
        const ErrorRecord failure = CurrentFailure("Startup");
        if (IsNotFound(failure.kind)) {
          Ends(routing_.Route(failure));
        } else {
          notices_.ShowError(ErrorText(failure) + " in file: " + ShownName(tagFile));
          result_.failed = true;
        }
        return false;
      }
    }
    return true;
  }

  void Import() {
    const std::string& tagFile = tagFiles_.front();
    if (Ends(routing_.RequireFile(fs_, request_.importFile))) return;
    bool imported = false;
    if (Ends(routing_.Step(
            [&] { imported = TagImport(fs_, doc_, request_.importFile, notices_, {}); }))) {
      return;
    }
    if (Ends(routing_.Step([&] { SaveTagFile(fs_, doc_, tagFile); }))) return;
    result_.failed = !imported;
    if (request_.showWorking) {
      notices_.ShowWorking("Wexpan will import " + ShownName(request_.importFile) + " into " +
                           ShownName(tagFile));
    }
  }

  ReportOptions Options() const {
    ReportOptions report(false);
    report.cancel = &Interrupted;
    return report;
  }

  // Plans the run (a tag file of its own, or a site command's) and runs it
  // as `report` says; nothing when it did not run (refused: a box said why)
  // or failed.
  std::optional<RunSummary> RunJob(const ReportOptions& report) {
    PlanOptions options;
    options.clear = request_.action == Request::Action::Clear;
    options.checkOnly = result_.checkOnly;
    options.sharedEndTag = request_.sharedEndTag;
    options.fitLinks = request_.fitLinks;
    options.site = request_.siteCommand;
    const std::span<const TagDocument> docs = request_.siteCommand
                                                  ? std::span<const TagDocument>(docs_)
                                                  : std::span<const TagDocument>(&doc_, 1);
    std::optional<RunSummary> summary;
    const StepOutcome ran = routing_.Step([&] {
      const RunPlan plan = PlanRun(docs, tagFiles_, options, context_.fs);
      ShowLines(plan.said, notices_);
      if (!plan.refused) summary = RunAndReport(plan.Job(), notices_, report);
    });
    if (Ends(ran)) return std::nullopt;
    if (!summary) result_.failed = true;
    return summary;
  }

  void UpdateOrClear() {
    const std::optional<RunSummary> summary = RunJob(Options());
    if (result_.endedWith) return;
    if (apart_) {
      shareSummary_ = summary;
      shareSignal_ = StoppedBy(summary);
      return;
    }
    EndUpdate(summary, StoppedBy(summary));
  }

  // The account line, the words of a stop by `signal` (or 0), and the
  // Working notice, once for the whole run.
  void EndUpdate(const std::optional<RunSummary>& summary, int signal) {
    // A run that wrote nothing says so too: from cron, silence would not
    // tell a site up to date from a list that names no page with the block.
    if (summary && terminal_.status && !request_.quiet && summary->read > 0) {
      *terminal_.status << "Wexpan: " << AccountText(*summary) << '\n' << std::flush;
    }
    if (signal != 0) {
      notices_.ShowError("Stopped by signal " + std::to_string(signal) + " after " +
                         std::to_string(summary ? summary->written : 0) +
                         " files were written; the files not reached are as they were.");
      result_.signal = signal;
      return;
    }
    result_.summary = summary;
    if (request_.showWorking) {
      notices_.ShowWorking("Wexpan will " + std::string(request_.ActionWord()) + " " +
                           ShownName(tagFiles_.front()));
    }
  }

  // `wexpan undo`: the last update or clear of the tag files put back, told
  // as that run was; with --check, the pages it would put back listed.
  void Undo() {
    std::optional<UndoPlan> undo;
    if (Ends(routing_.Step([&] { undo.emplace(fs_, tagFiles_); }))) return;
    if (!undo) return;  // its record was refused, and said why
    if (undo->empty()) {
      std::string named;
      for (const std::string& path : request_.paths) named += (named.empty() ? "" : " ") + path;
      notices_.ShowError("Nothing to undo: no update or clear of " + ShownName(named) +
                         " is kept.");
      result_.failed = true;
      return;
    }
    ReportOptions report = Options();
    CheckListing listing(fs_, terminal_, false, {});
    if (result_.checkOnly) {
      report.cancel = [&] { return result_.outputClosed || Interrupted(); };
      report.onOutcome = [&](const FileOutcome& outcome, const wexpan::RunJob& job) {
        if (outcome.status != FileStatus::WouldChange || !terminal_.output) return;
        listing.List(outcome, job, notices_);
        if (listing.Closed()) result_.outputClosed = true;
        if (listing.OutputFailure()) result_.outputFailed = true;
      };
    }
    std::optional<RunSummary> summary;
    if (Ends(routing_.Step([&] {
          summary = RunAndReport(undo->Job(result_.checkOnly), notices_, report);
          if (!result_.checkOnly) undo->Finish(*summary);
        }))) {
      return;
    }
    if (!summary) {
      result_.failed = true;
      return;
    }
    if (!result_.checkOnly) return EndUpdate(summary, StoppedBy(summary));
    result_.signal = StoppedBy(summary);
    if (result_.signal == 0 && !result_.outputClosed) result_.summary = summary;
  }

  // --check and --diff: the run reads and splices, writes nothing, and
  // says on the output which files would change.
  void Check() {
    CheckListing listing(fs_, terminal_, request_.diff,
                         request_.siteCommand ? std::string() : tagFiles_.front());
    ReportOptions report = Options();
    report.cancel = [&] { return result_.outputClosed || Interrupted(); };
    report.onOutcome = [&](const FileOutcome& outcome, const wexpan::RunJob& job) {
      if (outcome.status != FileStatus::WouldChange || !terminal_.output) return;
      listing.List(outcome, job, notices_);
      result_.failed = result_.failed || listing.Failed();
      if (listing.Closed()) result_.outputClosed = true;
      if (listing.OutputFailure()) result_.outputFailed = true;
    };
    const std::optional<RunSummary> summary = RunJob(report);
    if (result_.endedWith) return;
    if (result_.outputFailed) {
      notices_.ShowError("Standard output could not be written: " +
                         ErrorText(listing.OutputFailure().value_or(ErrorRecord{})));
      return;
    }
    if (result_.outputClosed) return;
    shareSummary_ = summary;
    shareSignal_ = StoppedBy(summary);
    result_.signal = StoppedBy(summary);
    if (result_.signal == 0) result_.summary = summary;
  }

  // The signal that stopped the run, or 0. A signal that came once the last
  // file was done stopped nothing: the run ends with its own status.
  static int StoppedBy(const std::optional<RunSummary>& summary) {
    return summary && !summary->cancelled ? 0 : InterruptSignal();
  }

  std::ostream& Status() {
    static std::ostream nowhere(nullptr);
    return terminal_.status ? *terminal_.status : nowhere;
  }

  const RunContext context_;
  FileSystem& fs_;  // the context's
  const Request& request_;
  TagDocument& doc_;  // the tag file's, in a run over one
  Notices& notices_;
  const Terminal& terminal_;
  StartupRouting& routing_;
  std::vector<std::string> tagFiles_;
  std::vector<TagDocument> docs_;  // a site run's, one for each tag file
  std::list<TagFileLock> locks_;
  BatchResult result_;
  // One owner's share of a run by owners is being worked on: the run's end
  // (the account line, a stop's words) is said once for all shares.
  bool apart_ = false;
  std::optional<RunSummary> shareSummary_;  // the share's run, also when stopped
  int shareSignal_ = 0;
};

}  // namespace

BatchResult RunBatchAction(const RunContext& context, const Request& request, TagDocument& doc,
                           Notices& notices, const Terminal& terminal, StartupRouting& routing) {
  return BatchAction(context, request, doc, notices, terminal, routing).Run();
}

}  // namespace wexpan
