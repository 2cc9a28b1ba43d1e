#pragma once
// One desktop program per user at a time, so that two never compete for the
// meter: a second start (a file double-clicked in a file manager) hands its
// file to the running program over a local socket and ends; the running
// program opens it.
//
// Who runs is decided by a lock file in the user's runtime folder, taken
// before the socket listens and held until the program ends (the system
// lets go of it when the process dies, however it dies). A start that
// cannot hand its file over and cannot take the lock knows that a program
// runs (or is starting or ending) and tries again; it never removes the
// socket of a program that holds the lock. The program removes both when it
// ends.
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <chrono>
#include <functional>

namespace lmv::gui {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The socket's name: LUMETREVISOR_INSTANCE, else one per user.
  static QString defaultName();
  // Where the socket of name is: name itself when it is a path, else in the
  // user's runtime folder. The lock file is this path and ".lock".
  static QString socketPath(const QString& name);

  // What one attempt to hand a file over came to.
  enum class HandOver {
    Taken,       // the running program took it
    Busy,        // a program listens but takes nothing now (it is ending)
    NoAnswer,    // a program listens but did not answer in time
    NoListener,  // nothing listens on the socket
  };
  static HandOver handOver(const QString& name, const QString& file, std::chrono::milliseconds wait);

  // How a start turned out.
  enum class Start {
    HandedOver,  // the running program took the file: this start ends
    Running,     // this start is the program: it listens for later ones
    Unanswered,  // a program runs but took nothing within the patience
  };

  explicit SingleInstance(QString name, QObject* parent = nullptr);
  ~SingleInstance() override;

  // The start-up: hands file (absolute; empty: only show the running
  // window) to the program that runs, else becomes the one that runs;
  // tries again while another start or end is under way, for at most
  // patience.
  Start start(const QString& file, std::chrono::milliseconds patience = std::chrono::minutes(1));

  // Takes the lock and listens (a socket left by a program that is gone is
  // removed first). False when another program holds the lock or the socket
  // cannot be made.
  bool listen();

  // While this says no (the program is ending), later starts are told to
  // wait, and take over once this program has gone.
  void setAccepting(std::function<bool()> accepting) { accepting_ = std::move(accepting); }

 signals:
  // A later start's file, absolute (empty: only show the window). Emitted
  // from the event loop, one file at a time and never while a modal window
  // (a question, a file dialog) is open, so that what the file's opening
  // asks is never asked inside another question.
  void fileHanded(const QString& file);

 private:
  void onConnection();
  void deliver();
  bool takeLock();
  QByteArray lockPath() const;

  QString name_;
  QLocalServer server_;
  int lockFd_ = -1;
  bool lockUnavailable_ = false;  // the lock file cannot be made
  std::function<bool()> accepting_;
  QStringList handed_;
  bool delivering_ = false;
  QTimer waitForModal_;
};

}  // namespace lmv::gui
