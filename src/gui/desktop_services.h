#pragma once
// What the windows of the desktop program share, handed to each feature in
// one piece: the user-interface host, the meter session, the settings, the
// texts, the file chooser, the main window the feature's windows belong
// to, and the record clock. DesktopApp owns all of them and outlives every feature.
namespace lmv {
struct AppSettings;
class LanguageTable;
class MeterSession;
class RecordClock;
}  // namespace lmv

class QWidget;

namespace lmv::gui {

class QtFileChooser;
class QtUiHost;

struct DesktopServices {
  QtUiHost& host;
  MeterSession& session;
  AppSettings& settings;
  const LanguageTable& texts;
  QtFileChooser& chooser;
  QWidget* mainWindow;
  // The clock the recording and the paste capture read (a test's own).
  RecordClock& recordClock;
};

}  // namespace lmv::gui
