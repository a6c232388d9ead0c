// Any bytes read as a tag file or list file must not crash the reader, a
// failed read must leave the document as it was, and every document and
// list written must read back as it was, but for what the format cannot
// carry: a list of one empty name, and texts in which the escape word
// appears, alone or formed by its last characters and an escaped quote.
#include <cstdlib>

#include "document/tag_formats.h"
#include "engine/error.h"
#include "engine/text.h"
#include "fuzz_input.h"

namespace {

bool Escapable(const std::string& text) {
  std::string escaped = text;
  wexpan::ReplaceAll(escaped, "\"", wexpan::kQuoteEscape);
  wexpan::ReplaceAll(escaped, wexpan::kQuoteEscape, "\"");
  return escaped == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  wexpan::TagDocument read;
  read.TagStart = "kept";
  read.Files.Names = {"kept.html"};
  read.SharedEndTag = true;
  try {
    wexpan::ParseTagFile(read, bytes);
  } catch (const wexpan::WexpanError&) {
    if (read.TagStart != "kept" || read.Files.Names.size() != 1 || !read.SharedEndTag) {
      std::abort();
    }
  }
  wexpan::FileList list{{"kept.html"}};
  try {
    wexpan::ParseListFile(list, bytes);
  } catch (const wexpan::WexpanError&) {
    if (list.Names.size() != 1 || list.Names[0] != "kept.html") std::abort();
  }

  const auto parts = wexpan::fuzz::Split(data, size, 4);
  for (const auto& part : parts) {
    if (!Escapable(part)) return 0;
  }
  wexpan::TagDocument doc;
  doc.TagStart = parts[0];
  doc.TagEnd = parts[1];
  doc.BetweenText = parts[2];
  wexpan::ParseFilenames(doc.Files, parts[3]);
  doc.SharedEndTag = size % 2 == 1;
  wexpan::TagDocument back;
  wexpan::ParseTagFile(back, wexpan::FormatTagFile(doc));
  const bool oneEmptyName = doc.Files.Count() == 1 && doc.Files.Names[0].empty();
  if (back.TagStart != doc.TagStart || back.TagEnd != doc.TagEnd ||
      back.BetweenText != doc.BetweenText || back.SharedEndTag != doc.SharedEndTag ||
      (!oneEmptyName && back.Files.Names != doc.Files.Names)) {
    std::abort();
  }
  wexpan::FileList listBack;
  wexpan::ParseListFile(listBack, wexpan::FormatListFile(doc.Files));
  if (!oneEmptyName && listBack.Names != doc.Files.Names) std::abort();
  return 0;
}
