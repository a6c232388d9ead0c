/*
 * Turns the program's file dialog requests into a configured QFileDialog. QtPatterns maps each
 * filter's patterns to Qt's form. NameFilters builds the "label (patterns)" strings from them.
 * ConfigureFileDialog sets those strings on the dialog, together with the title, mode and options
 * of a folder, save or open request.
 */
#include "dialogs/file_dialogs.h"

#include <QDir>
#include <QFileDialog>

#include "qt_base/text_codec.h"

namespace wexpan {

namespace {

QStringList QtPatterns(const std::vector<std::string>& patterns) {
  QStringList qt;
  for (const std::string& pattern : patterns) {
    // "*.*" becomes "*" so that names without a dot match too; duplicates, including "*.*" beside
    // "*", are kept once.
    const QString one = pattern == "*.*" ? QStringLiteral("*") : ToQString(pattern);
    if (!qt.contains(one)) qt.append(one);
  }
  // For example, {"*.*", "*"} gives {"*"}, and an empty list also gives {"*"}.
  if (qt.isEmpty()) qt.append(QStringLiteral("*"));
  return qt;
}

}  // namespace

QStringList NameFilters(const std::vector<FileFilter>& filters) {
  QStringList qt;
  for (const FileFilter& filter : filters) {
    const QString patterns = QtPatterns(filter.patterns).join(u' ');
    const QString label = filter.label.empty() ? patterns : ToQString(filter.label);
    qt.append(label + QStringLiteral(" (") + patterns + u')');
  }
  return qt;
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
  // Qt's own dialog on every desktop: a desktop's native dialog would match
  // the patterns in its own way, some only in the letter case given.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(ToQString(request.title));
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);

  const QStringList filters = NameFilters(request.filters);
  dialog.setNameFilters(filters);
  // An index past the end of the list leaves the dialog's own choice of filter.
  if (request.selectedFilter < static_cast<std::size_t>(filters.size())) {
    dialog.selectNameFilter(filters[static_cast<qsizetype>(request.selectedFilter)]);
  }

  if (request.kind == DialogKind::Folder) {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
  } else if (request.kind == DialogKind::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (!request.defaultSuffix.empty()) {
      // substr(1) drops the leading dot, so ".htm" becomes "htm"; the empty test also keeps
      // substr(1) from throwing on an empty suffix.
      dialog.setDefaultSuffix(ToQString(request.defaultSuffix.substr(1)));
    }
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A multiple selection wins over mustExist, since ExistingFiles only accepts files that exist.
    if (request.multiSelect) {
      dialog.setFileMode(QFileDialog::ExistingFiles);
    } else if (request.mustExist) {
      dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
      dialog.setFileMode(QFileDialog::AnyFile);
    }
  }
}

}  // namespace wexpan
