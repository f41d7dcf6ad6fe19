// One running copy per user: the first copy listens on a local socket that only its user may
// reach (the socket file is the user's alone and every peer's user id is checked); a later copy
// hands its file over, asks the first to come to the front, and ends.
#pragma once

#include <QLocalServer>
#include <QString>
#include <QStringList>
#include <functional>

class SingleInstance {
 public:
  // Called in the first copy for each file a later copy forwards, then once to activate.
  using FileHandler = std::function<void(const QString& path)>;
  using Activate = std::function<void()>;

  // name: the socket's name; empty gives the program's per-user name.
  explicit SingleInstance(const QString& name = QString());
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True when another copy took the files (or was activated): this copy should end.
  bool ForwardToRunningCopy(const QStringList& fileNames, int timeoutMs = 1000);
  bool ForwardToRunningCopy(const QString& fileName, int timeoutMs = 1000) {
    return ForwardToRunningCopy(fileName.isEmpty() ? QStringList() : QStringList{fileName}, timeoutMs);
  }
  // Starts listening as the first copy; false when the socket could not be made.
  bool Listen(FileHandler onFile, Activate onActivate);
  const QString& Name() const { return name_; }

  static QString DefaultName();

 private:
  void Accept();

  QString name_;
  QLocalServer server_;
  FileHandler onFile_;
  Activate onActivate_;
};

// The user id of the process at the other end of a connected local socket, or -1.
long PeerUserId(qintptr socketDescriptor);
