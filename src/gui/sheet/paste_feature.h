#pragma once
// Option > Paste Record Data to Excel put together: the paste dialog's logic
// on the office, and its two windows, made the first time the dialog is
// shown.
#include <functional>
#include <memory>

#include "gui/desktop_services.h"
#include "sheet/paste_dialog.h"

namespace lmv::gui {

class ExcelOpenWindow;
class PasteWindow;

class PasteFeature {
 public:
  // The office is reached over the pipe LUMETREVISOR_OFFICE_PIPE names.
  // closed: the dialog has been hidden.
  PasteFeature(const DesktopServices& services, PasteHooks hooks, std::function<void()> closed);
  // The windows go first, then the logic, whose capture and connect threads
  // are joined. The office and the user's documents stay open.
  ~PasteFeature();
  PasteFeature(const PasteFeature&) = delete;
  PasteFeature& operator=(const PasteFeature&) = delete;

  // Makes the windows on the main window and starts the logic; once.
  void createWindows();

  PasteDialog& dialog() { return *dialog_; }
  // Nothing until createWindows.
  PasteWindow* window() { return window_; }
  ExcelOpenWindow* openWindow() { return openWindow_; }

 private:
  QWidget* mainWindow_;
  std::unique_ptr<PasteDialog> dialog_;
  PasteWindow* window_ = nullptr;
  ExcelOpenWindow* openWindow_ = nullptr;
};

}  // namespace lmv::gui
