// What one user may plant to lead a run of root's (or of another user's)
// astray: links in the folders of a site into another user's site and a
// root-only folder, a journal entry beside their own pages that names
// another user's page, and the fallback state folder in /var/tmp taken
// before its user's first run. Nothing of the third party may be read or
// written, held back or left unsaid.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "replacement/content_hash.h"
#include "site_tree.h"
#include "started_program.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace wexpan::test {
namespace {

namespace fs = std::filesystem;

const std::string kProgram = WEXPAN_PROGRAM;
constexpr uid_t kUser = 65534;   // owns the site and plants the links
constexpr uid_t kOther = 65533;  // owns the site the links lead into
const std::string S = "<!-- m -->";
const std::string E = "<!-- /m -->";

std::vector<std::string> Batch(const std::string& tagFile) {
  return {kProgram, "--console", "/tag/" + tagFile + "/tag/", "/update/"};
}

void Own(const std::string& path, uid_t owner) {
  EXPECT_EQ(::lchown(path.c_str(), owner, owner), 0) << path;
}

std::string Folder(const std::string& path, uid_t owner, mode_t mode) {
  fs::create_directories(path);
  Own(path, owner);
  ::chmod(path.c_str(), mode);
  return path;
}

std::string Link(const std::string& target, const std::string& path, uid_t owner) {
  EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
  Own(path, owner);
  return path;
}

// --- Links in the folders of a name ------------------------------------------

// The user owns site/ with a link `x` to the other user's site and a link
// `lib` to a root-only folder; root runs a tag file of its own over the
// site (the user's links are then checked), and one of the user's (which
// root runs as the user: the system's permissions then stop the run). The
// user's own links to the user's own folders, and root's links, still lead
// in root's run.
TEST(PlantedPaths, LinksOfAUserInTheFoldersOfANameLeadNowhereElse) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as three owners";
  struct {
    const char* name;
    const char* listed;    // the one name in site/blocks/site.tag
    const char* textFrom;  // the master, when not empty
    bool rootsLink;        // root put a link `roots` to the other user's site
    int status;
    const char* said;        // in standard error
    bool othersPageWritten;  // other/index.html
    bool ownPageWritten;     // site/pages/own.html
  } cases[] = {
      {"ByName", "../x/index.html", "", false, 1, "Permission denied", false, false},
      {"ByNameAfterDotDot", "../pages/../x/index.html", "", false, 1, "Permission denied", false,
       false},
      // The walk does not go through `x`: the pattern matches nothing.
      {"ByPattern", "../x/*.html", "", false, 1, "../x/*.html can't be found", false, false},
      {"ByPatternBelowTheSite", "../**/*.html", "", false, 0, "1 written", false, true},
      {"ThroughAMaster", "../pages/own.html", "../lib/secret.txt", false, 1, "Permission denied",
       false, false},
      {"OwnLinkToOwnFolder", "../mine/own.html", "", false, 0, "1 written", false, true},
      {"RootsLinkToTheOthersSite", "../roots/index.html", "", true, 0, "1 written", true, false},
  };
  for (const auto& c : cases) {
    for (const uid_t tagOwner : {uid_t{0}, kUser}) {
      TempDir dir;
      ::chmod(dir.path().c_str(), 0755);
      const std::string other = Folder(dir.File("other"), kOther, 0755);
      const std::string othersPage = WriteBelow(other, "index.html", S + "theirs" + E + "\n");
      Own(othersPage, kOther);
      const std::string lib = Folder(dir.File("lib"), 0, 0700);
      WriteBelow(lib, "secret.txt", "root's secret\n");
      const std::string site = Folder(dir.File("site"), kUser, 0755);
      Folder(site + "/pages", kUser, 0755);
      Folder(site + "/blocks", kUser, 0755);
      const std::string ownPage = WriteBelow(site, "pages/own.html", S + "mine" + E + "\n");
      Own(ownPage, kUser);
      Link("../other", site + "/x", kUser);
      Link("../lib", site + "/lib", kUser);
      Link("pages", site + "/mine", kUser);
      if (c.rootsLink) Link("../other", site + "/roots", 0);
      std::string tagText = TagFileText(S, E, *c.textFrom ? "" : "NEW", {c.listed});
      if (*c.textFrom) tagText += "\"text-from:" + std::string(c.textFrom) + "\"\r\n";
      const std::string tag = WriteBelow(site, "blocks/site.tag", tagText);
      Own(tag, tagOwner);

      std::string err;
      const int status = RunAndWait(Batch(tag), {}, &err);
      EXPECT_EQ(ReadBytes(ownPage).find("secret"), std::string::npos) << c.name;
      if (tagOwner != 0) {
        // As the user, nothing of the other user's may be written either.
        EXPECT_EQ(ReadBytes(othersPage), S + "theirs" + E + "\n") << c.name << ", as the user";
        continue;
      }
      EXPECT_EQ(status, c.status) << c.name << ": " << err;
      EXPECT_NE(err.find(c.said), std::string::npos) << c.name << ": " << err;
      EXPECT_EQ(ReadBytes(othersPage), S + (c.othersPageWritten ? "NEW" : "theirs") + E + "\n")
          << c.name;
      EXPECT_EQ(ReadBytes(ownPage), S + (c.ownPageWritten ? "NEW" : "mine") + E + "\n") << c.name;
    }
  }
}

// The same link as a race: the user swaps `x` between a link to their own
// folder and one to the other user's site while root runs over
// x/index.html again and again (a run checks the links and then opens the
// page: a swap between the two must not win; 400 runs make it near
// certain that some swap falls there). Whatever the moment, the other
// user's page is never written through `x`.
TEST(PlantedPaths, FolderLinkSwappedInARaceNeverLeadsToTheOthersPage) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as three owners";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string other = Folder(dir.File("other"), kOther, 0755);
  const std::string othersPage = WriteBelow(other, "index.html", S + "theirs" + E + "\n");
  Own(othersPage, kOther);
  const std::string site = Folder(dir.File("site"), kUser, 0755);
  Folder(site + "/mine", kUser, 0755);
  const std::string ownPage = WriteBelow(site, "mine/index.html", S + "mine" + E + "\n");
  Own(ownPage, kUser);
  const std::string x = Link("mine", site + "/x", kUser);
  const std::string tag = dir.Write("site.tag", TagFileText(S, E, "NEW", {x + "/index.html"}));
  const pid_t swapper = ::fork();
  if (swapper == 0) {
    if (::setgid(kUser) != 0 || ::setuid(kUser) != 0) ::_exit(1);
    const std::string next = site + "/x.next";
    for (bool theirs = true;; theirs = !theirs) {
      ::unlink(next.c_str());
      if (::symlink(theirs ? "../other" : "mine", next.c_str()) == 0) {
        ::rename(next.c_str(), x.c_str());
      }
    }
  }
  for (int run = 0; run < 400; ++run) {
    std::vector<std::string> argv = Batch(tag);
    if (run % 2) argv.back() = "/clear/";
    RunAndWait(argv);
  }
  ::kill(swapper, SIGKILL);
  ::waitpid(swapper, nullptr, 0);
  EXPECT_EQ(ReadBytes(othersPage), S + "theirs" + E + "\n");
  const std::string mine = ReadBytes(ownPage);
  EXPECT_TRUE(mine == S + "mine" + E + "\n" || mine == S + "NEW" + E + "\n" || mine == S + E + "\n")
      << mine;
}

// --- A forged journal entry ---------------------------------------------------

// A journal entry as a run writes it, complete with its fingerprints, that
// says it saved the bytes of the page at `path` (its identity `facts`).
std::string JournalEntry(const std::string& path, const struct stat& facts,
                         const std::string& oldBytes) {
  const std::string header = "wexpan-journal 1 " + std::to_string(facts.st_dev) + " " +
                             std::to_string(facts.st_ino) + " " + std::to_string(oldBytes.size()) +
                             " 0 0 0 " + std::to_string(oldBytes.size()) + " 0000000000000000 " +
                             std::to_string(path.size()) + "\n" + path + "\n";
  const auto hex = [](std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return std::string(text);
  };
  return header + oldBytes + "end " + hex(HashOf(oldBytes)) + " " + hex(HashOf(header + oldBytes)) +
         "\n";
}

// The user puts an entry beside their own page that names the other user's
// page by its whole path. A root run over both pages writes both: the
// entry beside the user's pages speaks for no page elsewhere.
TEST(PlantedPaths, JournalEntryBesidePagesNamesNoPageElsewhere) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two owners";
  TempDir dir;
  ::chmod(dir.path().c_str(), 0755);
  const std::string other = Folder(dir.File("other"), kOther, 0755);
  const std::string othersPage = WriteBelow(other, "index.html", S + "theirs" + E + "\n");
  Own(othersPage, kOther);
  const std::string site = Folder(dir.File("site"), kUser, 0755);
  const std::string ownPage = WriteBelow(site, "own.html", S + "mine" + E + "\n");
  Own(ownPage, kUser);
  struct stat facts {};
  ASSERT_EQ(::stat(othersPage.c_str(), &facts), 0);
  const std::string entry = WriteBelow(site, ".own.html.wexpan-Lforged00001-a1B2c3.journal",
                                       JournalEntry(othersPage, facts, "forged"));
  Own(entry, kUser);
  const std::string tag = dir.Write("site.tag", TagFileText(S, E, "NEW", {ownPage, othersPage}));

  std::string err;
  EXPECT_EQ(RunAndWait(Batch(tag), {}, &err), 0) << err;
  EXPECT_EQ(err.find("Interrupted write"), std::string::npos) << err;
  EXPECT_EQ(ReadBytes(othersPage), S + "NEW" + E + "\n");
  EXPECT_EQ(ReadBytes(ownPage), S + "NEW" + E + "\n");
  EXPECT_EQ(ReadBytes(entry), JournalEntry(othersPage, facts, "forged"));  // not ours to remove
}

// --- A planted state folder ---------------------------------------------------

// A user without a home writes a page in place in a folder they may not
// write, so its journal entry goes to /var/tmp/wexpan-state-UID; someone
// took that name first. The page is refused, and the message says which
// folder was not used and why.
TEST(PlantedPaths, PlantedStateFolderIsNamedWithWhyItWasNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as two users";
  constexpr uid_t kHomeless = 64999;  // no other test's user: the path is shared
  const std::string state = "/var/tmp/wexpan-state-" + std::to_string(kHomeless);
  struct {
    const char* name;
    bool link;      // a link to a folder of the planter's, else the folder itself
    uid_t planter;  // who made it
    mode_t mode;
    const char* why;
  } cases[] = {
      {"AnotherUsersFolder", false, kOther, 0777, "belongs to another user"},
      {"AnotherUsersLink", true, kOther, 0700, "is another user's link"},
      {"OwnFolderOpenToAll", false, kHomeless, 0777, "may be written by others"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    fs::remove_all(state);
    const std::string planted = Folder(dir.File("planted"), c.planter, c.mode);
    if (c.link) {
      Link(planted, state, c.planter);
    } else {
      Folder(state, c.planter, c.mode);
    }
    const std::string ro = Folder(dir.File("ro"), 0, 0755);
    const std::string page = WriteBelow(ro, "p.html", S + "old" + E + "\n");
    Own(page, kHomeless);
    const std::string tag = dir.Write("site.tag", TagFileText(S, E, "NEW", {page}));
    ::chmod(tag.c_str(), 0644);

    std::string err;
    const int status = RunAndWait(
        Batch(tag), StartOptions{{"HOME", "XDG_STATE_HOME"}, -1, kHomeless, kHomeless}, &err);
    fs::remove_all(state);
    EXPECT_EQ(status, 1) << c.name << ": " << err;
    EXPECT_NE(err.find(state + " " + c.why), std::string::npos) << c.name << ": " << err;
    EXPECT_EQ(ReadBytes(page), S + "old" + E + "\n") << c.name;
    EXPECT_TRUE(fs::is_empty(planted)) << c.name;
  }
}

}  // namespace
}  // namespace wexpan::test
