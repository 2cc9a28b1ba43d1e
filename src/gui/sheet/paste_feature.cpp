#include "gui/sheet/paste_feature.h"

#include "gui/kit/dialog_units.h"
#include "link/meter_session.h"
#include "gui/qt_ui_host.h"
#include "gui/record/qt_file_chooser.h"
#include "record/record_clock.h"
#include "gui/sheet/excel_open_window.h"
#include "gui/sheet/paste_window.h"
#include "sheet/uno/uno_sheet_office.h"

namespace lmv::gui {
namespace {

// The paste dialog follows the main window this far below the top of its
// client area: over the lower half of the connection diagram and the status
// panel, clear of the monitor and of the record pages.
constexpr int kPasteDialogBelowClientDlu = 241;

}  // namespace

PasteFeature::PasteFeature(const DesktopServices& services, PasteHooks hooks, std::function<void()> closed)
    : mainWindow_(services.mainWindow),
      dialog_(std::make_unique<PasteDialog>(makeUnoSheetOffice(), services.host, services.texts,
                                            services.session.handOver, services.recordClock, services.chooser,
                                            services.settings, std::move(hooks), std::move(closed),
                                            dialogSize(0, kPasteDialogBelowClientDlu).height())) {}

PasteFeature::~PasteFeature() {
  delete window_;  // the question window goes with it
  window_ = nullptr;
  openWindow_ = nullptr;
  dialog_.reset();
}

void PasteFeature::createWindows() {
  if (window_) return;
  window_ = new PasteWindow(mainWindow_, *dialog_);
  openWindow_ = new ExcelOpenWindow(window_, dialog_->openDialog());
  dialog_->initialise();
}

}  // namespace lmv::gui
