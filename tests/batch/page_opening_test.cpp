// How a run reaches its pages: each opened once, through the folder it
// found the first of them in, whatever that folder's name leads to later.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "batch/run.h"
#include "support/faulty_file_system.h"
#include "support/outcome_recorder.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

namespace fs = std::filesystem;
using test::FaultyFileSystem;
using test::ReadBytes;
using test::TempDir;
using Call = FaultyFileSystem::Call;
using Event = FaultyFileSystem::Event;

const std::string S = "<!--s-->";
const std::string E = "<!--e-->";

std::string Page(const std::string& nav) { return "<p>top</p>\n" + S + nav + E + "\n"; }

// A page read, rewritten and locked is opened once and never looked up by
// its whole name; its folder is looked up once for all its pages. A page
// listed twice is taken again for its second listing, after the first is
// in place.
TEST(PageOpening, EachPageIsOpenedOnceAndItsFolderWalkedOnce) {
  struct {
    const char* name;
    bool checkOnly;
    const char* text;  // the new text; "old" leaves the pages as they are
    const char* outcomes;
  } cases[] = {
      {"Check", true, "new", "a.html would change, b.html would change, c.html would change"},
      {"UpToDate", false, "old", "a.html up to date, b.html up to date, c.html up to date"},
      {"Rewrite", false, "new", "a.html written, b.html written, c.html written"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    fs::create_directory(dir.File("sub"));
    std::vector<std::string> names;
    for (const char* page : {"a.html", "b.html", "c.html"}) {
      names.push_back(dir.Write(std::string("sub/") + page, Page("old")));
    }
    std::mutex mutex;
    std::map<std::string, int> opened, lookedUp;  // by last part of the name
    FaultyFileSystem faulty([&](const Event& e, std::size_t&) {
      const std::lock_guard<std::mutex> lock(mutex);
      if (e.call == Call::OpenIn || e.call == Call::OpenPath) ++opened[e.name];
      if (e.call == Call::FactsOfPath) ++lookedUp[e.name];
      return 0;
    });
    const std::vector<ListedFile> files = AsListed(names);
    RunJob job{faulty, files, S, E, c.text};
    job.checkOnly = c.checkOnly;
    test::OutcomeRecorder outcomes;
    RunFiles(job, outcomes);
    EXPECT_EQ(outcomes.Joined(), c.outcomes) << c.name;
    for (const char* page : {"a.html", "b.html", "c.html"}) {
      EXPECT_EQ(opened[page], 1) << c.name << ": " << page;
      EXPECT_EQ(lookedUp[page], 0) << c.name << ": " << page;
    }
    EXPECT_EQ(lookedUp["sub"], 1) << c.name;
  }
}

// The user renames the pages' folder and puts a link to another folder
// under its name while a run is between two of its pages. The run goes on
// in the folder it found, without looking the folder's name up again: the
// page there is written, and the file of the same name behind the link is
// left as it was.
TEST(PageOpening, FolderSwappedForALinkMidRunKeepsTheRunWhereItWas) {
  TempDir dir;
  fs::create_directory(dir.File("site"));
  fs::create_directory(dir.File("other"));
  const std::string first = dir.Write("site/a.html", Page("old"));
  const std::string second = dir.Write("site/b.html", Page("old"));
  const std::string theirs = dir.Write("other/b.html", "x" + Page("theirs") + "y");
  bool swapped = false;
  int lookedUpAgain = 0;  // lookups of the folder's name after the swap
  FaultyFileSystem faulty([&](const Event& e, std::size_t&) {
    if (e.call == Call::CreateIn && e.name.starts_with(".a.html.wexpan-") && !swapped) {
      swapped = true;
      fs::rename(dir.File("site"), dir.File("moved"));
      fs::create_directory_symlink("other", dir.File("site"));
    }
    const bool lookup = e.call == Call::FactsOfPath || e.call == Call::ReadLink ||
                        e.call == Call::OpenFolder || e.call == Call::OpenPath;
    if (swapped && lookup && e.name == "site") ++lookedUpAgain;
    return 0;
  });
  const std::vector<ListedFile> files = AsListed({first, second});
  RunJob job{faulty, files, S, E, "new"};
  test::OutcomeRecorder outcomes;
  RunFiles(job, outcomes);
  EXPECT_EQ(outcomes.Joined(), "a.html written, b.html written");
  EXPECT_TRUE(swapped);
  EXPECT_EQ(lookedUpAgain, 0);
  EXPECT_EQ(ReadBytes(dir.File("moved/a.html")), Page("new"));
  EXPECT_EQ(ReadBytes(dir.File("moved/b.html")), Page("new"));
  EXPECT_EQ(ReadBytes(theirs), "x" + Page("theirs") + "y");
}

}  // namespace
}  // namespace wexpan
