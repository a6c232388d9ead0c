/*
 * Answers the requests that need no start-up: help, version, an unknown option, or options that
 * cannot go together. The usage text lives in one constant, which both --help and UsageText give
 * out. AnswerWithoutStarting writes the answer to the right stream and returns the exit status, or
 * returns nothing when the request should go on to be run.
 */
#include "startup/program_answers.h"

#include <ostream>

#include "startup/startup.h"
#include "wexpan/version.h"

namespace wexpan {

namespace {

// The command forms, options and exit statuses listed here describe what ReadRequest reads and
// RequestRefusal refuses in command_line.cpp, so an option added or changed there needs its line
// here as well.
constexpr const char* kUsage =
    "Usage: wexpan [OPTION...] [COMMAND LINE]\n"
    "       wexpan [--console] FILE.tag\n"
    "       wexpan FOLDER\n"
    "       wexpan --check|--diff /tag/FILE/tag/ /update/|/clear/\n"
    "       wexpan update|clear [OPTION...] PATH...\n"
    "       wexpan undo [--check] PATH...\n"
    "       wexpan adopt [--check] SITE [--into FOLDER]\n"
    "\n"
    "Keeps one marked block of text identical across a set of HTML files.\n"
    "Without a command line the main window opens on a new tag document; with\n"
    "one tag file's name alone it opens on that file; with a folder's name alone\n"
    "it opens the folder's tag files as a site's workspace.\n"
    "\n"
    "Command line words (in any order and letter case; inside a name they are\n"
    "part of it):\n"
    "  /tag/FILE/tag/        the tag file to open or to work on\n"
    "  /import/FILE/import/  replace the tag file's file list with a list file's,\n"
    "                        and save the tag file\n"
    "  /update/              put the tag file's text between the tags of every\n"
    "                        listed file\n"
    "  /clear/               empty what stands between the tags of every listed file\n"
    "  /working/             show a brief Working notice after the action\n"
    "\n"
    "Adopting a site (the first word exactly adopt, then the site's folder):\n"
    "  adopt SITE            write one tag file for each kind of block the pages\n"
    "                        of SITE already have (library items, comment pairs\n"
    "                        such as <!-- menu --> and <!-- /menu -->) into\n"
    "                        SITE/blocks/, never over a tag file that is there;\n"
    "                        with --check write nothing and print them\n"
    "  --into FOLDER         write the tag files into FOLDER instead\n"
    "Then wexpan update --check SITE/blocks lists the pages the summary counted.\n"
    "\n"
    "Site commands (the first word exactly update, clear or undo, then more words):\n"
    "  update PATH...        put every block of every tag file named in the pages\n"
    "                        its list names, in one pass: each page is read once\n"
    "                        and written at most once; PATH is a tag file or a\n"
    "                        folder, meaning every *.tag directly in it\n"
    "  clear PATH...         empty every block of those tag files in their pages\n"
    "  undo PATH...          put back the blocks that the last update or clear of\n"
    "                        those tag files replaced, on every page still as that\n"
    "                        run left it; a page changed since is named and kept;\n"
    "                        with --check write nothing and list the pages\n"
    "Pages are named by their path from the current folder; a site command never\n"
    "opens the main window.\n"
    "\n"
    "Options:\n"
    "  --console         write notices to standard error instead of message boxes\n"
    "                    (the default without a display that answers)\n"
    "  --check           with an action: write nothing; list on standard\n"
    "                    output each file whose blocks would change\n"
    "  --diff            as --check, but print a unified diff of each such file\n"
    "                    (patch -p0 applies it)\n"
    "  --shared-end-tag  look for each end tag behind its own start tag, so that\n"
    "                    end tags shared by other kinds of block are passed over\n"
    "  --quiet           no account line at the end of a console run\n"
    "  --fit-links       fit the relative links of every block to each page's\n"
    "                    folder, as if every tag file asked for it\n"
    "  --no-wait         when another run holds the tag file, end at once (status 3)\n"
    "                    instead of waiting for it\n"
    "  -h, --help        show this text\n"
    "  --version         show the version\n"
    "Any other word outside the names that begins with a dash is refused.\n"
    "\n"
    "Relative names in a tag file are taken from its folder; a listed name that\n"
    "holds * or ? is a pattern (site/**/*.html takes every page below site/);\n"
    "[ ] and \\ are ordinary characters. A name beginning with ! leaves out the\n"
    "pages it names or matches from what the names above it brought in.\n"
    "\n"
    "Exit status: 0 all went well (for --check: every file up to date); 1 a\n"
    "failure was reported, nothing matched, or (--check) a file would change;\n"
    "2 a named file was not found, the main window could not open, or the\n"
    "options are wrong; 3 another run holds the tag file (--no-wait); 128+N the\n"
    "run was stopped by signal N; 141 (--check) the output was closed early.\n";

}  // namespace

// The same text that --help prints on standard output.
const char* UsageText() { return kUsage; }

// A returned status is the exit status for an answer already written to `out` or `err`; nullopt
// means nothing was answered and the request is left for the start-up to run.
std::optional<int> AnswerWithoutStarting(const Request& request, std::ostream& out,
                                         std::ostream& err) {
  // The ask is looked at before the refusal, so --help or --version is answered even beside
  // options that could not go together; ReadRequest also stops at the first help, version or bad
  // option, so the words after it are never read.
  switch (request.ask) {
    case Request::Ask::Help:
      out << kUsage;
      return kExitOk;
    case Request::Ask::Version:
      out << "Wexpan " << kVersion << '\n';
      return kExitOk;
    // The bad word is printed as it was typed, with its blanks and any kind of dash, so " —check"
    // shows its em dash; nothing runs, and the status is kExitNotFound.
    case Request::Ask::BadOption:
      err << "Wexpan: unknown option " << request.badOption
          << "; nothing was done. See wexpan --help.\n";
      return kExitNotFound;
    case Request::Ask::Start:
      break;
  }
  // Only a Start request reaches this point: for example --check with /tag/site.tag/tag/ but no
  // /update/ or /clear/ is refused here, its reason quoted after "Wexpan: ", with kExitNotFound.
  if (const std::optional<std::string> refusal = RequestRefusal(request)) {
    err << "Wexpan: " << *refusal << "; nothing was done. See wexpan --help.\n";
    return kExitNotFound;
  }
  // Nothing to answer: the start-up goes on with the request as it was read.
  return std::nullopt;
}

}  // namespace wexpan
