#include "startup/command_line.h"

#include <string_view>

#include "base/error.h"
#include "storage/file_io.h"
#include "text/text.h"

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

// The code point that begins `text` (UTF-8) and how many bytes it takes;
// a byte that begins no character stands for itself.
char32_t FirstCodePoint(std::string_view text, std::size_t& length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (length > text.size()) length = 1;
  if (length == 1) return lead;
  char32_t point = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) {
      length = 1;
      return lead;
    }
    point = (point << 6) | (byte(i) & 0x3F);
  }
  return point;
}

// Blanks typed or pasted before a word: spaces of every width.
bool IsBlank(char32_t c) {
  return c == ' ' || c == '\t' || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x202F ||
         c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Every dash, hyphen and minus sign: a word processor, a web page or a
// font's look-alikes put any of them where a hyphen-minus was typed, and
// a word pasted with one is still meant as an option.
bool IsDash(char32_t c) {
  static constexpr char32_t kDashes[] = {
      // Dash punctuation.
      0x002D, 0x058A, 0x05BE, 0x1400, 0x1806, 0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2015,
      0x2E17, 0x2E1A, 0x2E3A, 0x2E3B, 0x2E40, 0x2E5D, 0x301C, 0x3030, 0x30A0, 0xFE31, 0xFE32,
      0xFE58, 0xFE63, 0xFF0D, 0x10EAD,
      // Minus signs and hyphens of other classes.
      0x00AD, 0x02D7, 0x2043, 0x207B, 0x208B, 0x2212, 0x2796};
  for (const char32_t dash : kDashes) {
    if (c == dash) return true;
  }
  return false;
}

// `word` without the blanks before it and the spaces and tabs after it.
std::string_view WithoutBlanks(std::string_view word) {
  for (;;) {
    if (word.empty()) return word;
    std::size_t length = 0;
    if (!IsBlank(FirstCodePoint(word, length))) break;
    word.remove_prefix(length);
  }
  while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.remove_suffix(1);
  return word;
}

// True when the first character of `word` that is not a blank is a dash.
bool BeginsWithDash(std::string_view word) {
  word = WithoutBlanks(word);
  if (word.empty()) return false;
  std::size_t length = 0;
  return IsDash(FirstCodePoint(word, length));
}

std::string NameText(const std::string& original, const NameSpan& span) {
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

// Fills the names, the action and /working/ of `request` from the marker
// words in `text` (`lowered` is `text` lowered, `names` found in it). A
// pair of markers that overlap is the request's MarkerFault, and nothing
// after it is read: the tag name comes first, so its fault stops both.
void ReadMarkerWords(const std::string& text, const std::string& lowered, const NameSpans& names,
                     Request& request) {
  const ErrorRecord fault{Failure::InvalidArgument, "ReadRequest", {}};
  if (names.tag.overlapping) {
    request.markerFault = fault;
    return;
  }
  request.tagFile = NameText(text, names.tag);
  if (names.import.overlapping) {
    request.markerFault = fault;
    return;
  }
  request.importFile = NameText(text, names.import);
  if (!request.importFile.empty()) {
    request.action = Request::Action::Import;
  } else if (GivenOutsideNames(lowered, "/clear/", names)) {
    request.action = Request::Action::Clear;
  } else if (GivenOutsideNames(lowered, "/update/", names)) {
    request.action = Request::Action::Update;
  }
  request.showWorking = GivenOutsideNames(lowered, "/working/", names);
}

const char* Request::ActionWord() const {
  switch (action) {
    case Action::Import:
      return "import";
    case Action::Update:
      return "update";
    case Action::Clear:
      return "clear";
    case Action::Undo:
      return "undo";
    case Action::None:
      break;
  }
  return "";
}

Request ReadRequest(const std::vector<std::string>& words,
                    const std::function<bool(const std::string&)>& isFile) {
  // The names are found once, in all the words joined; a word that reaches
  // into a name belongs to it, options included. The words left out are
  // whole options, which hold no marker, so the names and the words outside
  // them are those of the words as typed. Lowering keeps every byte in
  // place, so a name found in the lowered text is taken from the original:
  // file names here are case-sensitive.
  std::string joined;
  std::vector<std::size_t> starts;
  for (const std::string& word : words) {
    if (!starts.empty()) joined += ' ';
    starts.push_back(joined.size());
    joined += word;
  }
  const std::string lowered = LowerAscii(joined);
  const NameSpans names = FindNames(lowered);

  Request request;
  std::vector<const std::string*> kept;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // Blanks quoted with an option (" --check") are not part of it.
    const std::string_view option = WithoutBlanks(word);
    if (names.Inside(starts[i], starts[i] + word.size())) {
      kept.push_back(&word);
    } else if (option == "--console") {
      request.console = true;
    } else if (option == "--check") {
      request.check = true;
    } else if (option == "--diff") {
      request.diff = true;
    } else if (option == "--quiet") {
      request.quiet = true;
    } else if (option == "--no-wait") {
      request.noWait = true;
    } else if (option == "--shared-end-tag") {
      request.sharedEndTag = true;
    } else if (option == "--fit-links") {
      request.fitLinks = true;
    } else if (option == "--into" && i + 1 < words.size()) {
      request.into = words[++i];
    } else if (option == "--help" || option == "-h") {
      request.ask = Request::Ask::Help;
      return request;
    } else if (option == "--version") {
      request.ask = Request::Ask::Version;
      return request;
    } else if (BeginsWithDash(word)) {
      request.ask = Request::Ask::BadOption;
      request.badOption = word;
      return request;
    } else {
      kept.push_back(&word);
    }
  }

  for (std::size_t i = 0; i < kept.size(); ++i) {
    // An empty word still takes its place: the text is shown as typed.
    if (i > 0) request.typed += ' ';
    request.typed += *kept[i];
  }
  if (kept.size() >= 2 && *kept[0] == "adopt") {
    request.adopt = true;
    for (std::size_t i = 1; i < kept.size(); ++i) request.paths.push_back(*kept[i]);
    return request;
  }
  // A site command: its first word says so, and what follows are paths.
  if (kept.size() >= 2 && (*kept[0] == "update" || *kept[0] == "clear" || *kept[0] == "undo")) {
    request.siteCommand = true;
    request.action = *kept[0] == "update"  ? Request::Action::Update
                     : *kept[0] == "clear" ? Request::Action::Clear
                                           : Request::Action::Undo;
    for (std::size_t i = 1; i < kept.size(); ++i) request.paths.push_back(*kept[i]);
    return request;
  }
  if (kept.size() == 1) {
    const std::string word = LowerAscii(*kept[0]);
    if (word.find(kTagMarker) == npos && word.find(kImportMarker) == npos &&
        (word.ends_with(".tag") || isFile(*kept[0]))) {
      request.tagFile = *kept[0];
      return request;
    }
  }
  ReadMarkerWords(joined, lowered, names, request);
  return request;
}

std::optional<std::string> RequestRefusal(const Request& request) {
  if (request.adopt) {
    if (request.paths.size() != 1) return "adopt takes one site folder";
    return std::nullopt;
  }
  if (!request.into.empty()) return "--into goes with adopt";
  if (request.siteCommand) {
    if (request.action == Request::Action::Undo && request.diff)
      return "--diff does not go with undo";
    return std::nullopt;
  }
  if ((request.check || request.diff) &&
      (request.tagFile.empty() ||
       (request.action != Request::Action::Update && request.action != Request::Action::Clear))) {
    return "--check and --diff need a tag file and /update/ or /clear/, and no import";
  }
  return std::nullopt;
}

Request ReadProgramArguments(FileSystem& fs, int argc, char** argv) {
  Request request =
      ReadRequest(std::vector<std::string>(argv + 1, argv + argc), [&fs](const std::string& name) {
        try {
          return FileExists(fs, name);
        } catch (const WexpanError&) {
          return false;
        }
      });
  FileFacts facts;
  if (request.ask == Request::Ask::Start && !request.siteCommand && !request.adopt &&
      request.tagFile.empty() && request.importFile.empty() &&
      request.action == Request::Action::None && !request.markerFault && !request.typed.empty() &&
      fs.FactsOfPath(request.typed, true, facts) == 0 && facts.kind == EntryKind::Folder) {
    request.siteFolder = request.typed;
  }
  return request;
}

}  // namespace wexpan
