// A small site for start-up tests: a tag file naming two pages, the
// notices that record every box, and a window that records its steps.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "document/tag_formats.h"
#include "engine/error.h"
#include "startup/startup.h"
#include "support/scripted_user_test.h"
#include "support/temp_dir.h"

namespace wexpan::test {

// Records each window step by name; can be told to fail one of them.
class FakeWindow : public StartupWindow {
 public:
  std::vector<std::string> steps;
  std::string openedTagFile;  // the name OpenNamedTagFile was given
  std::string failingStep;
  ErrorRecord failure;

  void OpenNamedTagFile(const std::string& tagFile) override {
    openedTagFile = tagFile;
    Step("OpenNamedTagFile");
  }
  void OpenNewDocument() override { Step("OpenNewDocument"); }
  void CentreLogo() override { Step("CentreLogo"); }
  void UpdateVis() override { Step("UpdateVis"); }

 private:
  void Step(const std::string& name) {
    steps.push_back(name);
    if (name == failingStep) throw WexpanError(failure);
  }
};

inline const std::string kStart = "<!-- menu -->";
inline const std::string kEnd = "<!-- /menu -->";
inline const std::string kBetween = "<a href=\"/\">Home</a>";

inline std::string Page(const std::string& content) {
  return "<p>top</p>\r\n" + kStart + content + kEnd + "\r\n<p>end</p>";
}

class StartupTest : public ScriptedUserTest {
 protected:
  StartupTest()
      : pageA_(dir_.Write("a.html", Page("old a"))), pageB_(dir_.Write("b.html", Page("old b"))) {
    WriteTagFile(kStart, kEnd, {pageA_, pageB_});
  }

  // Writes site.tag with the given tags, kBetween and names.
  void WriteTagFile(const std::string& start, const std::string& end,
                    const std::vector<std::string>& names) {
    TagDocument doc;
    doc.TagStart = start;
    doc.TagEnd = end;
    doc.BetweenText = kBetween;
    doc.Files.Names = names;
    SaveTagFile(doc, tagFile_);
  }

  StartupOutcome Run(const std::string& commandLine) {
    return RunStartup(commandLine, doc_, notices_, window_);
  }

  std::string TagWords() const { return "/tag/" + tagFile_ + "/tag/"; }

  TempDir dir_;
  std::string pageA_;
  std::string pageB_;
  std::string tagFile_ = dir_.File("site.tag");
  TagDocument doc_;
  FakeWindow window_;
};

}  // namespace wexpan::test
