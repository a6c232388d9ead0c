/*
 * Holds what every presenter shares: box titles, CR LF folding, shown names, the lock-failure
 * words, and a run report for presenters that do not gather.
 */
#include "site/notices.h"

#include <cstring>

#include "site/run_report.h"
#include "text/text.h"

namespace wexpan {

const char* BoxTitle(BoxKind kind) { return kind == BoxKind::Error ? "Wexpan error" : "Wexpan"; }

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

std::string ShownName(std::string_view name) { return ShownText(name); }

std::string LockFailureText(const std::string& tagFile, int err) {
  return "Couldn't lock " + ShownName(tagFile) + " against other runs: " + std::strerror(err) +
         "; nothing was done.";
}

void Notices::ShowRunReport(const RunSummary& summary, const std::vector<ReportLine>& lines) {
  // Each line becomes its own box in order, and the summary follows as one Info box.
  for (const ReportLine& line : lines) ShowMessage(line.kind, line.text);
  ShowInfo(SummaryText(summary));
}

}  // namespace wexpan
