#include "replacement/page_journal.h"

#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "replacement/content_hash.h"
#include "replacement/run_token.h"

namespace wexpan {

namespace {

constexpr const char* kSource = "WriteTextFile";
constexpr std::size_t kChunk = 1 << 20;
constexpr const char* kMagic = "wexpan-journal 1";
// "end " OLDHASH " " ENTRYHASH "\n", each hash 16 hex digits.
constexpr std::size_t kTrailerSize = 4 + 16 + 1 + 16 + 1;
// How long a run waits for the page's lock before it calls the page
// pending: its writer may still be at work on a large page.
constexpr double kLockPatience = 30;

// What the first line of an entry says.
struct Header {
  FileIdentity page;
  std::int64_t oldSize = 0;
  std::int64_t modifiedNs = 0;
  std::int64_t changedNs = 0;
  std::int64_t from = 0;
  std::int64_t newSize = 0;
  std::uint64_t newHash = 0;
  std::string path;  // the page's name beside the entry, or its whole path
  std::uint64_t regionStart = 0;
};

std::string HeaderText(const Header& h) {
  char line[320];
  std::snprintf(
      line, sizeof line,
      "%s %ju %ju %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %" PRId64 " %016" PRIx64 " %zu\n",
      kMagic, static_cast<std::uintmax_t>(h.page.device), static_cast<std::uintmax_t>(h.page.inode),
      h.oldSize, h.modifiedNs, h.changedNs, h.from, h.newSize, h.newHash, h.path.size());
  return line + h.path + '\n';
}

std::optional<Header> ParseHeader(const std::string& text) {
  const std::size_t lineEnd = text.find('\n');
  if (lineEnd == std::string::npos || !text.starts_with(kMagic)) return std::nullopt;
  Header h;
  std::uintmax_t device = 0, inode = 0;
  std::size_t pathSize = 0;
  const std::string line = text.substr(std::char_traits<char>::length(kMagic), lineEnd);
  if (std::sscanf(line.c_str(),
                  " %ju %ju %" SCNd64 " %" SCNd64 " %" SCNd64 " %" SCNd64 " %" SCNd64 " %" SCNx64
                  " %zu",
                  &device, &inode, &h.oldSize, &h.modifiedNs, &h.changedNs, &h.from, &h.newSize,
                  &h.newHash, &pathSize) != 9) {
    return std::nullopt;
  }
  if (h.from < 0 || h.from > h.oldSize || pathSize == 0 ||
      text.size() < lineEnd + 1 + pathSize + 1 || text[lineEnd + 1 + pathSize] != '\n') {
    return std::nullopt;
  }
  h.page = FileIdentity{static_cast<dev_t>(device), static_cast<ino_t>(inode)};
  h.path = text.substr(lineEnd + 1, pathSize);
  h.regionStart = lineEnd + 1 + pathSize + 1;
  return h;
}

std::string Hex(std::uint64_t value) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, value);
  return text;
}

// The hash of `size` bytes of `fd` from `offset`; false when they cannot
// all be read.
bool HashRange(FileSystem& fs, int fd, std::int64_t offset, std::int64_t size,
               std::uint64_t& value) {
  ContentHash hash;
  std::string chunk(kChunk, '\0');
  while (size > 0) {
    std::size_t got = 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(size, kChunk));
    if (fs.Read(fd, chunk.data(), want, offset, got) != 0 || got == 0) return false;
    hash.Add(std::string_view(chunk.data(), got));
    offset += static_cast<std::int64_t>(got);
    size -= static_cast<std::int64_t>(got);
  }
  value = hash.Value();
  return true;
}

// Copies `size` bytes from `from` at `fromOffset` to `to` at `toOffset`
// (its position when negative), adding them to `hashes`. Returns 0 or errno.
int CopyRange(FileSystem& fs, int from, std::int64_t fromOffset, int to, std::int64_t toOffset,
              std::int64_t size, std::vector<ContentHash*> hashes) {
  std::string chunk(kChunk, '\0');
  while (size > 0) {
    std::size_t got = 0;
    const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(size, kChunk));
    if (const int err = fs.Read(from, chunk.data(), want, fromOffset, got)) return err;
    if (got == 0) return ESTALE;  // shorter than it was: someone cut it
    const std::string_view piece(chunk.data(), got);
    for (ContentHash* hash : hashes) hash->Add(piece);
    if (const int err = WriteWhole(fs, to, piece, toOffset)) return err;
    fromOffset += static_cast<std::int64_t>(got);
    if (toOffset >= 0) toOffset += static_cast<std::int64_t>(got);
    size -= static_cast<std::int64_t>(got);
  }
  return 0;
}

// The folder's path as the system knows it now, for an entry kept away
// from the page.
std::string WholePath(FileSystem& fs, const HeldFolder& folder) {
  std::string path;
  if (fs.ReadLink("/proc/self/fd/" + std::to_string(folder.fd()), path) == 0 &&
      path.starts_with('/')) {
    return path;
  }
  if (folder.path().starts_with('/')) return folder.path();
  std::string here;
  return fs.CurrentFolder(here) == 0 ? here + "/" + folder.path() : folder.path();
}

bool MayBeWrittenByWhoMadeIt(uid_t maker, uid_t pageOwner) {
  return maker == 0 || maker == ::geteuid() || maker == pageOwner;
}

}  // namespace

std::vector<HeldFolder> OpenStateFolders(FileSystem& fs, bool create, std::string_view forWhat) {
  std::vector<std::string> paths;
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
    paths.push_back(std::string(state) + "/wexpan");
  }
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    paths.push_back(std::string(home) + "/.local/state/wexpan");
  }
  paths.push_back("/var/tmp/wexpan-state-" + std::to_string(::geteuid()));
  std::vector<HeldFolder> folders;
  // Why each folder tried was not used, for the message when none was.
  std::string whyNot;
  const auto notUsed = [&whyNot](const std::string& path, std::string_view why) {
    whyNot += (whyNot.empty() ? "" : "; ") + path + " " + std::string(why);
  };
  for (const std::string& path : paths) {
    if (create) {
      // Each missing level made private, as the state folder's rules ask.
      for (std::size_t slash = 1; slash != std::string::npos;) {
        slash = path.find('/', slash + 1);
        fs.CreateFolder(path.substr(0, slash), 0700);
      }
    }
    // A link someone else put in the place of the folder (in /var/tmp, say)
    // would send entries to a folder of their choosing.
    FileFacts named;
    if (fs.FactsOfPath(path, false, named) == 0 && named.kind == EntryKind::Link &&
        named.owner != ::geteuid() && named.owner != 0) {
      notUsed(path, "is another user's link");
      continue;
    }
    try {
      HeldFolder folder(fs, path, kSource);
      FileFacts facts;
      // Entries here are trusted as the user's own: nobody else may put one in.
      if (fs.FactsOf(folder.fd(), facts) != 0) {
        notUsed(path, "cannot be examined");
        continue;
      }
      if (facts.owner != ::geteuid()) {
        notUsed(path, "belongs to another user");
        continue;
      }
      if ((facts.permissions & 022) != 0) {
        notUsed(path, "may be written by others");
        continue;
      }
      folders.push_back(std::move(folder));
      if (create) return folders;
    } catch (const WexpanError& e) {
      notUsed(path, "cannot be made or opened (" + Description(e.record()) + ")");
    }
  }
  if (create) {
    Raise(Failure::PermissionDenied, kSource,
          "no state folder for " + std::string(forWhat) + " (" + whyNot + ")");
  }
  return folders;
}

PageJournal::PageJournal(FileSystem& fs, const HeldFolder& folder, const std::string& base,
                         int page, const FileFacts& facts, std::int64_t from,
                         std::string_view newText)
    : fs_(fs), from_(from), oldSize_(facts.size) {
  name_ = JournalNameFor(fs_, base);
  Header header;
  header.page = facts.identity;
  header.oldSize = facts.size;
  header.modifiedNs = facts.modifiedNs;
  header.changedNs = facts.changedNs;
  header.from = from;
  header.newSize = static_cast<std::int64_t>(newText.size());
  header.newHash = HashOf(newText.substr(static_cast<std::size_t>(from)));
  header.path = base;

  where_ = folder.Reopen(fs_, kSource);
  NoteFolder(fs_, where_);
  int err = fs_.CreateIn(where_.fd(), name_, 0600, entry_);
  if (err == EACCES || err == EPERM || err == EROFS) {
    // A folder the user may not write: the entry goes to the state folder,
    // with the page's whole path.
    header.path = WholePath(fs_, folder) + "/" + base;
    where_ = std::move(OpenStateFolders(fs_, true, "the journal entry").front());
    NoteFolder(fs_, where_);
    err = fs_.CreateIn(where_.fd(), name_, 0600, entry_);
  }
  if (err) RaiseFileError(err, kSource);

  const std::string headerText = HeaderText(header);
  regionStart_ = headerText.size();
  ContentHash oldHash, entryHash;
  entryHash.Add(headerText);
  err = WriteWhole(fs_, entry_.get(), headerText);
  if (!err) {
    err = CopyRange(fs_, page, from, entry_.get(), -1, facts.size - from, {&oldHash, &entryHash});
  }
  if (!err) {
    err = WriteWhole(fs_, entry_.get(),
                     "end " + Hex(oldHash.Value()) + " " + Hex(entryHash.Value()) + "\n");
  }
  // Durable before the page's first byte changes: the data, and the entry's
  // name in its folder.
  if (!err) err = fs_.SyncData(entry_.get());
  if (!err) err = fs_.Sync(where_.fd());
  if (err) {
    entry_.reset();
    fs_.RemoveIn(where_.fd(), name_);
    if (err == ESTALE) RaiseChangedMeanwhile(kSource);
    RaiseFileError(err, kSource);
  }
}

void PageJournal::Restore(int page) {
  // The entry was made for writing only; it is read back by its name in the
  // folder held open.
  UniqueFd entry;
  int err = fs_.OpenIn(where_.fd(), name_, FileSystem::Access::Read, entry);
  if (!err) {
    err = CopyRange(fs_, entry.get(), static_cast<std::int64_t>(regionStart_), page, from_,
                    oldSize_ - from_, {});
  }
  if (!err) err = fs_.Truncate(page, oldSize_);
  if (!err) err = fs_.SyncData(page);
  if (err) RaiseFileError(err, kSource);
}

void PageJournal::Remove() {
  entry_.reset();
  fs_.RemoveIn(where_.fd(), name_);
}

JournalFinding LookAtJournal(FileSystem& fs, const HeldFolder& folder, const std::string& name,
                             JournalPlace place, bool restore) {
  JournalFinding finding;
  UniqueFd entry;
  FileFacts entryFacts;
  if (fs.OpenIn(folder.fd(), name, FileSystem::Access::Read, entry) != 0 ||
      fs.FactsOf(entry.get(), entryFacts) != 0 || entryFacts.kind != EntryKind::File) {
    return finding;
  }
  const auto removeEntry = [&] {
    FileFacts named;
    if (fs.FactsIn(folder.fd(), name, named) == 0 && named.identity == entryFacts.identity) {
      fs.RemoveIn(folder.fd(), name);
    }
  };

  std::string start(static_cast<std::size_t>(std::min<std::int64_t>(entryFacts.size, 65536)), '\0');
  std::size_t got = 0;
  std::optional<Header> header;
  if (fs.Read(entry.get(), start.data(), start.size(), 0, got) == 0) {
    start.resize(got);
    header = ParseHeader(start);
  }
  // An entry cut short was never complete, so its page was never touched.
  const auto tornEntry = [&] {
    finding.result = JournalFinding::Result::Torn;
    return finding;
  };
  if (!header) return tornEntry();
  const std::int64_t regionSize = header->oldSize - header->from;
  const std::int64_t regionEnd = static_cast<std::int64_t>(header->regionStart) + regionSize;
  if (entryFacts.size != regionEnd + static_cast<std::int64_t>(kTrailerSize)) return tornEntry();
  std::string trailer(kTrailerSize, '\0');
  std::uint64_t entryHash = 0;
  if (fs.Read(entry.get(), trailer.data(), trailer.size(), regionEnd, got) != 0 ||
      got != kTrailerSize || !HashRange(fs, entry.get(), 0, regionEnd, entryHash) ||
      trailer != trailer.substr(0, 21) + Hex(entryHash) + "\n" || !trailer.starts_with("end ")) {
    return tornEntry();
  }
  const std::uint64_t oldHash = std::strtoull(trailer.substr(4, 16).c_str(), nullptr, 16);

  // Where the page is: beside the entry, or at the whole path it names.
  const bool beside = header->path.find('/') == std::string::npos;
  // Anyone who may write a folder of pages may put an entry there; one
  // that sent a run to a page elsewhere would let them hold back (or, with
  // root's entry forged in a shared folder, rewrite) another user's page.
  if (!beside && place == JournalPlace::BesidePages) return JournalFinding{};
  HeldFolder elsewhere;
  if (!beside) {
    try {
      elsewhere = HeldFolder(fs, FolderOf(header->path), "Journal");
    } catch (...) {
    }
  }
  const HeldFolder& pageFolder = beside ? folder : elsewhere;
  const std::string base = beside ? header->path : BaseOf(header->path);
  finding.pagePath =
      beside ? (folder.path() == "." ? base : folder.path() + "/" + base) : header->path;
  finding.page = header->page;
  const bool trusted = [&] { return entryFacts.owner == 0 || entryFacts.owner == ::geteuid(); }();
  UniqueFd page;
  FileFacts pageFacts;
  if (!pageFolder.open() ||
      fs.OpenIn(pageFolder.fd(), base,
                restore ? FileSystem::Access::ReadWrite : FileSystem::Access::Read, page) != 0 ||
      fs.FactsOf(page.get(), pageFacts) != 0 || pageFacts.identity != header->page) {
    // The page is gone or another file took its name: nothing to put back.
    if (restore && trusted && (pageFolder.open() || !beside)) removeEntry();
    return JournalFinding{};
  }
  if (!MayBeWrittenByWhoMadeIt(entryFacts.owner, pageFacts.owner)) {
    finding.result = JournalFinding::Result::Pending;
    finding.failure = ErrorRecord{Failure::InterruptedWrite, "Journal",
                                  "Interrupted write not undone: its record is another user's"};
    return finding;
  }
  finding.result = JournalFinding::Result::Pending;
  if (!restore) {
    finding.failure = ErrorRecord{Failure::InterruptedWrite, "Journal",
                                  "Interrupted write not undone yet; an update or clear undoes it"};
    return finding;
  }
  if (LockWithin(fs, page.get(), kLockPatience) != 0) {
    finding.failure = ErrorRecord{Failure::InterruptedWrite, "Journal",
                                  "Interrupted write not undone: the page stays locked"};
    return finding;
  }
  // The writer removes its entry before it lets go of the page: an entry
  // gone now was a finished write. One that saves a file it could not lock
  // (its own tag file, locked by itself) is known by its token's lock.
  FileFacts named;
  const std::optional<OurFileName> parts = SplitOurFileName(name);
  if (fs.FactsIn(folder.fd(), name, named) != 0 || named.identity != entryFacts.identity ||
      fs.FactsOf(page.get(), pageFacts) != 0 || (parts && WriterStillRuns(fs, parts->token))) {
    return JournalFinding{};
  }
  std::uint64_t pageHash = 0;
  const bool hashed = HashRange(fs, page.get(), header->from,
                                std::max<std::int64_t>(pageFacts.size - header->from, 0), pageHash);
  if (hashed && pageFacts.size == header->newSize && pageHash == header->newHash) {
    removeEntry();
    finding.result = JournalFinding::Result::Finished;
    return finding;
  }
  if (hashed && pageFacts.size == header->oldSize && pageHash == oldHash) {
    removeEntry();  // killed before its first byte was written
    return JournalFinding{};
  }
  int err = CopyRange(fs, entry.get(), static_cast<std::int64_t>(header->regionStart), page.get(),
                      header->from, regionSize, {});
  if (!err) err = fs.Truncate(page.get(), header->oldSize);
  if (!err) err = fs.SyncData(page.get());
  if (err) {
    finding.failure = FileErrorRecord(err, "Journal");
    return finding;
  }
  removeEntry();
  finding.result = JournalFinding::Result::Restored;
  return finding;
}

}  // namespace wexpan
