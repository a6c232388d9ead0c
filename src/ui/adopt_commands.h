// File > Adopt Site...: the tag files that keep a chosen site, written from
// the blocks its pages already have (adopt.h), the summary shown, and the
// result opened.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "storage/file_system.h"

namespace wexpan {

class DocumentCommands;
class Notices;
class WindowDialogs;

class AdoptCommands {
 public:
  // Runs `work` where it may take seconds without freezing the window, and
  // returns once it is done; it rethrows what `work` throws.
  using WorkAside = std::function<void(const std::function<void()>& work)>;

  // The result is opened through `documents`; pages are read and tag files
  // written through `fs`. All must outlive the commands.
  AdoptCommands(DocumentCommands& documents, Notices& notices, WindowDialogs& dialogs,
                FileSystem& fs, WorkAside workAside);

  // After the folder dialog: the site adopted into its blocks folder, the
  // summary shown in the report window, and the result opened: the folder
  // as a site's workspace when several tag files were written and a site
  // opener is set, else the first tag file (after the guard for unsaved
  // changes). A site that cannot be adopted is said in an error box, and
  // nothing is opened.
  void AdoptSite();
  // Opens a folder of tag files as one workspace; false when it cannot.
  void SetSiteOpener(std::function<bool(const std::string& folder)> openSite) {
    openSite_ = std::move(openSite);
  }

 private:
  // Opens what the adoption wrote into `tagFolder`.
  void OpenAdopted(const std::string& tagFolder, const std::vector<std::string>& written);

  DocumentCommands& documents_;
  Notices& notices_;
  WindowDialogs& dialogs_;
  FileSystem& fs_;
  WorkAside workAside_;
  std::function<bool(const std::string& folder)> openSite_;
};

}  // namespace wexpan
