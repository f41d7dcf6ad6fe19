// One running copy per user: the first copy listens on a local socket that only its user may
// reach (the socket file is the user's alone and every peer's user id is checked); a later copy
// hands its files over, asks the first to come to the front, and ends.
//
// The conversation: on each connection the running copy first answers with one line, "ready" or
// "modal" (it shows a modal window); the later copy then sends records, each a word and a line
// end, a file name travelling as "open", its length in bytes, a colon and the bytes, so that a
// name may hold any byte (a line end among them) and never reads as a second record.
#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QString>
#include <QStringList>
#include <functional>

class SingleInstance {
 public:
  // Called in the first copy for each file a later copy forwards, then once to activate.
  using FileHandler = std::function<void(const QString& path)>;
  using Activate = std::function<void()>;
  // True while the first copy shows a modal window.
  using Busy = std::function<bool()>;

  // What a later copy found.
  enum class RunningCopy {
    kNone,   // no running copy answers (or it is another user's)
    kReady,  // a running copy took the files and comes to the front
    kModal,  // a running copy shows a modal window: it comes to the front, the files stay here
  };

  // name: the socket's name; empty gives the program's per-user name.
  explicit SingleInstance(const QString& name = QString());
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // Hands the files over and asks the running copy to come to the front. Unless evenWhenModal,
  // a running copy that shows a modal window is only brought to the front and keeps no file.
  RunningCopy ForwardToRunningCopy(const QStringList& fileNames, bool evenWhenModal, int timeoutMs = 1000);
  // True when another copy took the files (or was activated): this copy should end.
  bool ForwardToRunningCopy(const QString& fileName, int timeoutMs = 1000) {
    const QStringList files = fileName.isEmpty() ? QStringList() : QStringList{fileName};
    return ForwardToRunningCopy(files, true, timeoutMs) != RunningCopy::kNone;
  }
  // Starts listening as the first copy; false when the socket could not be made.
  bool Listen(FileHandler onFile, Activate onActivate, Busy busy = nullptr);
  const QString& Name() const { return name_; }

  static QString DefaultName();

  // The records of a hand-over, and back; reading stops at the first record it cannot read.
  static QByteArray HandOverMessage(const QStringList& fileNames, bool activate);
  struct HandOver {
    QStringList fileNames;
    bool activate = false;
  };
  static HandOver ReadHandOver(const QByteArray& message);

 private:
  void Accept();

  QString name_;
  QLocalServer server_;
  FileHandler onFile_;
  Activate onActivate_;
  Busy busy_;
};

// The user id of the process at the other end of a connected local socket, or -1.
long PeerUserId(qintptr socketDescriptor);
