#include "document/job_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "base/error.h"
#include "text/block_scanner.h"
#include "text/tag_splice.h"

namespace wexpan {
namespace {

const std::string kBlank = "Tags can't resolve to blank spaces";
const std::string kEqual = "Tag Start must be different from Tag End!";
const std::string kAgain = ": a second run would end the block there and change the pages again.";
const std::string kShared =
    ": with shared end tags a second run would take it for the start of another block and fail "
    "the pages.";
const std::string kFootItem = "<!-- #BeginLibraryItem \"/Library/foot.lbi\" -->";
const std::string kLibraryEnd = "<!-- #EndLibraryItem -->";
const std::string kEndHoldsStart =
    "Tag End holds Tag Start followed by the beginning of the text between and Tag End: "
    "a second run could find Tag End in front of a block and stop.";

struct JobCase {
  const char* name;
  std::string start;
  std::string end;
  std::string between;
  std::string refusal;  // empty: the job runs
  EndTagMode mode = EndTagMode::Strict;
};

void PrintTo(const JobCase& c, std::ostream* os) { *os << c.name; }

class JobRefusalTest : public testing::TestWithParam<JobCase> {};

TEST_P(JobRefusalTest, RefusesOnlyWhatASecondRunWouldChange) {
  const JobCase& c = GetParam();
  const std::optional<std::string> refusal = JobRefusal(c.start, c.end, c.between, c.mode);
  EXPECT_EQ(refusal.value_or(""), c.refusal)
      << "JobRefusal(\"" << c.start << "\", \"" << c.end << "\", \"" << c.between << "\""
      << (c.mode == EndTagMode::Shared ? ", shared end tag)" : ")");
}

INSTANTIATE_TEST_SUITE_P(
    Jobs, JobRefusalTest,
    testing::Values(
        JobCase{"TypicalComments", "<!-- menu -->", "<!-- /menu -->", "<a href=\"x\">Home</a>", ""},
        JobCase{"ClearIsTheEmptyBetweenText", "<!-- menu -->", "<!-- /menu -->", "", ""},
        JobCase{"EndTagBeginsWithStartTag", "<!-- m", "<!-- m end -->", "x", ""},
        JobCase{"SpacesInsideTags", " <!-- a b --> ", " <!-- c d --> ", " ", ""},
        JobCase{"BetweenHoldsStartTagOnly", "<s>", "<e>", "a<s>b<s>", ""},
        JobCase{"TabIsNotBlank", "\t", "<e>", "", ""},
        // The end tag holds the start tag, but what stands left of it holds
        // the start tag too: no page can end its text with it.
        JobCase{"EndTagsLeftPartHoldsStartTag", "a", "aab", "b", ""},

        JobCase{"EmptyStartTag", "", "<e>", "x", kBlank},
        JobCase{"SpacesOnlyEndTag", "<s>", "   ", "x", kBlank},
        JobCase{"BlankComesBeforeEqual", "  ", "  ", "x", kBlank},
        JobCase{"EqualTags", "<!-- m -->", "<!-- m -->", "x", kEqual},
        JobCase{"EqualTagsOnAClear", "<!-- m -->", "<!-- m -->", "", kEqual},

        JobCase{"BetweenHoldsEndTag", "<s>", "<e>", "a<e>b",
                "The text between holds Tag End" + kAgain},
        JobCase{"StartTagEndsWithEndTag", "<s><e>", "<e>", "", "Tag Start holds Tag End" + kAgain},
        JobCase{"StartTagAndBetweenHoldEndTag", "<s><", "<e>", "e>",
                "Tag Start followed by the text between holds Tag End" + kAgain},
        JobCase{"BetweenAndEndTagHoldEndTagEarly", "<s>", "x-x", "x-",
                "The text between followed by Tag End holds Tag End before its own place" + kAgain},
        JobCase{"StartAndEndTagHoldEndTagEarlyOnAClear", "[a", "aa", "",
                "Tag Start followed by Tag End holds Tag End before its own place" + kAgain},
        JobCase{
            "AllThreeHoldEndTagEarly", "[a", "abab", "b",
            "Tag Start, the text between and Tag End hold Tag End before its own place" + kAgain},
        JobCase{"EndTagHoldsStartTagAndBeginningOfBetween", "<m>", "]<m>]", "]x", kEndHoldsStart},
        JobCase{"EndTagHoldsStartTagAndBeginningOfEndTag", "b", "aba", "", kEndHoldsStart},

        // Shared end tags: the end tag is looked for behind the start tag
        // only, and end tags in front of a block are passed over.
        JobCase{"SharedTypicalLibraryItem", "<!-- #BeginLibraryItem \"/Library/foot.lbi\" -->",
                "<!-- #EndLibraryItem -->", "<p>(c)</p>", "", EndTagMode::Shared},
        JobCase{"SharedStartTagEndsWithEndTag", "<s><e>", "<e>", "", "", EndTagMode::Shared},
        JobCase{"SharedStartAndBetweenHoldEndTag", "<s><", "<e>", "e>", "", EndTagMode::Shared},
        JobCase{"SharedEndTagHoldsStartTag", "<m>", "]<m>]", "]x", "", EndTagMode::Shared},
        JobCase{"SharedBetweenHoldsEndTag", "<s>", "<e>", "a<e>b",
                "The text between holds Tag End" + kAgain, EndTagMode::Shared},
        JobCase{"SharedBetweenAndEndTagHoldEndTagEarly", "<s>", "x-x", "x-",
                "The text between followed by Tag End holds Tag End before its own place" + kAgain,
                EndTagMode::Shared},
        // A start tag of the same convention inside a block fails the page
        // in shared mode, so a between text may not hold one.
        JobCase{"SharedBetweenHoldsStartTag", "<s>", "<e>", "a<s>b",
                "The text between holds Tag Start" + kShared, EndTagMode::Shared},
        JobCase{"SharedBetweenHoldsAnotherLibraryItem", kFootItem, kLibraryEnd,
                "<!-- #BeginLibraryItem \"/Library/head.lbi\" -->",
                "The text between holds Tag Start's text up to its first double quote" + kShared,
                EndTagMode::Shared},
        JobCase{"SharedBetweenHoldsLessThanTheConvention", kFootItem, kLibraryEnd,
                "<!-- #BeginLibraryItem /Library/head.lbi -->", "", EndTagMode::Shared},
        JobCase{"SharedQuoteOnlyInBetween", "<s>", "<e>", "<s\">", "", EndTagMode::Shared},
        JobCase{"SharedEqualTags", "<!-- m -->", "<!-- m -->", "x", kEqual, EndTagMode::Shared},
        JobCase{"SharedBlankTag", "<s>", " ", "x", kBlank, EndTagMode::Shared}),
    [](const testing::TestParamInfo<JobCase>& info) { return std::string(info.param.name); });

// The run of the job on `page`, or nothing when it fails.
std::optional<std::string> RunJob(const std::string& start, const std::string& end,
                                  const std::string& between, const std::string& page,
                                  EndTagMode mode) {
  std::string result;
  std::int64_t count = 0;
  try {
    UpdateTags(start, end, between, result, page, count, mode);
  } catch (const WexpanError&) {
    return std::nullopt;
  }
  return result;
}

// A page that one run rewrites and a second run then changes again or fails on.
bool RunsTwiceDifferently(const std::string& start, const std::string& end,
                          const std::string& between, const std::string& page, EndTagMode mode) {
  const auto once = RunJob(start, end, between, page, mode);
  if (!once) return false;
  const auto twice = RunJob(start, end, between, *once, mode);
  return !twice || *twice != *once;
}

// Every text over `letters` of `minSize` to `maxSize` letters.
std::vector<std::string> AllTexts(const std::string& letters, std::size_t minSize,
                                  std::size_t maxSize) {
  std::vector<std::string> all;
  std::vector<std::string> size = {""};
  for (std::size_t n = 0; n <= maxSize; ++n) {
    if (n >= minSize) all.insert(all.end(), size.begin(), size.end());
    std::vector<std::string> longer;
    for (const auto& text : size) {
      for (char c : letters) longer.push_back(text + c);
    }
    size.swap(longer);
  }
  return all;
}

// An end tag rule, and the two letters tags and between texts are made of.
// A double quote as a letter gives start tags whose convention is shorter
// than the tag, as well as tags without one.
struct Alphabet {
  EndTagMode mode;
  std::string letters;
  const char* name;
};

void PrintTo(const Alphabet& a, std::ostream* os) { *os << a.name; }

class JobRefusalByMode : public testing::TestWithParam<Alphabet> {};

// Every job with tags of one to three letters and a between text of up to
// three, over two letters, against every page of up to six letters over
// those two and a third. A page that shows a refused job's fault needs at
// most twice the end tag and the start tag and one letter outside the tags,
// so six letters find one for every job refused here.
TEST_P(JobRefusalByMode, AcceptsExactlyTheJobsASecondRunLeavesAlone) {
  const EndTagMode mode = GetParam().mode;
  const std::string& letters = GetParam().letters;
  const auto tags = AllTexts(letters, 1, 3);
  const auto betweens = AllTexts(letters, 0, 3);
  const auto pages = AllTexts(letters + "c", 0, 6);
  int refused = 0;
  int accepted = 0;
  for (const auto& start : tags) {
    for (const auto& end : tags) {
      if (start == end) continue;
      for (const auto& between : betweens) {
        const auto refusal = JobRefusal(start, end, between, mode);
        const std::string job = "job \"" + start + "\", \"" + end + "\", \"" + between + "\"";
        std::optional<std::string> damaged;
        for (const auto& page : pages) {
          if (RunsTwiceDifferently(start, end, between, page, mode)) {
            damaged = page;
            break;
          }
        }
        if (refusal) {
          ++refused;
          EXPECT_TRUE(damaged) << job << " is refused (" << *refusal
                               << ") but every page is stable";
        } else {
          ++accepted;
          EXPECT_FALSE(damaged) << job << " is accepted but changes page \"" << damaged.value_or("")
                                << "\" again on a second run";
        }
      }
    }
  }
  // Both sides are well represented, so neither direction passes trivially.
  EXPECT_GT(refused, 300);
  EXPECT_GT(accepted, 500);
}

// Longer tags, pages built from the tags, the between text and stray
// letters, so that they hold blocks, tags in odd places and near misses.
TEST_P(JobRefusalByMode, AcceptedJobsLeaveRandomPagesAloneOnASecondRun) {
  const EndTagMode mode = GetParam().mode;
  const std::string& letters = GetParam().letters;
  std::mt19937 random(20240611);
  auto text = [&](std::size_t minSize, std::size_t maxSize) {
    std::string t(std::uniform_int_distribution<std::size_t>(minSize, maxSize)(random), 'a');
    for (char& c : t) c = letters[random() % 2];
    return t;
  };
  int pagesRewritten = 0;
  for (int job = 0; job < 3000; ++job) {
    const std::string start = text(1, 6), end = text(1, 6), between = text(0, 6);
    if (JobRefusal(start, end, between, mode)) continue;
    for (int n = 0; n < 40; ++n) {
      std::string page;
      for (int piece = std::uniform_int_distribution<int>(0, 6)(random); piece > 0; --piece) {
        switch (random() % 5) {
          case 0:
            page += start;
            break;
          case 1:
            page += end;
            break;
          case 2:
            page += between;
            break;
          case 3:
            page += 'c';
            break;
          default:
            page += text(1, 3);
        }
      }
      const auto once = RunJob(start, end, between, page, mode);
      if (!once) continue;
      if (*once != page) ++pagesRewritten;
      EXPECT_EQ(RunJob(start, end, between, *once, mode), once)
          << "job \"" << start << "\", \"" << end << "\", \"" << between << "\" on page \"" << page
          << "\"";
    }
  }
  EXPECT_GT(pagesRewritten, 1000);
}

// --- Runs of several jobs over the same pages ---------------------------------

struct Job {
  std::string start, end, between;
  EndTagMode mode = EndTagMode::Strict;
};

// The page after every job in turn, or nothing when one of them fails it
// (a failed page is left as it was): the tag files run one after another.
std::optional<std::string> RunJobs(const std::vector<Job>& jobs, const std::string& page) {
  std::string text = page;
  for (const Job& job : jobs) {
    const auto next = RunJob(job.start, job.end, job.between, text, job.mode);
    if (!next) return std::nullopt;
    text = *next;
  }
  return text;
}

std::optional<std::string> Refusal(const std::vector<Job>& jobs) {
  std::vector<RunBlock> blocks;
  std::vector<std::pair<std::size_t, std::size_t>> together;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    blocks.push_back({jobs[i].start, jobs[i].end, jobs[i].between, jobs[i].mode, "job"});
    for (std::size_t j = i + 1; j < jobs.size(); ++j) together.emplace_back(i, j);
  }
  return RunRefusal(blocks, together);
}

// The jobs as a run holds them, with the scanner of their tags.
struct RunAtOnce {
  explicit RunAtOnce(const std::vector<Job>& jobs) : blocks(BlocksOf(jobs)), scanner(blocks) {}
  static std::vector<BlockJob> BlocksOf(const std::vector<Job>& jobs) {
    std::vector<BlockJob> blocks;
    for (const Job& job : jobs) {
      blocks.push_back({job.start, job.end, job.between, job.mode, {}, nullptr});
    }
    return blocks;
  }
  // What one pass of a run does to a page: all blocks at once when the
  // scanner finds them apart, the page failed when it finds blocks that
  // overlap, else kind after kind.
  struct Pass {
    ScanResult how;
    std::optional<std::string> page;  // nothing: the page fails
  };
  Pass Splice(const std::vector<Job>& jobs, const std::string& page) const {
    std::vector<BlockSpan> spans;
    BlockOverlap overlap;
    const ScanResult how = scanner.Find(page, {}, spans, overlap);
    if (how == ScanResult::Overlap) return {how, std::nullopt};
    if (how == ScanResult::KindByKind) return {how, RunJobs(jobs, page)};
    std::string text;
    SpliceSpans(
        page, spans, blocks, [](const BlockJob& block) { return block.between; },
        [&](std::string_view piece) { text += piece; });
    return {how, text};
  }
  std::vector<BlockJob> blocks;
  BlockScanner scanner;
};

std::string Describe(const std::vector<Job>& jobs) {
  std::string said;
  for (const Job& job : jobs) {
    said += "(\"" + job.start + "\", \"" + job.end + "\", \"" + job.between + "\"" +
            (job.mode == EndTagMode::Shared ? ", shared" : "") + ") ";
  }
  return said;
}

// What the runs that the check accepted did to their pages.
struct AcceptedRuns {
  int pagesRewritten = 0;
  int pagesAtOnce = 0;
  int pagesOverlapping = 0;
  // A page of an accepted run: the one pass writes what the jobs one after
  // another write (or fails the page, where blocks of two kinds overlap and
  // one of them would be lost), and a second pass leaves it alone.
  void Check(const std::vector<Job>& run, const RunAtOnce& atOnceRun, const std::string& page) {
    const auto once = RunJobs(run, page);
    const RunAtOnce::Pass pass = atOnceRun.Splice(run, page);
    pagesAtOnce += pass.how == ScanResult::Spans;
    pagesOverlapping += pass.how == ScanResult::Overlap;
    if (pass.how != ScanResult::Overlap) {
      ASSERT_EQ(pass.page, once) << Describe(run) << "in one pass on page \"" << page << "\"";
    }
    if (!pass.page) return;
    pagesRewritten += *pass.page != page;
    const RunAtOnce::Pass again = atOnceRun.Splice(run, *pass.page);
    ASSERT_EQ(again.page, pass.page) << Describe(run) << "again on page \"" << page << "\"";
  }
};

// Every pair of jobs with tags of one or two letters and a between text of
// up to one, over three letters, against every page of up to four letters
// over those three and a fourth: a run of both that the check accepts leaves every
// page it rewrote alone on a second run (and never fails a page it could
// rewrite once).
TEST(RunRefusal, AcceptedPairsOfJobsLeaveEveryPageAloneOnASecondRun) {
  const auto tags = AllTexts("abc", 1, 2);
  const auto betweens = AllTexts("abc", 0, 1);
  const auto pages = AllTexts("abcd", 0, 4);
  std::vector<Job> jobs;
  for (const auto& start : tags) {
    for (const auto& end : tags) {
      for (const auto& between : betweens) {
        if (!JobRefusal(start, end, between)) jobs.push_back({start, end, between});
      }
    }
  }
  int accepted = 0;
  AcceptedRuns seen;
  for (const Job& first : jobs) {
    for (const Job& second : jobs) {
      const std::vector<Job> run = {first, second};
      if (Refusal(run)) continue;
      ++accepted;
      const RunAtOnce atOnceRun(run);
      for (const auto& page : pages) {
        seen.Check(run, atOnceRun, page);
        if (HasFatalFailure()) return;
      }
    }
  }
  EXPECT_GT(accepted, 100);
  EXPECT_GT(seen.pagesRewritten, 10000);
  EXPECT_GT(seen.pagesAtOnce, 10000);
}

// The same with shared end tags: every pair of kinds that close with one
// end tag (one or two letters, or the letter and a quote that makes the
// start tags' convention), each with its own start tag, over every page of
// up to five letters.
TEST(RunRefusal, AcceptedPairsSharingAnEndTagLeaveEveryPageAlone) {
  const auto starts = AllTexts("ab\"", 1, 3);
  const auto ends = AllTexts("ab", 1, 2);
  const auto betweens = AllTexts("ab\"", 0, 1);
  const auto pages = AllTexts("ab\"c", 0, 5);
  int accepted = 0;
  int refused = 0;
  AcceptedRuns seen;
  for (const auto& end : ends) {
    std::vector<Job> jobs;
    for (const auto& start : starts) {
      for (const auto& between : betweens) {
        if (!JobRefusal(start, end, between, EndTagMode::Shared)) {
          jobs.push_back({start, end, between, EndTagMode::Shared});
        }
      }
    }
    for (std::size_t i = 0; i < jobs.size(); i += 3) {
      for (std::size_t j = 1; j < jobs.size(); j += 5) {
        const std::vector<Job> run = {jobs[i], jobs[j]};
        if (Refusal(run)) {
          ++refused;
          continue;
        }
        ++accepted;
        const RunAtOnce atOnceRun(run);
        for (const auto& page : pages) {
          seen.Check(run, atOnceRun, page);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
  EXPECT_GT(accepted, 20);
  EXPECT_GT(refused, 20);
  EXPECT_GT(seen.pagesRewritten, 1000);
  EXPECT_GT(seen.pagesAtOnce, 1000);
}

// Three jobs with longer tags and texts, on pages built from their pieces:
// strict, with shared end tags that differ, and with one shared end tag
// for all three (the library convention).
TEST(RunRefusal, AcceptedRunsOfThreeJobsLeaveRandomPagesAlone) {
  struct Kind {
    EndTagMode mode;
    bool oneEndTag;
  };
  for (const Kind kind : {Kind{EndTagMode::Strict, false}, Kind{EndTagMode::Shared, false},
                          Kind{EndTagMode::Shared, true}}) {
    SCOPED_TRACE(kind.mode == EndTagMode::Strict ? "strict"
                 : kind.oneEndTag                ? "one shared end tag"
                                                 : "shared end tags");
    std::mt19937 random(20261213);
    auto text = [&](std::size_t minSize, std::size_t maxSize) {
      std::string t(std::uniform_int_distribution<std::size_t>(minSize, maxSize)(random), 'a');
      for (char& c : t) c = "abcd<\""[random() % (kind.mode == EndTagMode::Shared ? 6 : 5)];
      return t;
    };
    int accepted = 0;
    AcceptedRuns seen;
    for (int n = 0; n < 4000; ++n) {
      std::vector<Job> run;
      const std::string end = text(2, 5);
      for (int k = 0; k < 3; ++k) {
        run.push_back({text(2, 5), kind.oneEndTag ? end : text(2, 5), text(0, 5), kind.mode});
      }
      if (Refusal(run)) continue;
      ++accepted;
      const RunAtOnce atOnceRun(run);
      for (int p = 0; p < 30; ++p) {
        std::string page;
        for (int piece = std::uniform_int_distribution<int>(0, 8)(random); piece > 0; --piece) {
          const Job& job = run[random() % 3];
          switch (random() % 4) {
            case 0:
              page += job.start;
              break;
            case 1:
              page += job.end;
              break;
            case 2:
              page += job.between;
              break;
            default:
              page += text(1, 3);
          }
        }
        seen.Check(run, atOnceRun, page);
        if (HasFatalFailure()) return;
      }
    }
    EXPECT_GT(accepted, 100);
    EXPECT_GT(seen.pagesRewritten, 300);
    EXPECT_GT(seen.pagesAtOnce, 300);
  }
}

// What a refusal of a run of several tag files says: whose text holds whose
// tag.
TEST(RunRefusal, NamesTheTagFilesWhoseTextsMeet) {
  const std::vector<RunBlock> blocks = {
      {"<!-- menu -->", "<!-- /menu -->", "<!-- foot --><p>x", EndTagMode::Strict, "menu.tag"},
      {"<!-- foot -->", "<!-- /foot -->", "<p>(c)</p>", EndTagMode::Strict, "foot.tag"}};
  EXPECT_EQ(RunRefusal(blocks, {{0, 1}}),
            "The text between of menu.tag holds the start tag of foot.tag: a second run would "
            "change the pages again.");
  EXPECT_EQ(RunRefusal(blocks, {}), std::nullopt) << "tag files that share no page";
  const std::vector<RunBlock> same = {
      blocks[1], {"<!-- foot -->", "<!-- /foot -->", "y", EndTagMode::Strict, "foot2.tag"}};
  EXPECT_TRUE(RunRefusal(same, {{0, 1}})) << "two tag files for one block";
}

// Library items: each kind its own start tag, all closing with one end tag.
// They run together with shared end tags; without, the words name the
// setting; start tags that hold or run into each other stay refused.
TEST(RunRefusal, KindsThatShareAnEndTagRunTogetherWithSharedEndTags) {
  // RunBlock holds views: the texts live here.
  std::vector<std::string> keep;
  const auto library = [&](EndTagMode mode, const std::string& footText) {
    keep = {"<!-- #BeginLibraryItem \"/Library/head.lbi\" -->",
            "<!-- #BeginLibraryItem \"/Library/foot.lbi\" -->"};
    return std::vector<RunBlock>{{keep[0], kLibraryEnd, "<nav>menu</nav>", mode, "blocks/head.tag"},
                                 {keep[1], kLibraryEnd, footText, mode, "blocks/foot.tag"}};
  };
  EXPECT_EQ(RunRefusal(library(EndTagMode::Shared, "<p>(c)</p>"), {{0, 1}}), std::nullopt);
  EXPECT_EQ(RunRefusal(library(EndTagMode::Strict, "<p>(c)</p>"), {{0, 1}}),
            "The end tag of blocks/foot.tag holds the end tag of blocks/head.tag: a second run "
            "would change the pages again. Kinds of block that close with one end tag run "
            "together with shared end tags (\"shared-end-tag\" in each tag file, or "
            "--shared-end-tag).");
  // One text holding another kind's start tag: the next run finds a block there.
  EXPECT_EQ(RunRefusal(library(EndTagMode::Shared,
                               "<!-- #BeginLibraryItem \"/Library/head.lbi\" "
                               "-->"),
                       {{0, 1}}),
            "blocks/foot.tag: The text between holds Tag Start's text up to its first double "
            "quote: with shared end tags a second run would take it for the start of another "
            "block and fail the pages.");

  const std::vector<RunBlock> holding = {
      {"<!-- menu -->", "<!-- end -->", "a", EndTagMode::Shared, "menu.tag"},
      {"<!-- menu --><b>", "<!-- end -->", "b", EndTagMode::Shared, "bold.tag"}};
  EXPECT_EQ(RunRefusal(holding, {{0, 1}}),
            "The start tag of bold.tag holds the start tag of menu.tag: a second run would "
            "change the pages again.");
  const std::vector<RunBlock> runningInto = {
      {"<!-- m -->", "<!-- end -->", "a", EndTagMode::Shared, "m.tag"},
      {"-->x", "<!-- end -->", "b", EndTagMode::Shared, "x.tag"}};
  EXPECT_EQ(RunRefusal(runningInto, {{0, 1}}),
            "The start tag of m.tag ends with what the start tag of x.tag begins with: with a "
            "shared end tag a page could hold both at once.");
  const std::vector<RunBlock> textHoldsStart = {
      {"<!-- a -->", "<!-- end -->", "<!-- b -->", EndTagMode::Shared, "a.tag"},
      {"<!-- b -->", "<!-- end -->", "b", EndTagMode::Shared, "b.tag"}};
  EXPECT_EQ(RunRefusal(textHoldsStart, {{0, 1}}),
            "The text between of a.tag holds the start tag of b.tag: a second run would change "
            "the pages again.");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, JobRefusalByMode,
    testing::Values(Alphabet{EndTagMode::Strict, "ab", "Strict"},
                    Alphabet{EndTagMode::Shared, "ab", "SharedEndTag"},
                    Alphabet{EndTagMode::Shared, "a\"", "SharedEndTagWithQuotes"}),
    [](const testing::TestParamInfo<Alphabet>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wexpan
