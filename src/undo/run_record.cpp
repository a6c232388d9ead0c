/*
 * Writes and reads the undo record's text. A writer appends RecordStart, then one PageEntry for
 * each page, then RecordEnd once the run is over. ParseRecord walks the same layout with a Cursor
 * whose steps each return false on a mismatch, and turns that false into a not-a-record error.
 * ReadRunRecord finds the file in the state folders, checks its kind, owner and permissions, and
 * parses it. RemoveRunRecord deletes both endings.
 */
#include "undo/run_record.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <map>

#include "base/error.h"
#include "replacement/content_hash.h"
#include "replacement/page_journal.h"
#include "storage/file_io.h"

namespace wexpan {

namespace {

constexpr const char* kSource = "UndoRecord";
// Matched byte for byte at the start of the text; any other first line means the file is not a
// record.
constexpr std::string_view kFirstLine = "wexpan undo record 1\n";

// Always gives 16 lowercase hex digits, zero-padded and filled from the right: 255 gives
// 00000000000000ff.
std::string Hex(std::uint64_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = digits[value & 15];
  return text;
}

// Reads a record's text from the front; any step that finds something else
// than it expects says so with false.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return at_ == text_.size(); }
  std::size_t at() const { return at_; }

  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }
  // from_chars takes no sign, space or 0x prefix, and fails on a value past 64 bits, so such text
  // is refused.
  bool Number(std::uint64_t& value, int base = 10) {
    const char* begin = text_.data() + at_;
    const auto [end, err] = std::from_chars(begin, text_.data() + text_.size(), value, base);
    if (err != std::errc() || end == begin) return false;
    at_ += static_cast<std::size_t>(end - begin);
    return true;
  }
  // A count of bytes or entries that follow in the record, so no more than
  // it holds; a place in a page is any size_t.
  bool Size(std::size_t& value, bool inRecord = true) {
    std::uint64_t number = 0;
    // With inRecord set, a 500-byte text refuses a count of 600, since no 600 bytes or entries
    // could follow; places in a page pass false and need only fit a size_t.
    if (!Number(number) || (inRecord && number > text_.size()) || number > SIZE_MAX) return false;
    value = static_cast<std::size_t>(number);
    return true;
  }
  bool Bytes(std::size_t size, std::string& bytes) {
    // The size is compared against what remains rather than added to at_, so a huge size cannot
    // wrap; the reader then requires a newline after the bytes.
    if (size > text_.size() - at_) return false;
    bytes.assign(text_.substr(at_, size));
    at_ += size;
    return Word("\n");
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Reads one entry as PageEntry writes it. The sum is the hash of every byte from "page " through
// the last edit's newline, so an entry that was cut short or changed fails. The path must also be
// absolute.
bool ReadEntry(Cursor& in, std::string_view text, PageRecord& page) {
  const std::size_t from = in.at();
  std::size_t edits = 0, pathSize = 0, nameSize = 0;
  std::uint64_t listed = 0;
  if (!(in.Word("page ") && in.Number(listed) && in.Word(" ") && in.Number(page.oldHash, 16) &&
        in.Word(" ") && in.Number(page.newHash, 16) && in.Word(" ") && in.Size(edits) &&
        in.Word(" ") && in.Size(pathSize) && in.Word(" ") && in.Size(nameSize) && in.Word("\n") &&
        in.Bytes(pathSize, page.path) && in.Bytes(nameSize, page.name))) {
    return false;
  }
  page.listed = static_cast<std::size_t>(listed);
  for (std::size_t i = 0; i < edits; ++i) {
    BlockEdit& edit = page.edits.emplace_back();
    std::size_t oldSize = 0;
    if (!(in.Word("edit ") && in.Size(edit.at, false) && in.Word(" ") &&
          in.Size(edit.length, false) && in.Word(" ") && in.Size(oldSize) && in.Word("\n") &&
          in.Bytes(oldSize, edit.old))) {
      return false;
    }
  }
  const std::uint64_t sum = HashOf(text.substr(from, in.at() - from));
  std::uint64_t told = 0;
  return in.Word("sum ") && in.Number(told, 16) && in.Word("\n") && told == sum &&
         !page.path.empty() && page.path[0] == '/';
}

[[noreturn]] void RaiseNotARecord(const std::string& shownName) {
  Raise(Failure::InvalidArgument, kSource, shownName + " is not a record of Wexpan's");
}

}  // namespace

std::vector<const PageRecord*> RunRecord::LastOfEach() const {
  std::map<std::size_t, const PageRecord*> last;
  // A later page overwrites an earlier one with the same listed place, and the map yields the
  // result by listed, not by record order: listed 2, 0, 2 gives the entry for 0, then the second
  // entry for 2.
  for (const PageRecord& page : pages) last[page.listed] = &page;
  std::vector<const PageRecord*> each;
  for (const auto& [listed, page] : last) each.push_back(page);
  return each;
}

std::vector<std::string> RecordTagFiles(FileSystem& fs, const std::vector<std::string>& tagFiles) {
  std::vector<std::string> real;
  for (const std::string& tagFile : tagFiles) {
    std::string path;
    real.push_back(RealPathOf(fs, tagFile, path) == 0 ? path : tagFile);
  }
  // Sorting and removing duplicates makes the list independent of order and repetition: b, a, a
  // gives a, b.
  std::sort(real.begin(), real.end());
  real.erase(std::unique(real.begin(), real.end()), real.end());
  return real;
}

std::string RecordName(const std::vector<std::string>& tagFiles) {
  ContentHash hash;
  for (const std::string& tagFile : tagFiles) {
    hash.Add(tagFile);
    // A NUL after each path keeps the lists ab,c and a,bc apart in the hash.
    hash.Add(std::string_view("\0", 1));
  }
  return "undo-" + Hex(hash.Value());
}

std::string RecordStart(bool clear, const std::vector<std::string>& tagFiles) {
  std::string text(kFirstLine);
  text += clear ? "run clear\n" : "run update\n";
  text += "tags " + std::to_string(tagFiles.size()) + "\n";
  for (const std::string& tagFile : tagFiles) {
    // Each tag file is its byte length on one line and its bytes on the next, so a name that holds
    // a newline still reads back.
    text += std::to_string(tagFile.size()) + "\n" + tagFile + "\n";
  }
  return text;
}

std::string PageEntry(const PageRecord& page) {
  std::string text = "page " + std::to_string(page.listed) + " " + Hex(page.oldHash) + " " +
                     Hex(page.newHash) + " " + std::to_string(page.edits.size()) + " " +
                     std::to_string(page.path.size()) + " " + std::to_string(page.name.size()) +
                     "\n" + page.path + "\n" + page.name + "\n";
  for (const BlockEdit& edit : page.edits) {
    text += "edit " + std::to_string(edit.at) + " " + std::to_string(edit.length) + " " +
            std::to_string(edit.old.size()) + "\n";
    // The old bytes are written raw, with their size ahead of them, so any bytes survive, newlines
    // included.
    text += edit.old;
    text += "\n";
  }
  // A kill in the middle of the entry's write leaves it without its sum.
  text += "sum " + Hex(HashOf(text)) + "\n";
  return text;
}

std::string RecordEnd(std::size_t written) { return "end " + std::to_string(written) + "\n"; }

RunRecord ParseRecord(std::string_view text, bool mayBeCut, const std::string& shownName) {
  RunRecord record;
  Cursor in(text);
  std::size_t tags = 0;
  if (!in.Word(kFirstLine)) RaiseNotARecord(shownName);
  if (in.Word("run clear\n")) {
    record.clear = true;
  } else if (!in.Word("run update\n")) {
    RaiseNotARecord(shownName);
  }
  if (!(in.Word("tags ") && in.Size(tags) && in.Word("\n"))) RaiseNotARecord(shownName);
  for (std::size_t i = 0; i < tags; ++i) {
    std::size_t size = 0;
    std::string& tagFile = record.tagFiles.emplace_back();
    if (!(in.Size(size) && in.Word("\n") && in.Bytes(size, tagFile))) RaiseNotARecord(shownName);
  }
  while (!in.AtEnd()) {
    // Entries follow until the text runs out or an end line appears, and the end line must be the
    // last bytes of the file.
    if (in.Word("end ")) {
      if (!(in.Size(record.written) && in.Word("\n") && in.AtEnd())) RaiseNotARecord(shownName);
      record.ended = true;
      break;
    }
    PageRecord page;
    if (!ReadEntry(in, text, page)) {
      // The last entry of a killed run's record may be cut short; its
      // page was not put in place before the entry was whole.
      if (mayBeCut) break;
      RaiseNotARecord(shownName);
    }
    record.pages.push_back(std::move(page));
  }
  if (!mayBeCut && !record.ended) RaiseNotARecord(shownName);
  return record;
}

// Returns the first file found, going folder by folder and taking .new before .record within each
// folder; a failed check throws rather than moving on to the next file.
std::optional<RunRecord> ReadRunRecord(FileSystem& fs, const std::vector<std::string>& tagFiles) {
  const std::string name = RecordName(tagFiles);
  for (const HeldFolder& folder : OpenStateFolders(fs, false, {})) {
    // A run killed midway is newer than the last run that ended.
    for (const bool cut : {true, false}) {
      const std::string file = name + (cut ? ".new" : ".record");
      const std::string shown = PathIn(folder.path(), file);
      FileFacts facts;
      // A file that is not there, or that cannot be looked at, is skipped.
      if (fs.FactsIn(folder.fd(), file, facts) != 0) continue;
      // Another user's file or link there would tell this user's next undo
      // what to write into this user's pages.
      if (facts.kind == EntryKind::Link) {
        Raise(Failure::PermissionDenied, kSource, shown + " is a link; it was not followed");
      }
      UniqueFd fd;
      if (const int err = fs.OpenIn(folder.fd(), file, FileSystem::Access::Read, fd)) {
        if (err == ELOOP)
          Raise(Failure::PermissionDenied, kSource, shown + " is a link; it was not followed");
        RaiseFileError(err, kSource);
      }
      // Kind, owner and permissions are checked again on the opened descriptor, which is the file
      // actually read.
      if (const int err = fs.FactsOf(fd.get(), facts)) RaiseFileError(err, kSource);
      if (facts.kind != EntryKind::File) RaiseNotARecord(shown);
      // 022 is the group and others write bits; if either is set, the file is refused.
      if (facts.owner != ::geteuid() || (facts.permissions & 022) != 0) {
        Raise(Failure::PermissionDenied, kSource,
              shown + " belongs to another user or may be written by others; it was not read");
      }
      std::string text;
      ReadFromStart(fs, fd.get(), facts.size, text);
      RunRecord record = ParseRecord(text, cut, shown);
      // The file's name is only a hash of the tag files, so the list stored inside must match them
      // exactly.
      if (record.tagFiles != tagFiles) RaiseNotARecord(shown);
      return record;
    }
  }
  return std::nullopt;
}

void RemoveRunRecord(FileSystem& fs, const std::vector<std::string>& tagFiles) {
  const std::string name = RecordName(tagFiles);
  for (const HeldFolder& folder : OpenStateFolders(fs, false, {})) {
    // The removal results are not checked, and the folder sync makes the removals durable.
    fs.RemoveIn(folder.fd(), name + ".new");
    fs.RemoveIn(folder.fd(), name + ".record");
    fs.Sync(folder.fd());
  }
}

}  // namespace wexpan
