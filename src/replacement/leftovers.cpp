#include "replacement/leftovers.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "replacement/run_token.h"

namespace wexpan {

namespace {

// Whether the temporary file of `token`, owned by `owner`, may go.
using MayRemove = std::function<bool(std::string_view token, uid_t owner)>;

// Looks through `folder` for the files of writers other than this process;
// with `onlyToken`, for that writer's alone. Returns false when some file
// of that writer had to stay.
bool LookThrough(FileSystem& fs, const HeldFolder& folder, JournalPlace place, bool restore,
                 std::string_view onlyToken, const MayRemove& mayRemove,
                 std::vector<JournalFinding>& findings) {
  std::vector<std::string> names;
  if (fs.ListFolder(folder.fd(), names) != 0) return false;
  bool allDealtWith = true;
  for (const std::string& name : names) {
    const std::optional<OurFileName> parts = SplitOurFileName(name);
    if (!parts || parts->token == RunToken(fs)) continue;
    if (!onlyToken.empty() && parts->token != onlyToken) continue;
    FileFacts facts;
    if (fs.FactsIn(folder.fd(), name, facts) != 0 || facts.kind != EntryKind::File) continue;
    if (parts->journal) {
      JournalFinding finding = LookAtJournal(fs, folder, name, place, restore);
      switch (finding.result) {
        case JournalFinding::Result::Torn:
          // Only its maker, shown to be gone, may lose an entry.
          if (!restore) break;
          if (!mayRemove(parts->token, facts.owner) || fs.RemoveIn(folder.fd(), name) != 0) {
            allDealtWith = false;
          }
          break;
        case JournalFinding::Result::None:
          break;
        case JournalFinding::Result::Pending:
          allDealtWith = false;
          [[fallthrough]];
        default:
          findings.push_back(std::move(finding));
      }
      continue;
    }
    if (!restore) continue;
    if (!mayRemove(parts->token, facts.owner) || fs.RemoveIn(folder.fd(), name) != 0) {
      allDealtWith = false;
    }
  }
  return allDealtWith;
}

}  // namespace

std::vector<JournalFinding> LookThroughFolder(FileSystem& fs, const HeldFolder& folder,
                                              bool restore) {
  std::vector<JournalFinding> findings;
  WriterCheck writers(fs);
  const MayRemove gone = [&](std::string_view token, uid_t owner) {
    return writers.GoneAndMadeIt(token, owner, folder.identity());
  };
  try {
    LookThrough(fs, folder, JournalPlace::BesidePages, restore, {}, gone, findings);
  } catch (...) {
    // What could not be looked at stays for a later run.
  }
  return findings;
}

std::vector<JournalFinding> ClearUpGoneRuns(FileSystem& fs, bool restore) {
  std::vector<JournalFinding> findings;
  try {
    const std::vector<HeldFolder> states = OpenStateFolders(fs, false, {});
    if (restore) {
      GoneRuns gone(fs);
      // The gone run was this user's, and it noted the folder: its files there
      // are its own (root's are handed to each page's owner).
      const MayRemove ours = [](std::string_view, uid_t owner) {
        return owner == ::geteuid() || ::geteuid() == 0;
      };
      for (GoneRuns::Run& run : gone.runs()) {
        bool allDealtWith = true;
        for (const auto& [identity, path] : run.folders) {
          std::optional<HeldFolder> folder;
          try {
            folder.emplace(fs, path, "ClearUp");
          } catch (...) {
            FileFacts facts;
            // A folder that is gone holds nothing of the run any more.
            if (fs.FactsOfPath(path, true, facts) == 0) allDealtWith = false;
            continue;
          }
          if (folder->identity() != identity) continue;  // the name now holds another folder
          const bool state = std::any_of(
              states.begin(), states.end(),
              [&noted = identity](const HeldFolder& s) { return s.identity() == noted; });
          allDealtWith &= LookThrough(fs, *folder,
                                      state ? JournalPlace::StateFolder : JournalPlace::BesidePages,
                                      true, run.token, ours, findings);
        }
        if (allDealtWith) gone.Forget(run);
      }
    }
    for (const HeldFolder& state : states) {
      WriterCheck writers(fs);
      const MayRemove gone = [&](std::string_view token, uid_t owner) {
        return writers.GoneAndMadeIt(token, owner, state.identity());
      };
      LookThrough(fs, state, JournalPlace::StateFolder, restore, {}, gone, findings);
    }
  } catch (...) {
  }
  return findings;
}

}  // namespace wexpan
