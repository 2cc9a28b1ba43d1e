#include "gui/single_instance.h"

#include <QLocalSocket>
#include <unistd.h>

namespace lmv::gui {
namespace {

constexpr int kWaitMilliseconds = 3000;
constexpr char kTaken[] = "taken\n";

}  // namespace

QString SingleInstance::defaultName() {
  const QString named = qEnvironmentVariable("LUMETREVISOR_INSTANCE");
  return named.isEmpty() ? QStringLiteral("lumetrevisor-%1").arg(::getuid()) : named;
}

bool SingleInstance::handOver(const QString& name, const QString& file) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(kWaitMilliseconds)) return false;
  // One line, the file's path in UTF-8; the running program answers when it
  // has taken it.
  socket.write(file.toUtf8() + '\n');
  if (!socket.waitForBytesWritten(kWaitMilliseconds)) return false;
  while (!socket.canReadLine())
    if (!socket.waitForReadyRead(kWaitMilliseconds)) return false;
  return socket.readLine() == kTaken;
}

SingleInstance::SingleInstance(QString name, QObject* parent) : QObject(parent), name_(std::move(name)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

bool SingleInstance::listen() {
  if (server_.listen(name_)) return true;
  // Nobody answered handOver on this name: what is there is left over.
  QLocalServer::removeServer(name_);
  return server_.listen(name_);
}

void SingleInstance::onConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (!socket->canReadLine()) return;
      const QString file = QString::fromUtf8(socket->readLine()).chopped(1);
      socket->write(kTaken);
      socket->flush();
      emit fileHanded(file);
    });
  }
}

}  // namespace lmv::gui
