#include "document/tag_formats.h"

#include <new>
#include <string_view>

#include "engine/error.h"
#include "engine/file_io.h"
#include "engine/reporter.h"
#include "engine/text.h"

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
// unquoted field loses its trailing blanks, and a quoted field that is never
// closed runs to the end of the file.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : text_(text) {}

  // The next field's text. Throws error 62 when no field is left.
  std::string Next() {
    while (pos_ < text_.size() && (IsBlank(text_[pos_]) || IsLineEnd(text_[pos_]))) ++pos_;
    if (pos_ == text_.size()) {
      Raise(ErrInputPastEnd, "Input", "Input past end of file");
    }
    std::string field;
    if (text_[pos_] == '"') {
      const std::size_t close = text_.find('"', pos_ + 1);
      const std::size_t end = close == std::string_view::npos ? text_.size() : close;
      field.assign(text_.substr(pos_ + 1, end - pos_ - 1));
      pos_ = end == text_.size() ? end : end + 1;
      // Whatever stands between the closing quote and the comma or line
      // end is not part of any field.
      while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineEnd(text_[pos_])) ++pos_;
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

std::string JoinedList(const FileList& list) {
  std::string joined;
  RevertFilenames(list, joined);
  return joined;
}

}  // namespace

std::string FormatTagFile(const TagDocument& doc) {
  std::string out;
  AppendField(out, doc.TagStart);
  AppendField(out, doc.TagEnd);
  AppendField(out, doc.BetweenText);
  AppendField(out, JoinedList(doc.Files));
  return out;
}

void ParseTagFile(TagDocument& doc, std::string_view text) {
  FieldReader reader(text);
  doc.TagStart = reader.Next();
  doc.TagEnd = reader.Next();
  doc.BetweenText = reader.Next();
  std::string list = reader.Next();
  doc.TagStart = Unescape(std::move(doc.TagStart));
  doc.TagEnd = Unescape(std::move(doc.TagEnd));
  doc.BetweenText = Unescape(std::move(doc.BetweenText));
  ParseFilenames(doc.Files, Unescape(std::move(list)));
}

std::string FormatListFile(const FileList& list) {
  std::string out;
  AppendField(out, JoinedList(list));
  return out;
}

void ParseListFile(FileList& list, std::string_view text) {
  ParseFilenames(list, Unescape(FieldReader(text).Next()));
}

void SaveTagFile(const TagDocument& doc, const std::string& filename) {
  WriteTextFile(filename, FormatTagFile(doc));
}

void LoadTagFile(TagDocument& doc, const std::string& filename) {
  std::string text;
  ReadTextFile(filename, text);
  ParseTagFile(doc, text);
}

void TagExport(const TagDocument& doc, const std::string& filename) {
  WriteTextFile(filename, FormatListFile(doc.Files));
}

bool TagImport(TagDocument& doc, const std::string& filename, Reporter& notices,
               const std::function<void()>& showDocument) {
  try {
    std::string text;
    ReadTextFile(filename, text);
    ParseListFile(doc.Files, text);
    if (showDocument) showDocument();
    return true;
  } catch (const WexpanError&) {
    notices.ShowError("Import failed.");
  } catch (const std::bad_alloc&) {
    notices.ShowError("Import failed.");
  }
  return false;
}

}  // namespace wexpan
