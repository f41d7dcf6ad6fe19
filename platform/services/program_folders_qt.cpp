/*
 * Checks the disk on each call, so a folder created later is found.
 */
#include "platform/services/program_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProgramFolder(const QString& name) {
  const QString besideProgram = QCoreApplication::applicationDirPath() + QLatin1Char('/') + name;
  if (QFileInfo(besideProgram).isDir()) return besideProgram;
  // For a program in /opt/bin and the name Help this gives /opt/share/figurette/Help.
  const QString installed =
      QDir::cleanPath(QCoreApplication::applicationDirPath() + QLatin1String("/../share/figurette/") + name);
  if (QFileInfo(installed).isDir()) return installed;
  return besideProgram;
}
