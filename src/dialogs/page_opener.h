// Opening a page in the desktop's program for it, and its folder in the
// file manager: a seam, so that tests record what would open instead of
// launching programs.
#pragma once

#include <string>

namespace wexpan {

class PageOpener {
 public:
  virtual ~PageOpener() = default;
  // Opens the page at `path` in the program the desktop has for it.
  virtual void Open(const std::string& path) = 0;
  // Opens the folder that holds `path`.
  virtual void ShowInFolder(const std::string& path) = 0;
};

// The desktop's own: QDesktopServices. A page or folder the desktop cannot
// open is said in an information box over `notices`' window.
class Notices;
class DesktopPageOpener : public PageOpener {
 public:
  explicit DesktopPageOpener(Notices& notices) : notices_(notices) {}
  void Open(const std::string& path) override;
  void ShowInFolder(const std::string& path) override;

 private:
  Notices& notices_;
};

}  // namespace wexpan
