// The window's record of the document it shows: the tag file that the
// document belongs to, whether it holds changes not yet written there, and
// the text of its master file as last read or written. The tag document
// itself (document/tag_document.h) is only what a tag file stores.
#pragma once

#include <optional>
#include <string>

namespace wexpan {

class OpenDocument {
 public:
  // The full path of the document's tag file; empty while it has none.
  const std::string& TagFile() const { return tagFile_; }
  // The same file by a whole name, taken when the document got it: names
  // in the list are read from its folder, whatever becomes of the folder
  // the program started in. Empty while the document has no tag file.
  const std::string& TagPath() const { return tagPath_; }
  bool IsNew() const { return tagFile_.empty(); }
  bool Changed() const { return changed_; }

  // "Wexpan - new tag" while the document is new, else "Wexpan - " and its
  // tag file.
  std::string Caption() const { return IsNew() ? "Wexpan - new tag" : "Wexpan - " + tagFile_; }

  // Any edit of the tags, the between text or the file list.
  void MarkChanged() { changed_ = true; }
  // The document now matches `tagFile` (empty: it is new and has none),
  // whose whole name is `tagPath`. MainWindow::SetCurrentFile is its one
  // caller, so that the caption follows.
  void SetFile(std::string tagFile, std::string tagPath) {
    tagFile_ = std::move(tagFile);
    tagPath_ = std::move(tagPath);
    changed_ = false;
  }

  // The master file's text as it was last read from it or written to it;
  // none while the document has no master, or its master could not be read.
  const std::optional<std::string>& MasterText() const { return masterText_; }
  // The between text was edited since: Save writes it to the master.
  bool MasterEdited() const { return masterEdited_; }
  void SetMasterText(std::optional<std::string> text) {
    masterText_ = std::move(text);
    masterEdited_ = false;
  }
  void MarkMasterEdited() { masterEdited_ = true; }

 private:
  std::string tagFile_;
  std::string tagPath_;
  bool changed_ = false;
  std::optional<std::string> masterText_;
  bool masterEdited_ = false;
};

}  // namespace wexpan
