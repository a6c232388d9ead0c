#include "ui/file_dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>

#include "ui/text_codec.h"

namespace wexpan {

namespace {

QStringList Patterns(const QString& field) {
  QStringList patterns;
  const auto add = [&patterns](const QString& pattern) {
    if (!patterns.contains(pattern)) patterns.append(pattern);
  };
  for (const QString& part : field.split(u';', Qt::SkipEmptyParts)) {
    const QString pattern = part.trimmed().toLower();
    if (pattern.isEmpty()) continue;
    if (pattern == u"*.*" || pattern == u"*") {
      add(QStringLiteral("*"));
    } else if (pattern == u"*.htm" || pattern == u"*.html") {
      // Pages are saved under either ending; showing one kind alone would
      // hide half of a site.
      add(QStringLiteral("*.htm"));
      add(QStringLiteral("*.html"));
    } else {
      add(pattern);
    }
  }
  if (patterns.isEmpty()) patterns.append(QStringLiteral("*"));
  return patterns;
}

// The label without the patterns it names in parentheses at its end: they
// are replaced by the patterns the dialog really uses.
QString BareLabel(const QString& label) {
  static const QRegularExpression kTrailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  QString bare = label;
  bare.remove(kTrailingPatterns);
  return bare.trimmed();
}

}  // namespace

QStringList NameFilters(const std::string& filter) {
  const QStringList fields = ToQString(filter).split(u'|');
  QStringList filters;
  for (qsizetype i = 0; i + 1 < fields.size(); i += 2) {
    const QStringList patterns = Patterns(fields[i + 1]);
    QString label = BareLabel(fields[i]);
    if (label.isEmpty()) label = patterns.join(u' ');
    filters.append(label + QStringLiteral(" (") + patterns.join(u' ') + u')');
  }
  return filters;
}

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request, DialogKind kind) {
  // Qt's own dialog on every desktop: a desktop's native dialog would match
  // the patterns in its own way, some only in the letter case given.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(ToQString(request.Title));
  dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);

  const QStringList filters = NameFilters(request.Filter);
  dialog.setNameFilters(filters);
  if (request.FilterIndex >= 1 && request.FilterIndex <= filters.size()) {
    dialog.selectNameFilter(filters[request.FilterIndex - 1]);
  }

  if (kind == DialogKind::Save) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite,
                     (request.Flags & kFlagOverwritePrompt) == 0);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (request.Flags & kFlagAllowMultiSelect) {
      dialog.setFileMode(QFileDialog::ExistingFiles);
    } else if (request.Flags & kFlagFileMustExist) {
      dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
      dialog.setFileMode(QFileDialog::AnyFile);
    }
  }
}

}  // namespace wexpan
