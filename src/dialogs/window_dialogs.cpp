/*
 * Builds the usual file dialog request and reads its answer. TypedRequest sets the type list and
 * the rules for each kind, WithDefaultSuffix adds the extension a save dialog asks for, and
 * FirstChoice takes one path from the answer.
 */
#include "dialogs/window_dialogs.h"

namespace wexpan {

FileDialogRequest TypedRequest(DialogKind kind, std::string title, FileFilter files) {
  FileDialogRequest request;
  request.kind = kind;
  request.title = std::move(title);
  request.filters = {{"All Files", {"*.*"}}, std::move(files)};
  // Index 1 is `files`, since "All Files" is at 0.
  request.selectedFilter = 1;
  request.mustExist = kind == DialogKind::Open;
  request.confirmOverwrite = kind == DialogKind::Save;
  // A name typed without an extension would be hidden by the filter of the
  // next Open: it gets the filter's own.
  const std::vector<std::string>& patterns = request.filters[1].patterns;
  // Only a first pattern that starts with "*." gives a suffix: "*.tag" gives ".tag", and "index.*"
  // gives none.
  if (kind == DialogKind::Save && !patterns.empty() && patterns[0].rfind("*.", 0) == 0) {
    request.defaultSuffix = patterns[0].substr(1);
  }
  return request;
}

std::string WithDefaultSuffix(const std::string& path, const std::string& suffix) {
  const std::size_t slash = path.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = path.rfind('.');
  // The dot must come after the last name's first character. In "/w.d/.site" the dot sits at
  // `start`, so the suffix is added; an empty suffix returns the path unchanged.
  if (suffix.empty() || (dot != std::string::npos && dot > start)) return path;
  return path + suffix;
}

std::optional<std::string> FirstChoice(const DialogChoice& choice) {
  if (!choice || choice->empty()) return std::nullopt;
  return choice->front();
}

}  // namespace wexpan
