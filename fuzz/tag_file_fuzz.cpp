// Any bytes read as a tag file or list file must not crash the reader, a
// failed read must leave the document as it was, a tag file that reads
// must be written back as a file that reads as the same document, and
// every document and list written must read back as it was, but for what
// the format cannot carry: a list of one empty name, texts in which the
// escape word appears, alone or formed by its last characters and an
// escaped quote, and the text between of a document with a master file,
// which the master holds instead.
#include <cstdlib>

#include "base/error.h"
#include "document/tag_formats.h"
#include "fuzz_input.h"
#include "text/text.h"

namespace {

bool Escapable(const std::string& text) {
  std::string escaped = text;
  wexpan::ReplaceAll(escaped, "\"", wexpan::kQuoteEscape);
  wexpan::ReplaceAll(escaped, wexpan::kQuoteEscape, "\"");
  return escaped == text;
}

bool EveryTextEscapable(const wexpan::TagDocument& doc) {
  for (const std::string& name : doc.files.names) {
    if (!Escapable(name)) return false;
  }
  return Escapable(doc.tagStart) && Escapable(doc.tagEnd) && Escapable(doc.betweenText) &&
         Escapable(doc.textFrom);
}

bool SameStored(const wexpan::TagDocument& a, const wexpan::TagDocument& b) {
  return a.tagStart == b.tagStart && a.tagEnd == b.tagEnd && a.betweenText == b.betweenText &&
         a.files.names == b.files.names && a.sharedEndTag == b.sharedEndTag &&
         a.fitLinks == b.fitLinks && a.textFrom == b.textFrom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  wexpan::TagDocument read;
  read.tagStart = "kept";
  read.files.names = {"kept.html"};
  read.sharedEndTag = true;
  read.textFrom = "kept.lbi";
  const wexpan::TagDocument before = read;
  bool parsed = false;
  try {
    wexpan::ParseTagFile(read, bytes);
    parsed = true;
  } catch (const wexpan::WexpanError&) {
    if (!SameStored(read, before)) std::abort();
  }
  if (parsed && EveryTextEscapable(read)) {
    // What the program writes of a file it read, it reads as the same
    // document, and writes again byte for byte.
    const std::string written = wexpan::FormatTagFile(read);
    wexpan::TagDocument again;
    wexpan::ParseTagFile(again, written);
    if (!SameStored(again, read) || wexpan::FormatTagFile(again) != written) std::abort();
  }
  wexpan::FileList list{{"kept.html"}};
  try {
    wexpan::ParseListFile(list, bytes);
  } catch (const wexpan::WexpanError&) {
    if (list.names.size() != 1 || list.names[0] != "kept.html") std::abort();
  }

  const auto parts = wexpan::fuzz::Split(data, size, 5);
  for (const auto& part : parts) {
    if (!Escapable(part)) return 0;
  }
  wexpan::TagDocument doc;
  doc.tagStart = parts[0];
  doc.tagEnd = parts[1];
  doc.betweenText = parts[2];
  wexpan::ParseFilenames(doc.files, parts[3]);
  doc.sharedEndTag = size % 2 == 1;
  doc.fitLinks = size % 3 == 1;
  doc.textFrom = parts[4];
  wexpan::TagDocument back;
  wexpan::ParseTagFile(back, wexpan::FormatTagFile(doc));
  const bool oneEmptyName = doc.files.Count() == 1 && doc.files.names[0].empty();
  const std::string& between = doc.textFrom.empty() ? doc.betweenText : std::string();
  if (back.tagStart != doc.tagStart || back.tagEnd != doc.tagEnd || back.betweenText != between ||
      back.sharedEndTag != doc.sharedEndTag || back.fitLinks != doc.fitLinks ||
      back.textFrom != doc.textFrom || (!oneEmptyName && back.files.names != doc.files.names)) {
    std::abort();
  }
  wexpan::FileList listBack;
  wexpan::ParseListFile(listBack, wexpan::FormatListFile(doc.files));
  if (!oneEmptyName && listBack.names != doc.files.names) std::abort();
  return 0;
}
