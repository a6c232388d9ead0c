// The command line: marker words and the names between them.
//
//   /tag/site.tag/tag/ /import/list.txt/import/ /update/ /clear/ /working/
//
// Markers are found in any letter case, anywhere in the text; the names keep
// the letter case they were typed in, with the spaces at their ends trimmed.
#pragma once

#include <string>

namespace wexpan {

struct CommandLine {
  std::string TagFilename;     // between the first two "/tag/"
  std::string ImportFilename;  // between the first two "/import/"
  std::string TagState;        // "update", "clear" (which wins) or ""
  bool ShowWorking = false;    // "/working/" given
};

// Fills `args` from `text`, the arguments joined by single spaces. The three
// texts are emptied first; ShowWorking is written last. When the second of a
// pair of markers begins inside the first ("/tag/tag/") it throws
// ErrInvalidArgument (5), leaving what it has not reached as it was.
void LoadArgs(const std::string& text, CommandLine& args);

}  // namespace wexpan
