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
  for (const std::string& name : doc.Files.Names) {
    if (!Escapable(name)) return false;
  }
  return Escapable(doc.TagStart) && Escapable(doc.TagEnd) && Escapable(doc.BetweenText) &&
         Escapable(doc.TextFrom);
}

bool SameStored(const wexpan::TagDocument& a, const wexpan::TagDocument& b) {
  return a.TagStart == b.TagStart && a.TagEnd == b.TagEnd && a.BetweenText == b.BetweenText &&
         a.Files.Names == b.Files.Names && a.SharedEndTag == b.SharedEndTag &&
         a.FitLinks == b.FitLinks && a.TextFrom == b.TextFrom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  wexpan::TagDocument read;
  read.TagStart = "kept";
  read.Files.Names = {"kept.html"};
  read.SharedEndTag = true;
  read.TextFrom = "kept.lbi";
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
    if (list.Names.size() != 1 || list.Names[0] != "kept.html") std::abort();
  }

  const auto parts = wexpan::fuzz::Split(data, size, 5);
  for (const auto& part : parts) {
    if (!Escapable(part)) return 0;
  }
  wexpan::TagDocument doc;
  doc.TagStart = parts[0];
  doc.TagEnd = parts[1];
  doc.BetweenText = parts[2];
  wexpan::ParseFilenames(doc.Files, parts[3]);
  doc.SharedEndTag = size % 2 == 1;
  doc.FitLinks = size % 3 == 1;
  doc.TextFrom = parts[4];
  wexpan::TagDocument back;
  wexpan::ParseTagFile(back, wexpan::FormatTagFile(doc));
  const bool oneEmptyName = doc.Files.Count() == 1 && doc.Files.Names[0].empty();
  const std::string& between = doc.TextFrom.empty() ? doc.BetweenText : std::string();
  if (back.TagStart != doc.TagStart || back.TagEnd != doc.TagEnd || back.BetweenText != between ||
      back.SharedEndTag != doc.SharedEndTag || back.FitLinks != doc.FitLinks ||
      back.TextFrom != doc.TextFrom || (!oneEmptyName && back.Files.Names != doc.Files.Names)) {
    std::abort();
  }
  wexpan::FileList listBack;
  wexpan::ParseListFile(listBack, wexpan::FormatListFile(doc.Files));
  if (!oneEmptyName && listBack.Names != doc.Files.Names) std::abort();
  return 0;
}
