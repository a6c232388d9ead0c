#include "startup/command_line.h"

#include <string_view>

#include "engine/error.h"
#include "engine/text.h"

namespace wexpan {

namespace {

constexpr std::size_t npos = std::string::npos;
constexpr std::string_view kTagMarker = "/tag/";
constexpr std::string_view kImportMarker = "/import/";

// Where one name stands: the characters [from, to) of the command line.
struct NameSpan {
  bool found = false;
  bool overlapping = false;  // its second marker begins inside the first
  std::size_t from = 0;
  std::size_t to = 0;
};

struct NameSpans {
  NameSpan tag;
  NameSpan import;

  bool Inside(std::size_t from, std::size_t to) const {
    for (const NameSpan* span : {&tag, &import}) {
      if (span->found && from < span->to && to > span->from) return true;
    }
    return false;
  }
};

// The two names of a lowered command line, read from the left: the paired
// marker found first opens its name, and the search for the other marker
// goes on behind that name, so a path that happens to hold "/import/" or
// "/tag/" stays one name.
NameSpans FindNames(std::string_view lowered) {
  NameSpans names;
  bool tagWanted = true;
  bool importWanted = true;
  std::size_t from = 0;
  while (tagWanted || importWanted) {
    const std::size_t tag = tagWanted ? lowered.find(kTagMarker, from) : npos;
    const std::size_t import = importWanted ? lowered.find(kImportMarker, from) : npos;
    if (tag == npos && import == npos) break;
    const bool isTag = tag < import;
    const std::string_view marker = isTag ? kTagMarker : kImportMarker;
    const std::size_t first = isTag ? tag : import;
    NameSpan& span = isTag ? names.tag : names.import;
    (isTag ? tagWanted : importWanted) = false;
    // Searched from one character on, so that "/tag/tag/" shows as two
    // markers sharing a character.
    const std::size_t second = lowered.find(marker, first + 1);
    if (second == npos) continue;
    if (second < first + marker.size()) {
      span.overlapping = true;
      continue;
    }
    span.found = true;
    span.from = first + marker.size();
    span.to = second;
    from = second + marker.size();
  }
  return names;
}

// A hyphen-minus, or one of the dashes that a word processor or a web page
// puts in its place (U+2010 to U+2015, U+2212, in UTF-8): a word pasted
// with one is still meant as an option.
bool BeginsWithDash(std::string_view word) {
  if (word.starts_with('-')) return true;
  if (word.size() < 3) return false;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(word[i]); };
  if (byte(0) != 0xE2) return false;
  return (byte(1) == 0x80 && byte(2) >= 0x90 && byte(2) <= 0x95) ||
         (byte(1) == 0x88 && byte(2) == 0x92);
}

std::string NameText(const std::string& original, const NameSpan& span) {
  if (span.overlapping) {
    Raise(ErrInvalidArgument, "LoadArgs", "Invalid procedure call or argument");
  }
  if (!span.found) return {};
  return std::string(TrimSpaces(std::string_view(original).substr(span.from, span.to - span.from)));
}

bool GivenOutsideNames(std::string_view lowered, std::string_view word, const NameSpans& names) {
  for (std::size_t at = lowered.find(word); at != npos; at = lowered.find(word, at + 1)) {
    if (!names.Inside(at, at + word.size())) return true;
  }
  return false;
}

}  // namespace

void LoadArgs(const std::string& text, CommandLine& args) {
  args.TagFilename.clear();
  args.ImportFilename.clear();
  args.TagState.clear();
  // Lowering keeps every byte in place, so a name found in the lowered text
  // is taken from the original: file names here are case-sensitive.
  const std::string lowered = LowerAscii(text);
  const NameSpans names = FindNames(lowered);
  args.TagFilename = NameText(text, names.tag);
  args.ImportFilename = NameText(text, names.import);
  if (GivenOutsideNames(lowered, "/update/", names)) args.TagState = "update";
  if (GivenOutsideNames(lowered, "/clear/", names)) args.TagState = "clear";
  args.ShowWorking = GivenOutsideNames(lowered, "/working/", names);
}

void LoadWholeTagFile(const std::string& text, CommandLine& args) {
  args.TagFilename = text;
  args.ImportFilename.clear();
  args.TagState.clear();
  args.ShowWorking = false;
}

const char* Request::ActionWord() const {
  switch (action) {
    case Action::Import:
      return "import";
    case Action::Update:
      return "update";
    case Action::Clear:
      return "clear";
    case Action::None:
      break;
  }
  return "";
}

Request ReadRequest(const std::vector<std::string>& words,
                    const std::function<bool(const std::string&)>& isFile) {
  // The names are found in all the words joined, as LoadArgs will join
  // them; a word that reaches into a name belongs to it, options included.
  std::string joined;
  std::vector<std::size_t> starts;
  for (const std::string& word : words) {
    if (!starts.empty()) joined += ' ';
    starts.push_back(joined.size());
    joined += word;
  }
  const NameSpans names = FindNames(LowerAscii(joined));

  Request request;
  std::vector<const std::string*> kept;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (names.Inside(starts[i], starts[i] + word.size())) {
      kept.push_back(&word);
    } else if (word == "--console") {
      request.Console = true;
    } else if (word == "--check") {
      request.Check = true;
    } else if (word == "--diff") {
      request.Diff = true;
    } else if (word == "--quiet") {
      request.Quiet = true;
    } else if (word == "--no-wait") {
      request.NoWait = true;
    } else if (word == "--shared-end-tag") {
      request.SharedEndTag = true;
    } else if (word == "--fit-links") {
      request.FitLinks = true;
    } else if (word == "--help" || word == "-h") {
      request.ask = Request::Ask::Help;
      return request;
    } else if (word == "--version") {
      request.ask = Request::Ask::Version;
      return request;
    } else if (BeginsWithDash(word)) {
      request.ask = Request::Ask::BadOption;
      request.BadOption = word;
      return request;
    } else {
      kept.push_back(&word);
    }
  }

  for (std::size_t i = 0; i < kept.size(); ++i) {
    // An empty word still takes its place: the text is shown as typed.
    if (i > 0) request.Typed += ' ';
    request.Typed += *kept[i];
  }
  // A site command: its first word says so, and what follows are paths.
  if (kept.size() >= 2 && (*kept[0] == "update" || *kept[0] == "clear")) {
    request.SiteCommand = true;
    request.action = *kept[0] == "update" ? Request::Action::Update : Request::Action::Clear;
    for (std::size_t i = 1; i < kept.size(); ++i) request.Paths.push_back(*kept[i]);
    return request;
  }
  bool wholeTagFile = false;
  if (kept.size() == 1) {
    const std::string lowered = LowerAscii(*kept[0]);
    wholeTagFile = lowered.find(kTagMarker) == npos && lowered.find(kImportMarker) == npos &&
                   (lowered.ends_with(".tag") || isFile(*kept[0]));
  }
  CommandLine args;
  if (wholeTagFile) {
    LoadWholeTagFile(request.Typed, args);
  } else {
    try {
      LoadArgs(request.Typed, args);
    } catch (const WexpanError& e) {
      request.MarkerFault = e.record();
    }
  }
  request.TagFile = std::move(args.TagFilename);
  request.ImportFile = std::move(args.ImportFilename);
  request.ShowWorking = args.ShowWorking;
  if (!request.ImportFile.empty()) {
    request.action = Request::Action::Import;
  } else if (args.TagState == "clear") {
    request.action = Request::Action::Clear;
  } else if (args.TagState == "update") {
    request.action = Request::Action::Update;
  }
  return request;
}

std::optional<std::string> RequestRefusal(const Request& request) {
  if (request.SiteCommand) return std::nullopt;
  if ((request.Check || request.Diff) &&
      (request.TagFile.empty() ||
       (request.action != Request::Action::Update && request.action != Request::Action::Clear))) {
    return "--check and --diff need a tag file and /update/ or /clear/, and no import";
  }
  return std::nullopt;
}

}  // namespace wexpan
