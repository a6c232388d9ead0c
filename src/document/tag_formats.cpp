#include "document/tag_formats.h"

#include <new>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "batch/reporter.h"
#include "storage/file_io.h"
#include "text/text.h"

namespace wexpan {

namespace {

void AppendField(std::string& out, std::string text) {
  ReplaceAll(text, "\"", kQuoteEscape);
  out += '"';
  out += text;
  out += "\"\r\n";
}

std::string Unescape(std::string text) {
  ReplaceAll(text, kQuoteEscape, "\"");
  return text;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

// Reads the fields of a file's text one at a time, each read starting where
// the last one stopped. Written files are read back exactly; for files
// written by hand, blanks and empty lines before a field are passed over, an
// unquoted field loses its trailing blanks, a double quote ends a quoted
// field only where blanks and then a comma, a line end or the end of the
// text follow it (so `"<a href="x">X</a>"` is one field), and a quoted field
// that is never closed runs to the end of the file.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  // True when only blanks and line ends are left.
  bool AtEnd() {
    SkipBlanksAndLines();
    return pos_ == text_.size();
  }

  // True when the next field begins with a double quote.
  bool NextIsQuoted() { return !AtEnd() && text_[pos_] == '"'; }

  // The next field's text. Throws InputPastEnd when no field is left.
  std::string Next() {
    if (AtEnd()) Raise(Failure::InputPastEnd, "Input");
    std::string field;
    if (text_[pos_] == '"') {
      const std::size_t close = ClosingQuote(pos_ + 1);
      field.assign(text_.substr(pos_ + 1, close - pos_ - 1));
      pos_ = close == text_.size() ? close : close + 1;
      while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    } else {
      std::size_t end = pos_;
      while (end < text_.size() && text_[end] != ',' && !IsLineEnd(text_[end])) ++end;
      std::size_t last = end;
      while (last > pos_ && IsBlank(text_[last - 1])) --last;
      field.assign(text_.substr(pos_, last - pos_));
      pos_ = end;
    }
    SkipSeparator();
    return field;
  }

 private:
  void SkipBlanksAndLines() {
    while (pos_ < text_.size() && (IsBlank(text_[pos_]) || IsLineEnd(text_[pos_]))) ++pos_;
  }

  // The double quote at or after `from` that closes a field, or the end of
  // the text when none does.
  std::size_t ClosingQuote(std::size_t from) const {
    for (std::size_t quote = text_.find('"', from); quote != std::string_view::npos;
         quote = text_.find('"', quote + 1)) {
      std::size_t after = quote + 1;
      while (after < text_.size() && IsBlank(text_[after])) ++after;
      if (after == text_.size() || text_[after] == ',' || IsLineEnd(text_[after])) return quote;
    }
    return text_.size();
  }

  void SkipSeparator() {
    if (pos_ == text_.size()) return;
    if (text_[pos_] == ',' || text_[pos_] == '\n') {
      ++pos_;
    } else if (text_[pos_] == '\r') {
      ++pos_;
      if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

// The text without a UTF-8 byte-order mark. Text saved with a UTF-16 or
// UTF-32 mark is refused: every other byte would be a NUL, and the tags
// would never be found in a page.
std::string_view WithoutByteOrderMark(std::string_view text) {
  using namespace std::string_view_literals;
  if (text.starts_with("\xEF\xBB\xBF"sv)) return text.substr(3);
  const char* wide = nullptr;
  if (text.starts_with("\xFF\xFE\0\0"sv) || text.starts_with("\0\0\xFE\xFF"sv)) {
    wide = "UTF-32";
  } else if (text.starts_with("\xFF\xFE"sv) || text.starts_with("\xFE\xFF"sv)) {
    wide = "UTF-16";
  }
  if (wide) {
    Raise(Failure::WideText, "Input",
          std::string("The file is saved as ") + wide +
              ", not as a tag file or list file: save it as UTF-8 and try again");
  }
  return text;
}

// The lines of an unquoted list file: one name each, split at CR LF or a
// lone LF. A line break at the very end closes the last line.
void ParseNameLines(FileList& list, std::string_view text) {
  std::vector<std::string> names;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string_view::npos) end = text.size();
    std::size_t last = end;
    if (last > from && end < text.size() && text[last - 1] == '\r') --last;
    names.emplace_back(text.substr(from, last - from));
    from = end + 1;
  }
  list.names = std::move(names);
}

std::string JoinedList(const FileList& list) {
  std::string joined;
  RevertFilenames(list, joined);
  return joined;
}

[[noreturn]] void RaiseSetting(const std::string& what, const std::string& field) {
  // A field may run over many lines: the message shows its start, on one line.
  constexpr std::size_t kShown = 80;
  std::string shown = ShownText(std::string_view(field).substr(0, kShown));
  if (field.size() > kShown) shown += "...";
  Raise(Failure::TagFileSetting, "Input", what + ": \"" + shown + "\"");
}

// The settings in the order they are written.
enum class Setting { SharedEndTag, FitLinks, TextFrom, Unknown };

Setting SettingOf(std::string_view field) {
  if (field == kSharedEndTagField) return Setting::SharedEndTag;
  if (field == kFitLinksField) return Setting::FitLinks;
  if (field.starts_with(kTextFromField)) return Setting::TextFrom;
  return Setting::Unknown;
}

// The settings fields that follow the fourth, already unescaped. Only the
// form this program writes is taken (the exact word, each at most once, in
// the written order), so that whatever is not understood stops the load
// rather than being dropped by the next Save.
void ParseSettings(TagDocument& doc, const std::vector<std::string>& fields) {
  int next = 0;  // the first setting that may still follow
  for (const std::string& field : fields) {
    const Setting setting = SettingOf(field);
    if (setting == Setting::Unknown) RaiseSetting("Unknown setting", field);
    if (static_cast<int>(setting) < next) {
      RaiseSetting(
          "Setting repeated or out of order (the order is shared-end-tag, fit-links, text-from:)",
          field);
    }
    next = static_cast<int>(setting) + 1;
    switch (setting) {
      case Setting::SharedEndTag:
        doc.sharedEndTag = true;
        break;
      case Setting::FitLinks:
        doc.fitLinks = true;
        break;
      case Setting::TextFrom:
        doc.textFrom = field.substr(std::string_view(kTextFromField).size());
        if (doc.textFrom.empty()) RaiseSetting("Setting without the name of a master file", field);
        break;
      case Setting::Unknown:
        break;
    }
  }
}

}  // namespace

std::string FormatTagFile(const TagDocument& doc) {
  std::string out;
  AppendField(out, doc.tagStart);
  AppendField(out, doc.tagEnd);
  // With a master the text lives there alone: two copies would drift apart.
  AppendField(out, doc.textFrom.empty() ? doc.betweenText : std::string());
  AppendField(out, JoinedList(doc.files));
  // Only those that are on, so that every other tag file stays as it always
  // was.
  if (doc.sharedEndTag) AppendField(out, kSharedEndTagField);
  if (doc.fitLinks) AppendField(out, kFitLinksField);
  if (!doc.textFrom.empty()) AppendField(out, kTextFromField + doc.textFrom);
  return out;
}

void ParseTagFile(TagDocument& doc, std::string_view text) {
  FieldReader reader(WithoutByteOrderMark(text));
  std::string start = reader.Next();
  std::string end = reader.Next();
  std::string between = reader.Next();
  std::string list = reader.Next();
  std::vector<std::string> settingFields;
  while (!reader.AtEnd()) settingFields.push_back(Unescape(reader.Next()));
  TagDocument read;
  ParseSettings(read, settingFields);
  if (!read.textFrom.empty() && !between.empty()) {
    // Which of the two texts the user meant cannot be told.
    RaiseSetting("Text between given along with a master file", kTextFromField + read.textFrom);
  }
  ParseFilenames(read.files, Unescape(std::move(list)));
  read.tagStart = Unescape(std::move(start));
  read.tagEnd = Unescape(std::move(end));
  read.betweenText = Unescape(std::move(between));
  doc = std::move(read);
}

std::string FormatListFile(const FileList& list) {
  std::string out;
  AppendField(out, JoinedList(list));
  return out;
}

void ParseListFile(FileList& list, std::string_view text) {
  const std::string_view content = WithoutByteOrderMark(text);
  FieldReader reader(content);
  if (reader.NextIsQuoted()) {
    ParseFilenames(list, Unescape(reader.Next()));
  } else if (reader.AtEnd()) {
    Raise(Failure::InputPastEnd, "Input");
  } else {
    // Written by hand or by a tool that lists files: one name per line,
    // commas and all, kept as read.
    ParseNameLines(list, content);
  }
}

void SaveTagFile(FileSystem& fs, const TagDocument& doc, const std::string& filename) {
  WriteTextFile(fs, filename, FormatTagFile(doc));
}

void LoadTagFile(FileSystem& fs, TagDocument& doc, const std::string& filename) {
  std::string text;
  ReadTextFile(fs, filename, text);
  ParseTagFile(doc, text);
}

void TagExport(FileSystem& fs, const TagDocument& doc, const std::string& filename) {
  WriteTextFile(fs, filename, FormatListFile(doc.files));
}

bool TagImport(FileSystem& fs, TagDocument& doc, const std::string& filename, Reporter& notices,
               const std::function<void()>& showDocument) {
  try {
    std::string text;
    ReadTextFile(fs, filename, text);
    ParseListFile(doc.files, text);
    if (showDocument) showDocument();
    return true;
  } catch (const WexpanError& e) {
    // A wide file is the one failure the user can mend without a clue.
    notices.ShowError(e.kind() == Failure::WideText
                          ? "Import failed." + std::string(kNewLine) + Description(e.record())
                          : "Import failed.");
  } catch (const std::bad_alloc&) {
    notices.ShowError("Import failed.");
  }
  return false;
}

}  // namespace wexpan
