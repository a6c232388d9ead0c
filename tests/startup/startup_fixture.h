// A small site for start-up tests: a tag file naming two pages, and the
// notices that record every box.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "document/tag_formats.h"
#include "startup/startup.h"
#include "storage/real_file_system.h"
#include "support/scripted_user_test.h"
#include "support/temp_dir.h"
#include "support/typed_words.h"

namespace wexpan::test {

// Each page holds its content between these two tags; Page puts them around the content.
inline const std::string kStart = "<!-- menu -->";
inline const std::string kEnd = "<!-- /menu -->";
inline const std::string kBetween = "<a href=\"/\">Home</a>";

// Tests compare whole files byte for byte, so pages use CRLF line ends, e.g. Page("x") is
// "<p>top</p>\r\n<!-- menu -->x<!-- /menu -->\r\n<p>end</p>".
inline std::string Page(const std::string& content) {
  return "<p>top</p>\r\n" + kStart + content + kEnd + "\r\n<p>end</p>";
}

class StartupTest : public ScriptedUserTest {
 protected:
  StartupTest()
      : pageA_(dir_.Write("a.html", Page("old a"))), pageB_(dir_.Write("b.html", Page("old b"))) {
    // The tag file is written after both pages, since it lists their full paths.
    WriteTagFile(kStart, kEnd, {pageA_, pageB_});
  }

  // Writes site.tag with the given tags, kBetween and names.
  void WriteTagFile(const std::string& start, const std::string& end,
                    const std::vector<std::string>& names) {
    TagDocument doc;
    doc.tagStart = start;
    doc.tagEnd = end;
    doc.betweenText = kBetween;
    doc.files.names = names;
    SaveTagFile(disk_, doc, tagFile_);
  }

  // Each call reuses doc_ and adds to notices_, so looping tests clear notices_.calls between
  // cases.
  StartupOutcome Run(const std::string& commandLine) {
    return RunStartup(context_, Words(commandLine), doc_, notices_);
  }

  std::string TagWords() const { return "/tag/" + tagFile_ + "/tag/"; }

  // Declared before pageA_, pageB_ and tagFile_, whose initializers write into it.
  TempDir dir_;
  std::string pageA_;
  std::string pageB_;
  std::string tagFile_ = dir_.File("site.tag");
  RealFileSystem disk_;
  // Built on disk_, which is declared just above it.
  const RunContext context_{disk_};
  TagDocument doc_;
};

}  // namespace wexpan::test
