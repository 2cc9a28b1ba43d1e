#include "gui/single_instance.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace lmv::gui {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// One attempt's wait for each step of the exchange.
constexpr milliseconds kAttemptWait{3000};
// Between attempts while another start or end is under way.
constexpr unsigned long kRetryPauseMilliseconds = 50;
// A start that connects and never says what it wants is not waited for.
constexpr int kSilentStartMilliseconds = 10000;
// A handed file waits while a modal window is open; looked at again after.
constexpr int kModalCheckMilliseconds = 100;
constexpr char kTaken[] = "taken\n";
constexpr char kBusy[] = "busy\n";

int remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 1));
}

}  // namespace

QString SingleInstance::defaultName() {
  const QString named = qEnvironmentVariable("LUMETREVISOR_INSTANCE");
  return named.isEmpty() ? QStringLiteral("lumetrevisor-%1").arg(::getuid()) : named;
}

QString SingleInstance::socketPath(const QString& name) {
  if (name.contains(QLatin1Char('/'))) return name;
  // The runtime folder is the user's own (mode 0700): no one else can put
  // a socket or a lock of this name there.
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + QLatin1Char('/') + name;
}

SingleInstance::HandOver SingleInstance::handOver(const QString& name, const QString& file, milliseconds wait) {
  const Clock::time_point deadline = Clock::now() + wait;
  QLocalSocket socket;
  socket.connectToServer(socketPath(name));
  if (!socket.waitForConnected(remaining(deadline))) {
    const QLocalSocket::LocalSocketError e = socket.error();
    return e == QLocalSocket::ServerNotFoundError || e == QLocalSocket::ConnectionRefusedError ? HandOver::NoListener
                                                                                               : HandOver::NoAnswer;
  }
  // One line: the path, percent-encoded so that a line break in a file's
  // name cannot end it. The running program answers whether it took it.
  socket.write(QUrl::toPercentEncoding(file) + '\n');
  if (!socket.waitForBytesWritten(remaining(deadline))) return HandOver::NoAnswer;
  while (!socket.canReadLine())
    if (Clock::now() >= deadline || !socket.waitForReadyRead(remaining(deadline))) return HandOver::NoAnswer;
  const QByteArray answer = socket.readLine();
  if (answer == kTaken) return HandOver::Taken;
  return answer == kBusy ? HandOver::Busy : HandOver::NoAnswer;
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
  waitForModal_.setSingleShot(true);
  waitForModal_.setInterval(kModalCheckMilliseconds);
  connect(&waitForModal_, &QTimer::timeout, this, &SingleInstance::deliver);
}

SingleInstance::~SingleInstance() {
  // The socket goes first: a start that finds the lock free then finds no
  // socket of ours either. The lock file goes while it is still held (a
  // start that locked it meanwhile sees that it is no longer the file of
  // that name, see takeLock).
  server_.close();
  if (lockFd_ < 0) return;
  ::unlink(lockPath().constData());
  ::close(lockFd_);
}

QByteArray SingleInstance::lockPath() const { return QFile::encodeName(socketPath(name_) + QStringLiteral(".lock")); }

SingleInstance::Start SingleInstance::start(const QString& file, milliseconds patience) {
  const Clock::time_point deadline = Clock::now() + patience;
  for (;;) {
    switch (handOver(name_, file, std::min(kAttemptWait, milliseconds(remaining(deadline))))) {
      case HandOver::Taken:
        return Start::HandedOver;
      case HandOver::NoListener:
        // Nobody listens: either no program runs (the lock is free) or one
        // is between taking the lock and listening, or ending. Without a
        // lock file at all there is nothing to agree on: this one runs.
        if (listen() || lockFd_ >= 0 || lockUnavailable_) return Start::Running;
        break;
      case HandOver::Busy:
      case HandOver::NoAnswer:
        // A program runs: its socket is never taken from it.
        break;
    }
    if (Clock::now() >= deadline) return Start::Unanswered;
    QThread::msleep(kRetryPauseMilliseconds);
  }
}

bool SingleInstance::takeLock() {
  if (lockFd_ >= 0) return true;
  const QByteArray path = lockPath();
  // Close-on-exec: a program this one starts (a PDF viewer) must not keep
  // the lock after this one has gone.
  const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    lockUnavailable_ = true;
    return false;
  }
  // Locked, and still the file of that name: the program that held it may
  // have removed it between our open and our lock.
  struct stat locked {}, named {};
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &locked) != 0 || ::stat(path.constData(), &named) != 0 ||
      locked.st_dev != named.st_dev || locked.st_ino != named.st_ino) {
    ::close(fd);
    return false;
  }
  lockFd_ = fd;
  return true;
}

bool SingleInstance::listen() {
  if (server_.isListening()) return true;
  if (!takeLock()) return false;
  // The lock is ours, so whoever made a socket of this name has gone.
  const QString path = socketPath(name_);
  QLocalServer::removeServer(path);
  return server_.listen(path);
}

void SingleInstance::onConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kSilentStartMilliseconds, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) return;
      // One line per start; anything after it is not listened to.
      disconnect(socket, &QLocalSocket::readyRead, this, nullptr);
      const QString file = QUrl::fromPercentEncoding(socket->readLine().chopped(1));
      const bool accepted = !accepting_ || accepting_();
      socket->write(accepted ? kTaken : kBusy);
      socket->flush();
      if (!accepted) return;
      // Opened from the event loop, not from inside this socket's signal:
      // what the opening asks runs an event loop of its own, in which the
      // other start's end deletes this socket.
      handed_.append(file);
      QTimer::singleShot(0, this, &SingleInstance::deliver);
    });
  }
}

void SingleInstance::deliver() {
  if (delivering_ || handed_.isEmpty()) return;
  // Taken just before the exit began (while its question was open): the
  // ending program opens nothing more.
  if (accepting_ && !accepting_()) {
    handed_.clear();
    return;
  }
  if (QApplication::activeModalWidget()) {
    waitForModal_.start();
    return;
  }
  delivering_ = true;
  const QString file = handed_.takeFirst();
  emit fileHanded(file);
  delivering_ = false;
  if (!handed_.isEmpty()) QTimer::singleShot(0, this, &SingleInstance::deliver);
}

}  // namespace lmv::gui
