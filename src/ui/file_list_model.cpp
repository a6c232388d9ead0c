#include "ui/file_list_model.h"

#include <QApplication>
#include <QColor>
#include <QStyle>

#include "document/listed_names.h"
#include "document/name_patterns.h"
#include "qt_base/text_codec.h"
#include "ui/file_list_commands.h"

namespace wexpan {

FileListModel::FileListModel(FileSystem& fs, FileList& files, QObject* parent)
    : QAbstractListModel(parent), fs_(fs), files_(files) {}

int FileListModel::rowCount(const QModelIndex& parent) const {
  // A list has no children; only the root has rows.
  return parent.isValid() ? 0 : static_cast<int>(files_.names.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const std::size_t row = static_cast<std::size_t>(index.row());
  const ListRowMark* mark = row < marks_.size() ? &marks_[row] : nullptr;
  const std::string& name = files_.names[row];
  const bool notFound = notFound_.count(name) > 0;
  switch (role) {
    case kMarkRole:
      return mark ? ToQString(mark->text) : QString();
    case Qt::ForegroundRole:
      return mark && mark->problem ? QVariant(QColor(0xcf, 0x22, 0x2e)) : QVariant();
    case Qt::DisplayRole:
    case Qt::EditRole:
      return ToQString(name);
    case Qt::DecorationRole:
      if (notFound) return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
      return {};
    case Qt::ToolTipRole: {
      // A long name is elided in the list: the tooltip shows it whole.
      QString tip = ToQString(name);
      if (notFound) {
        tip += QStringLiteral(" (no such file)");
      } else if (const auto count = MatchCount(name)) {
        tip += QStringLiteral(" (") + ToQString(*count) + QLatin1Char(')');
      }
      if (mark && !mark->text.empty()) tip += QStringLiteral("\n") + ToQString(mark->text);
      return tip;
    }
    default:
      return {};
  }
}

void FileListModel::SetMarks(std::vector<ListRowMark> marks) {
  marks_ = std::move(marks);
  if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
}

void FileListModel::Changed() {
  if (!marks_.empty()) {
    marks_.clear();
    if (rowCount() > 0) emit dataChanged(index(0), index(rowCount() - 1));
  }
  emit listChanged();
}

std::optional<std::string> FileListModel::MatchCount(const std::string& name) const {
  const auto known = matchCounts_.find(name);
  if (known != matchCounts_.end()) return known->second;
  // Whether a name is a pattern depends on the disk too: a name that holds
  // "*" and exists is a file. A "!" line is counted as the Add Pattern box
  // counts it, by what it leaves out.
  const std::string counted = IsLeaveOutLine(name) ? name.substr(1) : name;
  std::optional<std::string> text;
  if (const auto count = PatternMatchCount(fs_, counted, tagFile_, CurrentFolder(fs_))) {
    text = IsLeaveOutLine(name) ? MatchCountText(*count, true)
                                : "a pattern: " + std::to_string(*count) + " files match it now";
  }
  matchCounts_.emplace(name, text);
  return text;
}

void FileListModel::MarkNotFound(const std::string& name, bool notFound) {
  if (notFound ? !notFound_.insert(name).second : notFound_.erase(name) == 0) return;
  for (int row = 0; row < rowCount(); ++row) {
    if (files_.names[static_cast<std::size_t>(row)] == name)
      emit dataChanged(index(row), index(row));
  }
}

// An edit of the list is the user at work: what the disk holds may have
// changed since the counts were taken, and counting again is cheap next to
// typing.
void FileListModel::Append(const std::string& name) {
  const int row = rowCount();
  beginInsertRows(QModelIndex(), row, row);
  files_.names.push_back(name);
  endInsertRows();
  ForgetMatchCounts();
  Changed();
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
  return QAbstractListModel::flags(index) |
         (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

bool FileListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (role != Qt::EditRole || !index.isValid() || index.row() >= rowCount()) return false;
  emit rowEdited(index.row(), ToBytes(value.toString()));
  return true;
}

void FileListModel::SetName(int row, const std::string& name) {
  if (row < 0 || row >= rowCount()) return;
  files_.names[static_cast<std::size_t>(row)] = name;
  emit dataChanged(index(row), index(row));
  ForgetMatchCounts();
  Changed();
}

void FileListModel::Remove(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows(QModelIndex(), row, row);
  files_.names.erase(files_.names.begin() + row);
  endRemoveRows();
  ForgetMatchCounts();
  Changed();
}

void FileListModel::Replace(FileList list) {
  beginResetModel();
  files_ = std::move(list);
  notFound_.clear();
  endResetModel();
  ForgetMatchCounts();
  Changed();
}

void FileListModel::SetTagFile(const std::string& tagFile) {
  // Relative patterns start from the tag file's folder.
  if (tagFile != tagFile_) ForgetMatchCounts();
  tagFile_ = tagFile;
}

}  // namespace wexpan
