#pragma once
// Fonts and PDF pages need a QGuiApplication. The command line makes one
// only for the commands that draw, on Qt's offscreen platform, so that a
// report is made the same on a machine without a display.
#include <memory>

class QGuiApplication;

namespace lmv::cli {

class OffscreenGui {
 public:
  OffscreenGui();
  ~OffscreenGui();
  OffscreenGui(const OffscreenGui&) = delete;
  OffscreenGui& operator=(const OffscreenGui&) = delete;

 private:
  std::unique_ptr<QGuiApplication> app_;
};

}  // namespace lmv::cli
