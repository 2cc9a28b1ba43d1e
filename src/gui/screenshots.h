#pragma once
// --screenshots DIR: the program's windows as the manuals show them, grabbed
// once in English and once in Japanese on the demo meter, for machines
// without a display (QT_QPA_PLATFORM=offscreen). Each picture is written as
// NAME-en.png and NAME-ja.png.
#include <QString>
#include <functional>

namespace lmv::gui {

class DesktopApp;

// Takes main-window (monitoring, a short recording in the list), main-graph,
// settings-connection, settings-record, settings-save, zero-adjust, memory,
// paste, survey-setup, survey-plan, survey-map and analysis in both
// languages, then calls done with true, or with false and the picture whose
// window did not come within the limit.
void takeScreenshots(DesktopApp& app, const QString& directory,
                     std::function<void(bool ok, const QString& problem)> done);

}  // namespace lmv::gui
