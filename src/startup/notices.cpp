/*
 * Turns text into the forms a notice shows: a message box's title chosen by its kind, a message
 * whose CR LF pairs become single newlines, and a file name with each backslash and control byte
 * written as an escape. A run's report is shown line by line through the notices, each with its
 * own kind, and the summary comes last as an info notice.
 */
#include "startup/notices.h"

#include "startup/run_report.h"

namespace wexpan {

const char* BoxTitle(BoxKind kind) { return kind == BoxKind::Error ? "Wexpan error" : "Wexpan"; }

// Only a CR directly followed by LF is dropped, so "a\r\nb" becomes "a\nb", while a lone CR stays
// in place.
std::string BoxLines(const std::string& text) {
  // One pass: of "\r\r\n" only the last two make a break; the first CR stays.
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  return lines;
}

std::string ShownName(std::string_view name) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(name.size());
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        shown += "\\\\";
        continue;
      case '\0':
        shown += "\\0";
        continue;
      case '\a':
        shown += "\\a";
        continue;
      case '\b':
        shown += "\\b";
        continue;
      case '\t':
        shown += "\\t";
        continue;
      case '\n':
        shown += "\\n";
        continue;
      case '\v':
        shown += "\\v";
        continue;
      case '\f':
        shown += "\\f";
        continue;
      case '\r':
        shown += "\\r";
        continue;
      default:
        break;
    }
    // Bytes 0x80 and above pass unchanged, so the bytes of a UTF-8 name are kept as they are;
    // control bytes without a letter escape become two lowercase hex digits, so byte 0x01 gives
    // "\x01".
    if (u < 0x20 || u == 0x7f) {
      shown += "\\x";
      shown += kHex[u >> 4];
      shown += kHex[u & 15];
    } else {
      shown += c;
    }
  }
  return shown;
}

void Notices::ShowRunReport(const RunSummary& summary, const std::vector<ReportLine>& lines) {
  for (const ReportLine& line : lines) ShowMessage(line.Kind, line.Text);
  ShowInfo(SummaryText(summary));
}

}  // namespace wexpan
