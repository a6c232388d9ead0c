#include "ui/file_list_model.h"

#include "document/listed_names.h"
#include "document/name_patterns.h"
#include "ui/text_codec.h"

namespace wexpan {

FileListModel::FileListModel(FileList& files, QObject* parent)
    : QAbstractListModel(parent), files_(files) {}

int FileListModel::rowCount(const QModelIndex& parent) const {
  // A list has no children; only the root has rows.
  return parent.isValid() ? 0 : static_cast<int>(files_.Names.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
  // A long name is elided in the list: the tooltip shows it whole.
  if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid() ||
      index.row() >= rowCount()) {
    return {};
  }
  const std::string& name = files_.Names[static_cast<std::size_t>(index.row())];
  if (role == Qt::ToolTipRole) {
    if (const auto count = PatternMatchCount(name, tagFile_, CurrentFolder())) {
      return ToQString(name) + QStringLiteral(" (a pattern: %1 files match it now)").arg(*count);
    }
  }
  return ToQString(name);
}

void FileListModel::Append(const std::string& name) {
  const int row = rowCount();
  beginInsertRows(QModelIndex(), row, row);
  files_.Names.push_back(name);
  endInsertRows();
}

void FileListModel::Remove(int row) {
  if (row < 0 || row >= rowCount()) return;
  beginRemoveRows(QModelIndex(), row, row);
  files_.Names.erase(files_.Names.begin() + row);
  endRemoveRows();
}

void FileListModel::Replace(FileList list) {
  beginResetModel();
  files_ = std::move(list);
  endResetModel();
}

}  // namespace wexpan
