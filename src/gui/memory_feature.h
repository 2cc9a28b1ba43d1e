#pragma once
// Option > Read Memory Data put together: the memory-download window, its
// logic and the wiring between them, and the confirmed folder and file name
// kept in the settings.
#include <QObject>
#include <functional>
#include <memory>

#include "files/csv_text.h"
#include "gui/desktop_services.h"

namespace lmv {
class MemoryDialog;
}

namespace lmv::gui {

class MemoryWindow;

class MemoryFeature : public QObject {
 public:
  // The window is made on services.mainWindow, which owns it.
  explicit MemoryFeature(const DesktopServices& services);
  // A download still running is stopped and joined.
  ~MemoryFeature() override;

  // Opens the dialog on the connected meter; done is called once it has
  // closed.
  void run(std::function<void()> done);

  MemoryWindow& window() { return *window_; }
  MemoryDialog& dialog() { return *dialog_; }

 // The CSV files' character set the next download writes.
  void setCsvEncoding(CsvEncoding encoding) { csvEncoding_ = encoding; }

 private:
  CsvEncoding csvEncoding_ = CsvEncoding::Locale;
  DesktopServices services_;
  MemoryWindow* window_;
  // Draws into window_: goes before the window does.
  std::unique_ptr<MemoryDialog> dialog_;
};

}  // namespace lmv::gui
