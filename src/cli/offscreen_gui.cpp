/*
 * Makes a QGuiApplication on Qt's offscreen platform only when none exists, keeping it alive as
 * long as this object.
 */
#include "offscreen_gui.h"

#include <QGuiApplication>

namespace lmv::cli {

OffscreenGui::OffscreenGui() {
  if (QGuiApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "lumetrevisor-cli";
  static char* argv[] = {name, nullptr};
  app_ = std::make_unique<QGuiApplication>(argc, argv);
}

OffscreenGui::~OffscreenGui() = default;

}  // namespace lmv::cli
