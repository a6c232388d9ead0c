// Where one page's new text goes while the splice builds it: the sink of
// the run's one splice per page.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "replacement/replacement_file.h"
#include "storage/file_system.h"

namespace wexpan {

// As long as the
// text equals the old one nothing is opened; a file whose text does not
// change is never written. A file that cannot take the text (refused, or a
// write failed) is dropped, but the splice goes on to the end: its blocks
// are counted and a missing end tag behind the failure is what the user
// hears of, as if the whole text were built.
class NewText {
 public:
  // The page at `path`, read as `read`. With `opened` (its folder set) the
  // page is rewritten through the descriptor it was read by, which is
  // taken from it once the text differs; else its name is looked up again.
  NewText(FileSystem& fs, const std::string& path, const FileStamp& read, OpenedPage* opened,
          std::string_view source, bool checkOnly)
      : fs_(fs),
        path_(path),
        read_(read),
        opened_(opened && opened->folder ? opened : nullptr),
        source_(source),
        checkOnly_(checkOnly) {}

  void operator()(std::string_view piece) {
    if (same_) {
      if (source_.substr(sameLength_, piece.size()) == piece) {
        sameLength_ += piece.size();
        return;
      }
      Differ();
    }
    Write(piece);
  }

  // After the splice: whether the text changed.
  bool changed() {
    if (same_ && sameLength_ < source_.size()) Differ();
    return !same_;
  }
  // The finished file, when the text changed and could be written; else
  // nothing, and refused() or failure() say why.
  std::optional<ReplacementFile> Finish();

  bool refused() const { return refused_; }
  const std::optional<ErrorRecord>& failure() const { return failure_; }

 private:
  void Differ();
  void Write(std::string_view piece);
  void Drop();

  FileSystem& fs_;
  const std::string& path_;
  const FileStamp& read_;
  OpenedPage* opened_;
  std::string_view source_;
  bool checkOnly_;
  bool same_ = true;
  std::size_t sameLength_ = 0;  // of the new text so far, equal to the old
  std::optional<ReplacementFile> file_;
  std::optional<ErrorRecord> failure_;
  bool refused_ = false;
};

}  // namespace wexpan
