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
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "storage/file_system.h"

namespace wexpan {

// What the program is asked to do: its arguments read once, into a value
// that the start-up and a batch action take as it is.
//
//   ReadRequest({"--console", "/tag/site.tag/tag/", "/update/"}, isFile)
//   // {Start, TagFile "site.tag", Action::Update, Console,
//   //  Typed "/tag/site.tag/tag/ /update/"}
struct Request {
  enum class Ask { Start, Help, Version, BadOption };
  enum class Action { None, Import, Update, Clear, Undo };

  Ask ask = Ask::Start;
  std::string badOption;  // the word, when `ask` is BadOption
  // The words as the user typed them, options left out, joined by single
  // spaces: what messages quote.
  std::string typed;
  std::string tagFile;     // between the first two "/tag/", the spaces at its ends trimmed
  std::string importFile;  // between the first two "/import/", likewise
  // An import wins over /update/ and /clear/, /clear/ over /update/.
  Action action = Action::None;
  bool showWorking = false;
  // `wexpan update PATH…`, `wexpan clear PATH…` or `wexpan undo PATH…`:
  // `action` is Update, Clear or Undo, and the tag files (or folders of
  // them) are `Paths`.
  bool siteCommand = false;
  std::vector<std::string> paths;
  // A lone name that is a folder (`wexpan site/blocks/`): the window opens
  // its tag files as a site's workspace.
  std::string siteFolder;
  // `wexpan adopt SITE [--into FOLDER]`: the site is Paths[0].
  bool adopt = false;
  std::string into;  // --into FOLDER
  // A fault of the marker words themselves (InvalidArgument: the second of
  // a pair of markers begins inside the first, "/tag/tag/"): the start-up
  // reports it, then goes on with what was read before it (a well-formed
  // tag name is read before the import's markers; the action words and
  // /working/ after both).
  std::optional<ErrorRecord> markerFault;
  // The options.
  bool console = false;       // --console
  bool check = false;         // --check: write nothing, list what would change
  bool diff = false;          // --diff: write nothing, print the diff
  bool quiet = false;         // --quiet: no account line
  bool noWait = false;        // --no-wait: do not wait for another run
  bool sharedEndTag = false;  // --shared-end-tag
  bool fitLinks = false;      // --fit-links

  // "update", "clear", "undo", "import" or "", as the Working notice says it.
  const char* ActionWord() const;
};

// Reads `words` (the arguments after the program's name). Outside the
// names, a whole word "--console", "--check", "--diff", "--quiet",
// "--no-wait", "--shared-end-tag", "--fit-links", "--help" or "-h", or "--version" is an
// option (blanks quoted with it are passed over: " --check" is --check)
// and any other word whose first character that is not a blank is a dash,
// a hyphen or a minus sign of any kind (U+2010 to U+2015, U+2212, U+FF0D,
// U+00AD, ...) is a bad one: "-check", "check" behind an em dash and
// " \u2014check" are refused rather than read as text. The first help,
// version or bad option decides `ask`. Inside a name every word is part of
// it. When the first of the other words is exactly "update" or "clear" and
// more words follow, they are a site command's paths; "undo" likewise. A lone word that
// holds neither "/tag/" nor "/import/" (in any letter case) and ends in
// ".tag" (in any letter case) or that `isFile` says names an existing file
// is the whole name of a tag file, as a file manager passes it, and nothing
// else is asked for. Otherwise the words, joined by single spaces, are
// marker words: whichever paired marker comes first opens its name, and
// the action words and /working/ count only outside the names. Never
// throws.
Request ReadRequest(const std::vector<std::string>& words,
                    const std::function<bool(const std::string&)>& isFile);

// ReadRequest of a program's arguments (argv without the program's name),
// a name being a file when `fs` finds one there; a name that cannot even
// be tested is none. Words that ask for nothing else and name a folder are
// its SiteFolder.
Request ReadProgramArguments(FileSystem& fs, int argc, char** argv);

// Why the options cannot go with the rest of `request` (--check or --diff
// without a tag file and an update or clear); nothing when they can.
std::optional<std::string> RequestRefusal(const Request& request);

}  // namespace wexpan
