// The two runs as the document drives them; the routing of each failure is
// the batch run's own and is tested with it.
#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "site/run_plan.h"
#include "site/run_report.h"
#include "storage/real_file_system.h"
#include "support/scripted_user_test.h"
#include "support/temp_dir.h"

namespace wexpan {
namespace {

// The file system every run of these tests works on.
RealFileSystem disk;

using test::ReadBytes;
using Lines = std::vector<std::string>;

class AllFilesTest : public test::ScriptedUserTest {
 protected:
  AllFilesTest() {
    doc_.tagStart = "<!-- s -->";
    doc_.tagEnd = "<!-- e -->";
    doc_.betweenText = "new\r\ntext";
    doc_.files.names = {dir_.Write("a.html", "a<!-- s -->old<!-- e -->b<!-- s --><!-- e -->"),
                        dir_.File("missing.html")};
  }

  // The run of the document on its own, as the command line and the window
  // plan it.
  std::optional<RunSummary> Run(bool clear, bool showSummary = true) {
    PlanOptions options;
    options.clear = clear;
    const RunPlan plan = PlanRun(std::span(&doc_, 1), std::vector<std::string>{""}, options, disk);
    ShowLines(plan.said, notices_);
    if (plan.refused) return std::nullopt;
    return RunAndReport(plan.Job(), notices_, {showSummary});
  }

  static std::vector<std::string> Unchanged(const TagDocument& doc) {
    std::vector<std::string> parts = {doc.tagStart, doc.tagEnd, doc.betweenText};
    parts.insert(parts.end(), doc.files.names.begin(), doc.files.names.end());
    return parts;
  }

  test::TempDir dir_;
  TagDocument doc_;
};

TEST_F(AllFilesTest, UpdatePutsBetweenTextIntoEveryBlock) {
  const auto before = Unchanged(doc_);
  EXPECT_EQ(Run(false)->blocks, 2);
  EXPECT_EQ(ReadBytes(dir_.File("a.html")),
            "a<!-- s -->new\r\ntext<!-- e -->b<!-- s -->new\r\ntext<!-- e -->");
  EXPECT_EQ(notices_.Lines(),
            (Lines{"info: The file " + dir_.File("missing.html") + " can't be found: -2147221488",
                   "info: Files updated: 1\r\n\r\nChanges made: 2"}));
  EXPECT_EQ(Unchanged(doc_), before);
}

TEST_F(AllFilesTest, EmptyLeavesTagsSideBySideAndKeepsBetweenText) {
  const auto before = Unchanged(doc_);
  EXPECT_EQ(Run(true)->blocks, 2);
  EXPECT_EQ(ReadBytes(dir_.File("a.html")), "a<!-- s --><!-- e -->b<!-- s --><!-- e -->");
  EXPECT_EQ(notices_.Lines().back(), "info: Files updated: 1\r\n\r\nChanges made: 2");
  EXPECT_EQ(Unchanged(doc_), before);
}

TEST_F(AllFilesTest, NoSummaryWhenNotAsked) {
  doc_.files.names.pop_back();
  Run(false, false);
  EXPECT_EQ(Run(true, false)->blocks, 2);
  EXPECT_EQ(notices_.Lines(), Lines{});
}

}  // namespace
}  // namespace wexpan
