// A start of the program reduced to its hand-over, as the desktop program's
// main makes it: `lmv_instance_probe FILE` either hands FILE to the program
// already running (exit 0) or becomes the running program, which prints "owner", then "opened FILE" for its own file
// and for every file handed to it, until its standard input ends.
#include <QApplication>
#include <QFileInfo>
#include <QSocketNotifier>
#include <cstdio>
#include <unistd.h>

#include "gui/single_instance.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) return 2;
  const QString file = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
  lmv::gui::SingleInstance instance(lmv::gui::SingleInstance::defaultName());
  switch (instance.start(file)) {
    case lmv::gui::SingleInstance::Start::HandedOver: return 0;
    case lmv::gui::SingleInstance::Start::Unanswered: return 1;
    case lmv::gui::SingleInstance::Start::Running: break;
  }
  const auto opened = [](const QString& f) {
    std::printf("opened %s\n", qPrintable(f));
    std::fflush(stdout);
  };
  std::printf("owner %d\n", int(::getpid()));
  opened(file);
  QObject::connect(&instance, &lmv::gui::SingleInstance::fileHanded, opened);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char c;
    if (::read(STDIN_FILENO, &c, 1) <= 0) app.quit();
  });
  return app.exec();
}
