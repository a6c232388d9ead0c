// The document's file list as the list view sees it: row r shows Names[r].
// A row whose name was found to lead to no file (MarkNotFound) shows a
// warning mark, and its tooltip says why.
//
// The model holds no copy of the names, and every change of the list goes
// through it (Append, Remove, Replace), so the views never show a list that
// has changed under them. A pattern's tooltip says how many files it
// matches; the count is kept until the list, the tag file or the disk may
// have changed it (ForgetMatchCounts), so that hovering over the list does
// not walk the disk again and again.
#pragma once

#include <QAbstractListModel>
#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "document/tag_document.h"
#include "site/list_marks.h"
#include "storage/file_system.h"

namespace wexpan {

class FileListModel : public QAbstractListModel {
  Q_OBJECT

 public:
  // A row's mark (list_marks.h): the words the view shows beside its name.
  static constexpr int kMarkRole = Qt::UserRole + 1;

  // The model over `files`, patterns counted on `fs`; both must outlive it.
  FileListModel(FileSystem& fs, FileList& files, QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  // The name of the row, shown as its bytes decode (text_codec.h), as its
  // text and its tooltip; a pattern's tooltip adds how many files it
  // matches, a "!" line's how many it leaves out, in the Add Pattern box's
  // words. A marked row's tooltip adds its mark, and a row whose page the
  // run would not write as asked is red.
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Rows can be edited in place (double click, F2).
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // A name typed in place is not taken here: it goes to `rowEdited`, and
  // the file-list commands decide what becomes of it (SetName).
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

  // Adds `name` as the last row.
  void Append(const std::string& name);
  // Row `row` becomes `name`. A row that does not exist is passed over.
  void SetName(int row, const std::string& name);
  // Takes row `row` off the list; the rows below move up. A row that does
  // not exist is passed over.
  void Remove(int row);
  // Makes `list` the whole list; the views take every row anew and lose
  // their selection.
  void Replace(FileList list);

  // The tag file whose folder relative names and patterns start from.
  void SetTagFile(const std::string& tagFile);
  // Whether rows named `name` show the mark of a name that leads to no
  // file. Replace clears every mark.
  void MarkNotFound(const std::string& name, bool notFound);
  bool IsMarkedNotFound(const std::string& name) const { return notFound_.count(name) > 0; }
  // Shows `marks` beside the rows, one for each row in order (a check of
  // the list as it now is); any change of the list takes them away.
  void SetMarks(std::vector<ListRowMark> marks);
  const std::vector<ListRowMark>& Marks() const { return marks_; }

  // Counts patterns' matches again when their tooltips are next shown: files
  // may have come or gone (a run ended, the user was in another program).
  void ForgetMatchCounts() { matchCounts_.clear(); }

 signals:
  // The user typed `name` into row `row`.
  void rowEdited(int row, const std::string& name);
  // A row was added, removed or renamed, or the whole list replaced.
  void listChanged();

 private:
  // What a pattern's tooltip adds: how many files `name` matches or leaves
  // out, from the disk the first time it is asked for; nothing when it is
  // no pattern.
  std::optional<std::string> MatchCount(const std::string& name) const;
  // The list changed: its marks are out of date.
  void Changed();

  FileSystem& fs_;
  FileList& files_;
  std::string tagFile_;
  mutable std::map<std::string, std::optional<std::string>> matchCounts_;
  std::set<std::string> notFound_;
  std::vector<ListRowMark> marks_;
};

}  // namespace wexpan
