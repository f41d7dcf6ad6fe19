/*
 * Passes file names from a later process to the one already listening on the user's local socket.
 * ForwardToRunningCopy connects, reads the one-line state, writes the records HandOverMessage
 * builds and disconnects. On the other side Accept answers with the state and buffers what
 * arrives. Only the disconnect ends the message, and then ReadHandOver takes it apart and the
 * callbacks given to Listen run.
 */
#include "shell/app/single_instance.h"

#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <QLocalSocket>
#include <cstring>
#include <QStringList>

namespace {

// Counts the bytes buffered for one connection; a longer message is dropped whole, not cut.
constexpr qint64 kMessageLimit = 1024 * 1024;
// The space belongs to the word: the length's first digit follows it directly.
constexpr char kOpenWord[] = "open ";
constexpr char kActivateRecord[] = "activate\n";
constexpr char kReadyLine[] = "ready\n";
constexpr char kModalLine[] = "modal\n";

}  // namespace

// The kernel supplies these credentials, not the peer's own messages. A failed query gives -1,
// which both callers treat as a foreign user.
long PeerUserId(qintptr socketDescriptor) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  if (getsockopt(static_cast<int>(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return -1;
  return static_cast<long>(credentials.uid);
}

// The user id keeps the users of one machine apart: user 1000 gets "figurette-1000".
QString SingleInstance::DefaultName() { return QStringLiteral("figurette-%1").arg(static_cast<qulonglong>(getuid())); }

SingleInstance::SingleInstance(const QString& name) : name_(name.isEmpty() ? DefaultName() : name) {}

SingleInstance::~SingleInstance() { server_.close(); }

// The length counts UTF-8 bytes, not characters: "a.fig" becomes "open 5:a.fig" and a line end.
// Empty names are skipped, and the activate record comes last.
QByteArray SingleInstance::HandOverMessage(const QStringList& fileNames, bool activate) {
  QByteArray message;
  for (const QString& fileName : fileNames) {
    if (fileName.isEmpty()) continue;
    const QByteArray name = fileName.toUtf8();
    message += kOpenWord + QByteArray::number(name.size()) + ':' + name + '\n';
  }
  if (activate) message += kActivateRecord;
  return message;
}

// Records read before an unreadable one are kept.
SingleInstance::HandOver SingleInstance::ReadHandOver(const QByteArray& message) {
  HandOver handOver;
  const qsizetype openLength = static_cast<qsizetype>(sizeof kOpenWord - 1);
  const QByteArray activate(kActivateRecord);
  qsizetype at = 0;
  while (at < message.size()) {
    if (message.mid(at, activate.size()) == activate) {
      handOver.activate = true;
      at += activate.size();
      continue;
    }
    if (message.mid(at, openLength) != kOpenWord) break;
    const qsizetype colon = message.indexOf(':', at + openLength);
    // One to nine digits are accepted, so the length cannot overflow in the sums below.
    if (colon < 0 || colon == at + openLength || colon - (at + openLength) > 9) break;
    bool number = true;
    for (qsizetype digit = at + openLength; digit < colon; ++digit) number = number && message[digit] >= '0' && message[digit] <= '9';
    if (!number) break;
    const qsizetype length = message.mid(at + openLength, colon - at - openLength).toLongLong();
    // The name and its line end must both lie inside the message; testing the size first keeps the
    // index in range. In "open 5:a.fig" with its line end, 13 bytes, the colon is at 6: 13 - 6 - 2
    // = 5 admits the name, the line end is at 12, and the next record would start at 13.
    if (length > message.size() - colon - 2 || message[colon + 1 + length] != '\n') break;
    handOver.fileNames.push_back(QString::fromUtf8(message.mid(colon + 1, length)));
    at = colon + 2 + length;
  }
  return handOver;
}

SingleInstance::RunningCopy SingleInstance::ForwardToRunningCopy(const QStringList& fileNames, bool evenWhenModal,
                                                                 int timeoutMs) {
  QLocalSocket socket;
  socket.connectToServer(name_);
  if (!socket.waitForConnected(timeoutMs)) return RunningCopy::kNone;
  if (PeerUserId(socket.socketDescriptor()) != static_cast<long>(getuid())) return RunningCopy::kNone;
  // The running copy says first whether it shows a modal window. One too busy to answer in time
  // still reads what is sent once it gets to it.
  QByteArray state;
  // Bytes already received are checked first, because waitForReadyRead waits for new ones. On a
  // timeout the state stays short of the modal line and counts as not modal.
  while (!state.endsWith('\n') && state.size() < 16 && (socket.bytesAvailable() > 0 || socket.waitForReadyRead(timeoutMs))) {
    state += socket.read(16 - state.size());
  }
  const bool modal = state == kModalLine;
  const bool handOver = !modal || evenWhenModal;
  socket.write(HandOverMessage(handOver ? fileNames : QStringList(), true));
  socket.flush();
  socket.waitForBytesWritten(timeoutMs);
  socket.disconnectFromServer();
  return handOver ? RunningCopy::kReady : RunningCopy::kModal;
}

bool SingleInstance::Listen(FileHandler onFile, Activate onActivate, Busy busy) {
  onFile_ = std::move(onFile);
  onActivate_ = std::move(onActivate);
  busy_ = std::move(busy);
  // The access option takes effect when the socket is created, so it must be set before listen.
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
  // One newConnection signal may stand for several waiting connections, so the queue is emptied.
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    if (PeerUserId(socket->socketDescriptor()) != static_cast<long>(getuid())) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // The answer goes straight to the socket and its failure is ignored: a later copy that did
    // not wait for it may have sent everything and gone, and what it sent must still be read.
    const char* state = busy_ && busy_() ? kModalLine : kReadyLine;
    (void)::send(static_cast<int>(socket->socketDescriptor()), state, std::strlen(state), MSG_NOSIGNAL | MSG_DONTWAIT);
    // Both handlers share this buffer, which lives as long as their connections to the socket.
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
      *buffer += socket->readAll();
      if (buffer->size() > kMessageLimit) socket->abort();
    });
    // The sender disconnects right after writing, so the last bytes may still be unread here.
    QObject::connect(socket, &QLocalSocket::disconnected, socket, [this, socket, buffer] {
      *buffer += socket->readAll();
      socket->deleteLater();
      if (buffer->size() > kMessageLimit) return;
      const HandOver handOver = ReadHandOver(*buffer);
      if (onFile_) {
        for (const QString& fileName : handOver.fileNames) onFile_(fileName);
      }
      if (handOver.activate && onActivate_) onActivate_();
    });
  }
}
