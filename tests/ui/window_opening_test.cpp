// The window's steps while it opens run under the start-up's routing: a
// file that is not there ends the program, any other failure is reported
// and the next step follows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error.h"
#include "support/scripted_notices.h"
#include "ui/startup_window.h"

namespace wexpan::test {
namespace {

using Lines = std::vector<std::string>;
using Steps = std::vector<std::string>;

// Records each step by name; can be told to fail one of them.
class FakeWindow : public StartupWindow {
 public:
  // Each step's name, in call order.
  Steps steps;
  // The step that throws; an empty name matches none.
  std::string failingStep;
  ErrorRecord failure;

  void OpenNamedTagFile(const std::string&) override { Step("OpenNamedTagFile"); }
  void OpenNewDocument() override { Step("OpenNewDocument"); }
  void CentreLogo() override { Step("CentreLogo"); }

 private:
  // Recorded before throwing, so the failing step still shows in steps.
  void Step(const std::string& name) {
    steps.push_back(name);
    if (name == failingStep) throw WexpanError(failure);
  }
};

// Most failures are reported as an error, and opening goes on to CentreLogo and returns true.
// FileNotFound on OpenNewDocument stops at once with an info notice, and DeviceUnavailable on
// CentreLogo gives an info notice that holds the command-line words; both return false.
TEST(OpenWindow, FailingStepIsRoutedAsTheStartUpRoutesIt) {
  const Steps newDocument = {"OpenNewDocument", "CentreLogo"};
  const Steps namedFile = {"OpenNamedTagFile", "CentreLogo"};
  struct {
    const char* name;
    std::vector<std::string> words;
    bool onTagFile;
    std::string step;
    ErrorRecord failure;
    Steps steps;
    Lines notices;
    bool opened;
  } cases[] = {
      {"NoFailure", {}, false, "", {}, newDocument, {}, true},
      {"NewDocumentFails",
       {},
       false,
       "OpenNewDocument",
       {Failure::PathFileAccess, "x", {}},
       newDocument,
       {"error: Error:  Path/File access error 75"},
       true},
      {"NewDocumentNotFound",
       {},
       false,
       "OpenNewDocument",
       {Failure::FileNotFound, "x", {}},
       {"OpenNewDocument"},
       {"info: Couldn't find file specified in command-line: 53"},
       false},
      {"NamedOpeningFails",
       {"/tag/site.tag/tag/"},
       true,
       "OpenNamedTagFile",
       {Failure::InvalidArgument, "x", {}},
       namedFile,
       {"error: Error:  Invalid procedure call or argument 5"},
       true},
      {"LogoDeviceUnavailable",
       {"/tag/site.tag/tag/"},
       true,
       "CentreLogo",
       {Failure::DeviceUnavailable, "x", {}},
       namedFile,
       {"info: Couldn't find file specified in command-line: /tag/site.tag/tag/68"},
       false},
  };
  for (const auto& c : cases) {
    FakeWindow window;
    window.failingStep = c.step;
    window.failure = c.failure;
    ScriptedNotices notices;
    StartupOutcome outcome;
    outcome.runWindow = true;
    outcome.onTagFile = c.onTagFile;
    // No word is taken as an existing file.
    const Request request = ReadRequest(c.words, [](const std::string&) { return false; });
    // Whether the window is to go on running.
    EXPECT_EQ(OpenMainWindow(window, notices, request, outcome), c.opened) << c.name;
    EXPECT_EQ(window.steps, c.steps) << c.name;
    EXPECT_EQ(notices.Lines(), c.notices) << c.name;
  }
}

}  // namespace
}  // namespace wexpan::test
