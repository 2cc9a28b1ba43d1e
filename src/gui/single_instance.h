#pragma once
// One desktop program per user at a time, so that two never compete for the
// meter: a second start (a file double-clicked in a file manager) hands its
// file to the running program over a local socket and ends; the running
// program opens it.
#include <QLocalServer>
#include <QObject>
#include <QString>

namespace lmv::gui {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The socket's name: LUMETREVISOR_INSTANCE, else one per user.
  static QString defaultName();

  // True when a program listens on name and took the file (empty: nothing
  // to open, the running window is shown); this start then ends.
  static bool handOver(const QString& name, const QString& file);

  explicit SingleInstance(QString name, QObject* parent = nullptr);

  // Listens for later starts; a socket left by a program that crashed is
  // taken over. False when it could not listen (the program runs alone).
  bool listen();

 signals:
  // A later start's file, absolute (empty: only show the window).
  void fileHanded(const QString& file);

 private:
  void onConnection();

  QString name_;
  QLocalServer server_;
};

}  // namespace lmv::gui
