/*
 * Wires the memory-download window to its MemoryDialog logic: the window's OK, Cancel and folder
 * signals call the dialog, and run opens it with the saved folder and file name and a description
 * of the connected meter. When the dialog closes, the folder and file name it confirmed go back
 * into the settings before done runs.
 */
#include "gui/memory_feature.h"

#include "base/settings.h"
#include "files/csv_text.h"
#include "link/meter_session.h"
#include "memory/memory_dialog.h"
#include "gui/memory_window.h"
#include "monitor/value_codes.h"
#include "gui/qt_ui_host.h"
#include "ui/language_table.h"

namespace lmv::gui {

// window_ is made before dialog_, which draws into it; the member order keeps that order.
MemoryFeature::MemoryFeature(const DesktopServices& services)
    : services_(services),
      window_(new MemoryWindow(services.mainWindow)),
      dialog_(std::make_unique<MemoryDialog>(services.host, services.session.port, services.texts, *window_)) {
  connect(window_, &MemoryWindow::okClicked, this, [this] {
    dialog_->onOk(window_->folderText().toStdString(), window_->fileNameText().toStdString());
  });
  connect(window_, &MemoryWindow::cancelClicked, this, [this] { dialog_->onCancel(); });
  connect(window_, &MemoryWindow::folderChosen, this,
          [this](const QString& folder) { dialog_->onFolderChosen(folder.toStdString()); });
}

// dialog_ goes first, while window_, owned by the main window, still exists.
MemoryFeature::~MemoryFeature() { dialog_.reset(); }

void MemoryFeature::run(std::function<void()> done) {
  const AppSettings& settings = services_.settings;
  MemoryDownloadSource source;
  source.meter = services_.session.identity();
  // Readings are marked as foot-candles when the meter's unit code says so, lux otherwise.
  source.footCandle = services_.session.block.unitCode() == UnitFootCandle;
  source.symbols = csvSymbols(settings.decimalSymbol, settings.listSeparator);
  source.encoding = csvEncoding_;
  dialog_->open(settings.memoryFolder, settings.memoryFileName, source, [this, done = std::move(done)] {
    // What OK last accepted opens the dialog next time and goes into the
    // settings file.
    services_.settings.memoryFolder = dialog_->confirmedFolder();
    services_.settings.memoryFileName = dialog_->confirmedFileName();
    done();
  });
}

}  // namespace lmv::gui
