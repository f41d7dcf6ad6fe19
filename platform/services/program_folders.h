// The folders the program ships with, such as its tool folder and its help folder. A build or a
// copied program keeps them beside the executable; an installed one keeps them in its data folder,
// share/figurette/ beside bin/. The folder beside the executable comes first.
#pragma once

#include <QString>

// The path of the folder with this name (no "/" at its end): the first of the two places where
// it exists, else the place beside the executable, so that a message can name where it was sought.
QString ProgramFolder(const QString& name);
