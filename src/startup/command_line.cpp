#include "startup/command_line.h"

#include "engine/error.h"
#include "engine/text.h"

namespace wexpan {

namespace {

// The text between the first two occurrences of `marker`, or "" when there
// are fewer than two. Found in `lowered`, taken from `original`: lowering
// keeps every byte in place, and file names on this platform are
// case-sensitive.
std::string Paired(const std::string& original, const std::string& lowered,
                   const std::string& marker) {
  const std::size_t first = lowered.find(marker);
  if (first == std::string::npos) return {};
  const std::size_t second = lowered.find(marker, first + 1);
  if (second == std::string::npos) return {};
  if (second < first + marker.size()) {
    Raise(ErrInvalidArgument, "LoadArgs", "Invalid procedure call or argument");
  }
  const std::size_t from = first + marker.size();
  return std::string(TrimSpaces(std::string_view(original).substr(from, second - from)));
}

}  // namespace

void LoadArgs(const std::string& text, CommandLine& args) {
  args.TagFilename.clear();
  args.ImportFilename.clear();
  args.TagState.clear();
  const std::string lowered = LowerAscii(text);
  args.TagFilename = Paired(text, lowered, "/tag/");
  args.ImportFilename = Paired(text, lowered, "/import/");
  if (lowered.find("/update/") != std::string::npos) args.TagState = "update";
  if (lowered.find("/clear/") != std::string::npos) args.TagState = "clear";
  args.ShowWorking = lowered.find("/working/") != std::string::npos;
}

}  // namespace wexpan
