// The record of the last run of a set of tag files: for every page it
// wrote, what it replaced (page_edits.h) and a hash of the page as it
// left it and as it found it. One level: the next run of the same tag
// files replaces it. It lives in the user's state folder
// ($XDG_STATE_HOME/wexpan, else ~/.local/state/wexpan), one file for each
// set of tag files, named by a hash of their real paths:
//
//   undo-0123456789abcdef.record   a run that ended
//   undo-0123456789abcdef.new      a run under way, or one killed midway:
//                                  the newer of the two when both are there
//
// A file there is trusted only when it is an ordinary file of this user
// that nobody else may write, opened without following a link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/file_system.h"
#include "storage/page_location.h"
#include "undo/page_edits.h"

namespace wexpan {

// One page a run wrote.
struct PageRecord {
  std::size_t listed = 0;     // its place in the run's files; a later record of it wins
  std::string path;           // absolute: as the run opened it
  std::string name;           // absolute: as the run named it
  std::uint64_t oldHash = 0;  // of the page as the run found it
  std::uint64_t newHash = 0;  // of the page as the run left it
  std::vector<BlockEdit> edits;
};

struct RunRecord {
  bool clear = false;                 // the run emptied the blocks out
  std::vector<std::string> tagFiles;  // real paths, sorted
  std::vector<PageRecord> pages;      // in the order they were kept
  bool ended = false;                 // the run ended (else it was killed midway)
  std::size_t written = 0;            // pages the run wrote, when it ended

  // The pages an undo puts back, one record each: a page the run spliced
  // again under its lock is told by its last record.
  std::vector<const PageRecord*> LastOfEach() const;
  // How many pages an undo would put back.
  std::size_t Pages() const { return ended ? written : LastOfEach().size(); }
};

// The sorted real paths of `tagFiles` (a name whose real path cannot be
// had stands as it is): two runs of the same tag files, by whatever names,
// have the same.
std::vector<std::string> RecordTagFiles(FileSystem& fs, const std::vector<std::string>& tagFiles);

// The name of the record of `tagFiles` (RecordTagFiles) without its ending.
std::string RecordName(const std::vector<std::string>& tagFiles);

// The texts that make up a record file, in order: the start, one entry per
// page, and the end once the run is over.
std::string RecordStart(bool clear, const std::vector<std::string>& tagFiles);
std::string PageEntry(const PageRecord& page);
std::string RecordEnd(std::size_t written);

// Reads a record file's text. A record of a run that was killed midway
// (`ended` false) may stop in the middle of an entry: that entry is left
// out, its page was never written. Throws InvalidArgument ("... is not a
// record of Wexpan's") on anything else that is not a record.
RunRecord ParseRecord(std::string_view text, bool mayBeCut, const std::string& shownName);

// The record of `tagFiles` (RecordTagFiles) in the state folders, when
// there is one. Throws PermissionDenied on a record that is a link, is
// another user's or may be written by others, and what ParseRecord throws;
// such a record is never read.
std::optional<RunRecord> ReadRunRecord(FileSystem& fs, const std::vector<std::string>& tagFiles);

// Removes every record of `tagFiles` from the state folders.
void RemoveRunRecord(FileSystem& fs, const std::vector<std::string>& tagFiles);

}  // namespace wexpan
