// The command line: marker words and the names between them.
//
//   /tag/site.tag/tag/ /import/list.txt/import/ /update/ /clear/ /working/
//
// Markers are found in any letter case; the names keep the letter case they
// were typed in, with the spaces at their ends trimmed. A name is whatever
// stands between the first two "/tag/" or the first two "/import/", read
// from the left: marker words inside a name are part of it and count for
// nothing, so a tag file in a folder named "clear" is not emptied.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace wexpan {

struct CommandLine {
  std::string TagFilename;     // between the first two "/tag/"
  std::string ImportFilename;  // between the first two "/import/"
  std::string TagState;        // "update", "clear" (which wins) or ""
  bool ShowWorking = false;    // "/working/" given outside the names
};

// Fills `args` from `text`, the arguments joined by single spaces. The three
// texts are emptied first; ShowWorking is written last. Whichever paired
// marker comes first opens its name; the action words count only outside
// the names. When the second of a pair of markers begins inside the first
// ("/tag/tag/") it throws ErrInvalidArgument (5), leaving what it has not
// reached as it was (a well-formed tag name is written before the import's
// fault is raised).
void LoadArgs(const std::string& text, CommandLine& args);

// Fills `args` for a command line that is the whole name of a tag file, as
// a file manager passes it: TagFilename is `text` as it stands, nothing else
// is asked for. Never throws.
void LoadWholeTagFile(const std::string& text, CommandLine& args);

// What the program's arguments (those after its own name) ask for.
struct ProgramArguments {
  enum class Request { Start, Help, Version, BadOption };
  Request Ask = Request::Start;
  bool Console = false;       // --console given
  bool Check = false;         // --check: write nothing, list what would change
  bool Diff = false;          // --diff: write nothing, print the diff
  bool Quiet = false;         // --quiet: no account line
  bool NoWait = false;        // --no-wait: do not wait for another run
  bool SharedEndTag = false;  // --shared-end-tag
  std::string BadOption;      // the word, when Ask is BadOption
  std::string CommandLine;    // the other words, joined by single spaces
  bool WholeTagFile = false;  // CommandLine is one tag file's whole name
};

// Sorts `words` into options and the command line. Outside the names, a
// whole word "--console", "--check", "--diff", "--quiet", "--no-wait",
// "--shared-end-tag", "--help" or "-h", or "--version" is an option and
// any other word beginning with "-", or with a dash that stands in for it
// (U+2010 to U+2015, U+2212), is a bad one: "-check", and "check" behind
// an em dash, are refused rather than read as text. The first help,
// version or bad option decides Ask. Inside a name every word is part of it.
// WholeTagFile is set when exactly one word remains, it holds neither
// "/tag/" nor "/import/" (in any letter case), and it ends in ".tag" (in any
// letter case) or `isFile` says it names an existing file.
ProgramArguments ReadProgramArguments(const std::vector<std::string>& words,
                                      const std::function<bool(const std::string&)>& isFile);

}  // namespace wexpan
