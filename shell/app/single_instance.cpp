#include "shell/app/single_instance.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QStringList>

namespace {

constexpr qint64 kMessageLimit = 1024 * 1024;
constexpr char kOpenPrefix[] = "open ";
constexpr char kActivateLine[] = "activate";

}  // namespace

long PeerUserId(qintptr socketDescriptor) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return -1;
  return static_cast<long>(credentials.uid);
}

QString SingleInstance::DefaultName() { return QStringLiteral("figurette-%1").arg(static_cast<qulonglong>(getuid())); }

SingleInstance::SingleInstance(const QString& name) : name_(name.isEmpty() ? DefaultName() : name) {}

SingleInstance::~SingleInstance() { server_.close(); }

bool SingleInstance::ForwardToRunningCopy(const QStringList& fileNames, int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(timeoutMs)) return false;
  if (PeerUserId(socket.socketDescriptor()) != static_cast<long>(getuid())) return false;
  QByteArray message;
  for (const QString& fileName : fileNames) {
    if (!fileName.isEmpty()) message += kOpenPrefix + fileName.toUtf8() + '\n';
  }
  message += QByteArray(kActivateLine) + '\n';
  socket.write(message);
  socket.flush();
  socket.waitForBytesWritten(timeoutMs);
  socket.disconnectFromServer();
  return true;
}

bool SingleInstance::Listen(FileHandler onFile, Activate onActivate) {
  onFile_ = std::move(onFile);
  onActivate_ = std::move(onActivate);
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(name_)) {
    // A socket left by a copy that crashed: nobody answers on it, so it may be removed.
    QLocalSocket probe;
    probe.connectToServer(name_);
    if (probe.waitForConnected(200)) return false;
    QLocalServer::removeServer(name_);
    if (!server_.listen(name_)) return false;
  }
  QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] { Accept(); });
  return true;
}

void SingleInstance::Accept() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    if (PeerUserId(socket->socketDescriptor()) != static_cast<long>(getuid())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
      *buffer += socket->readAll();
      if (buffer->size() > kMessageLimit) socket->abort();
    });
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket, buffer] {
      *buffer += socket->readAll();
      socket->deleteLater();
      if (buffer->size() > kMessageLimit) return;
      bool activate = false;
      for (const QByteArray& line : buffer->split('\n')) {
        if (line.startsWith(kOpenPrefix)) {
          if (onFile_) onFile_(QString::fromUtf8(line.mid(sizeof kOpenPrefix - 1)));
        } else if (line == kActivateLine) {
          activate = true;
        }
      }
      if (activate && onActivate_) onActivate_();
    });
  }
}
