#include "ui/adopt_commands.h"

#include <filesystem>
#include <optional>
#include <sstream>
#include <utility>

#include "adopt/adopt.h"
#include "dialogs/window_dialogs.h"
#include "site/notices.h"
#include "text/text.h"
#include "ui/document_commands.h"

namespace wexpan {

namespace {

// The command line's words for a box: without the program's name in front
// of each line, lines joined as a box joins them.
std::string BoxText(const std::string& said) {
  static const std::string kProgram = "Wexpan: ";
  std::string text;
  std::istringstream lines(said);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(kProgram, 0) == 0) line.erase(0, kProgram.size());
    if (!text.empty()) text += kNewLine;
    text += line;
  }
  return text;
}

}  // namespace

AdoptCommands::AdoptCommands(DocumentCommands& documents, Notices& notices, WindowDialogs& dialogs,
                             FileSystem& fs, WorkAside workAside)
    : documents_(documents),
      notices_(notices),
      dialogs_(dialogs),
      fs_(fs),
      workAside_(std::move(workAside)) {}

void AdoptCommands::AdoptSite() {
  FileDialogRequest ask;
  ask.kind = DialogKind::Folder;
  ask.title = "Adopt Site";
  std::optional<std::string> site = FirstChoice(dialogs_.ShowFileDialog(ask));
  if (!site) return;
  while (site->size() > 1 && site->back() == '/') site->pop_back();

  std::ostringstream out, err;
  std::vector<std::string> written;
  int status = 0;
  // The window has no current folder of the user's: names read as from
  // the site's own parent, as after "cd" there and "wexpan adopt SITE".
  const std::string parent = std::filesystem::path(*site).parent_path().string();
  const AdoptRequest request{*site, "", false, parent.empty() ? "/" : parent};
  // Ten thousand pages take seconds to read: the window keeps painting.
  workAside_([&] { status = wexpan::AdoptSite(request, fs_, out, err, &written); });
  if (status != 0) {
    notices_.ShowError(BoxText(err.str()));
    return;
  }
  if (written.empty()) {
    // Every page that holds a block was left out: the summary says why.
    dialogs_.ShowTextReport("No tag file was written.", err.str() + out.str());
    return;
  }
  const std::string tagFolder = std::filesystem::path(written.front()).parent_path().string();
  dialogs_.ShowTextReport(std::to_string(written.size()) +
                              (written.size() == 1 ? " tag file" : " tag files") +
                              " written into " + tagFolder + ".",
                          err.str() + out.str());
  OpenAdopted(tagFolder, written);
}

void AdoptCommands::OpenAdopted(const std::string& tagFolder,
                                const std::vector<std::string>& written) {
  // Several blocks are one site: the folder is its document.
  if (written.size() > 1 && openSite_ && openSite_(tagFolder)) return;
  documents_.OpenFile(written.front());
}

}  // namespace wexpan
