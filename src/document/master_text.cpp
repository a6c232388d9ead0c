#include "document/master_text.h"

#include <cerrno>
#include <filesystem>

#include "base/error.h"
#include "document/listed_names.h"
#include "storage/file_io.h"
#include "storage/page_location.h"
#include "text/charset.h"
#include "text/text.h"

namespace wexpan {

namespace {

// The file error, with the master's name in front of it: a message about a
// run's pages would otherwise leave the user looking for the wrong file.
[[noreturn]] void RaiseMasterFailure(const char* doing, const std::string& path,
                                     const ErrorRecord& cause) {
  Raise(Failure::MasterFile, "Master",
        std::string("Can't ") + doing + " the master file " + ShownText(path) + ": " +
            Description(cause));
}

}  // namespace

std::string MasterPath(const TagDocument& doc, std::string_view tagFile,
                       std::string_view currentFolder) {
  if (doc.textFrom.empty()) return {};
  return ResolveListedName(doc.textFrom, tagFile, currentFolder);
}

std::string HomeFolder(const TagDocument& doc, std::string_view tagFile,
                       std::string_view currentFolder) {
  const std::string master = MasterPath(doc, tagFile, currentFolder);
  // A name of the tag file's folder itself: "." is joined to it like any
  // listed name.
  const std::string inFolder =
      master.empty() ? ResolveListedName(".", tagFile, currentFolder) : FolderOf(master);
  std::string folder = std::filesystem::path(inFolder).lexically_normal().string();
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::string ReadMasterText(FileSystem& fs, const std::string& path) {
  std::string text;
  try {
    file_detail::CheckName(path, "ReadTextFile");
    // Links are followed: a master may well be a link into a shared library
    // of blocks.
    const PageLocation where = LocatePage(fs, path);
    if (!where.exists) RaiseFileError(ENOENT, "ReadTextFile");
    // As for pages: a link that another user put on the way must not lead
    // a run (root's from cron, say) to copy a third owner's file into pages.
    if (where.foreignLink) RaiseFileError(EACCES, "ReadTextFile");
    FileStamp read;
    ReadPage(fs, where.path, text, &read);
    // Only the file the checked links led to.
    if (read.identity != where.facts.identity) RaiseChangedMeanwhile("ReadTextFile");
  } catch (const WexpanError& e) {
    RaiseMasterFailure("read", path, e.record());
  }
  return text;
}

void WriteMasterText(FileSystem& fs, const std::string& path, std::string_view text) {
  try {
    WriteTextFile(fs, path, text);
  } catch (const WexpanError& e) {
    RaiseMasterFailure("write", path, e.record());
  }
}

MasterParts SplitMasterHead(std::string_view master) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  const std::size_t bom = master.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
  const std::size_t meta = ContentTypeMetaLength(master.substr(bom));
  if (meta == 0) return {{}, master};
  std::size_t end = bom + meta;
  if (master.substr(end).starts_with("\r\n")) {
    end += 2;
  } else if (end < master.size() && (master[end] == '\n' || master[end] == '\r')) {
    ++end;
  }
  return {master.substr(0, end), master.substr(end)};
}

void TakeMasterText(TagDocument& doc, std::string_view master) {
  const MasterParts parts = SplitMasterHead(master);
  doc.masterHead = parts.head;
  doc.betweenText = parts.text;
}

std::string TextBetween(FileSystem& fs, const TagDocument& doc, std::string_view tagFile,
                        std::string_view currentFolder) {
  if (doc.textFrom.empty()) return doc.betweenText;
  return std::string(
      SplitMasterHead(ReadMasterText(fs, MasterPath(doc, tagFile, currentFolder))).text);
}

std::string LoadMaster(FileSystem& fs, TagDocument& doc, std::string_view tagFile,
                       std::string_view currentFolder) {
  std::string master = ReadMasterText(fs, MasterPath(doc, tagFile, currentFolder));
  TakeMasterText(doc, master);
  return master;
}

std::string MasterCharset(const TagDocument& doc) {
  if (doc.textFrom.empty()) return {};
  const std::string inHead = DeclaredCharset(doc.masterHead);
  return inHead.empty() ? DeclaredCharset(doc.betweenText) : inHead;
}

std::string MasterEncoding(const TagDocument& doc) { return EncodingOf(MasterCharset(doc)); }

}  // namespace wexpan
