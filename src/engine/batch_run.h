// The batch run: the tag splice applied to every listed file in turn.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/reporter.h"

namespace wexpan {

struct BatchJob {
  const std::vector<std::string>& Files;  // in list order; repeats allowed
  std::string_view TagStart;              // not empty
  std::string_view TagEnd;                // not empty
  std::string_view Between;               // empty to empty the blocks out
  bool ShowSummary = true;
};

// Rebuilds every listed file with SpliceTags, in list order, and reports
// each failure through `notices` without stopping: a missing file ("The
// file NAME can't be found: N"), a missing end tag ("Missing TagEnd: END in
// file: NAME") and any other failure ("Error:  DESCRIPTION N"). A file whose
// splice or read fails is not written at all. Sets `changeCount` to 0 and
// adds each block accepted. The changes are durable before the summary
// ("Files updated: ..."), shown when the job asks for it, and before return.
void RunBatch(const BatchJob& job, Reporter& notices, std::int64_t& changeCount);

}  // namespace wexpan
