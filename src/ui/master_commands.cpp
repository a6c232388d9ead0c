#include "ui/master_commands.h"

#include <filesystem>

#include "base/error.h"
#include "dialogs/window_dialogs.h"
#include "document/listed_names.h"
#include "document/master_text.h"
#include "site/notices.h"
#include "text/text.h"
#include "ui/document_view.h"

namespace wexpan {

namespace {

namespace stdfs = std::filesystem;

const FileFilter kMasterFiles{"Master Files", {"*.lbi", "*.htm", "*.html", "*.inc", "*.txt"}};

// The master's text on disk now; none when it cannot be read.
std::optional<std::string> MasterTextNow(FileSystem& fs, const std::string& path) {
  try {
    return ReadMasterText(fs, path);
  } catch (const WexpanError&) {
    return std::nullopt;
  }
}

}  // namespace

std::string MasterName(const std::string& chosenPath, const std::string& tagFile,
                       const std::string& currentFolder) {
  if (tagFile.empty()) return chosenPath;
  const stdfs::path chosen = stdfs::path(chosenPath).lexically_normal();
  const stdfs::path folder =
      stdfs::path(ResolveListedName(".", tagFile, currentFolder)).lexically_normal();
  // Below the root, the first folder tells whether the two belong together
  // (a site, a home): "../../../usr/share/x" would only break when the site
  // moves.
  const auto top = [](const stdfs::path& path) {
    auto part = path.begin();
    return part == path.end() || ++part == path.end() ? stdfs::path() : *part;
  };
  if (top(chosen).empty() || top(chosen) != top(folder)) return chosenPath;
  return chosen.lexically_relative(folder).string();
}

std::optional<std::string> LoadMasterText(FileSystem& fs, TagDocument& doc,
                                          const std::string& tagFile, Notices& notices) {
  if (doc.textFrom.empty()) return std::nullopt;
  try {
    return LoadMaster(fs, doc, tagFile, CurrentFolder(fs));
  } catch (const std::exception&) {
    notices.ShowError(ErrorText(CurrentFailure("Master")));
  }
  doc.betweenText.clear();
  doc.masterHead.clear();
  return std::nullopt;
}

bool SaveMasterText(FileSystem& fs, DocumentView& view, Notices& notices) {
  const TagDocument& doc = view.Document();
  const OpenDocument& file = view.CurrentFile();
  if (doc.textFrom.empty() || !file.MasterEdited()) return true;
  // The box never shows the master's head: it goes back in front of the
  // text, or the master would lose the charset its editor reads it in.
  const std::string text =
      std::string(file.MasterText() ? SplitMasterHead(*file.MasterText()).head : "") +
      doc.betweenText;
  // Typed and typed back: the master holds the text already.
  if (file.MasterText() == text) return true;
  const std::string path = MasterPath(doc, file.TagPath(), CurrentFolder(fs));
  // The owner may have saved the master from another editor since the
  // window read it: replacing that without a word would lose their work.
  if (MasterTextNow(fs, path) != file.MasterText() &&
      notices.AskYesNoCancel("The master file " + ShownName(path) +
                             " was changed by another program since Wexpan read it. Replace "
                             "its text with the text shown?") != Answer::Yes) {
    return false;
  }
  try {
    WriteMasterText(fs, path, text);
  } catch (const std::exception&) {
    notices.ShowError(ErrorText(CurrentFailure("Master")));
    return false;
  }
  view.SetMasterText(text);
  return true;
}

std::optional<std::string> TextToRun(FileSystem& fs, DocumentView& view, Notices& notices) {
  const TagDocument& doc = view.Document();
  const OpenDocument& file = view.CurrentFile();
  // A master that could not be read has no text to run with: the box's is
  // the only one there is.
  if (doc.textFrom.empty() || !file.MasterEdited() || !file.MasterText()) return doc.betweenText;
  const std::string master(SplitMasterHead(*file.MasterText()).text);
  if (master == doc.betweenText) return doc.betweenText;
  const std::string name = ShownName(doc.textFrom);
  switch (notices.AskYesNoCancel("The text shown is not saved to " + name +
                                 ". Save it there before the run?" + kNewLine + kNewLine +
                                 "Yes saves it to " + name + " and runs with it; No runs with " +
                                 "the text " + name + " holds; Cancel runs nothing.")) {
    case Answer::Yes:
      if (!SaveMasterText(fs, view, notices)) return std::nullopt;
      return view.Document().betweenText;
    case Answer::No:
      return master;
    case Answer::Cancel:
      break;
  }
  return std::nullopt;
}

MasterCommands::MasterCommands(DocumentView& view, Notices& notices, WindowDialogs& dialogs,
                               FileSystem& fs)
    : view_(view), notices_(notices), dialogs_(dialogs), fs_(fs) {}

void MasterCommands::TakeTextFromFile() {
  const std::optional<std::string> chosen = FirstChoice(
      dialogs_.ShowFileDialog(TypedRequest(DialogKind::Open, "Take Text from File", kMasterFiles)));
  if (!chosen) return;
  std::string text;
  try {
    text = ReadMasterText(fs_, *chosen);
  } catch (const std::exception&) {
    notices_.ShowError(ErrorText(CurrentFailure("Master")));
    return;
  }
  view_.SetTextSource(MasterName(*chosen, view_.CurrentFile().TagPath(), CurrentFolder(fs_)),
                      std::string(SplitMasterHead(text).text));
  view_.SetMasterText(std::move(text));
}

void MasterCommands::KeepTextInTagFile() {
  if (view_.Document().textFrom.empty()) return;
  view_.SetTextSource({}, view_.Document().betweenText);
  view_.SetMasterText(std::nullopt);
}

}  // namespace wexpan
