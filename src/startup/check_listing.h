// What --check and --diff print on the output for each page a run would
// change: its name, or the diff of its change in the form patch applies.
#pragma once

#include <optional>
#include <string>

#include "base/error.h"
#include "batch/run.h"
#include "site/notices.h"
#include "site/page_diff.h"
#include "startup/startup.h"
#include "storage/file_system.h"

namespace wexpan {

class CheckListing {
 public:
  // `tagFile` is the one tag file of a run over one document (its pages'
  // diff names are taken from its folder); empty for a site command, whose
  // diff names pages from the current folder, or from the innermost folder
  // that holds them all when some lie outside it (said once on Status).
  CheckListing(FileSystem& fs, const Terminal& terminal, bool diff, std::string tagFile);

  // Lists `outcome`'s page of `job`. A page whose diff cannot be made is
  // told through `notices` (Failed() then holds); a failed write of the
  // output ends the listing (Closed(), and OutputFailure() unless the
  // reader merely went away).
  void List(const FileOutcome& outcome, const RunJob& job, Notices& notices);

  bool Closed() const { return closed_; }
  bool Failed() const { return failed_; }
  const std::optional<ErrorRecord>& OutputFailure() const { return outputFailure_; }

 private:
  std::string PatchName(const FileOutcome& outcome, const RunJob& job);

  const Terminal& terminal_;
  bool diff_;
  DiffNames names_;
  bool outsideSaid_ = false;  // where a site's pages are named from, said once
  bool closed_ = false;
  bool failed_ = false;
  std::optional<ErrorRecord> outputFailure_;
};

}  // namespace wexpan
