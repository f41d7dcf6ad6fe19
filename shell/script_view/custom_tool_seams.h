// What the shell gives the core's custom tools: the Script View bar in the main window, the
// question that names a new tool, the open documents with their titles, the tool folder with the
// notice of a document in it that cannot be read, and the toolbox entry's drop-down.
#pragma once

#include <QPoint>
#include <string>

class QMainWindow;

// Installs into the main window (null: removes); the tool folder scan starts at the next idle.
void InstallCustomToolSeams(QMainWindow* frame, const std::string& toolFolderPath);
// The drop-down of the toolbox's custom tool entry at the point (global coordinates).
void OpenCustomToolDropDown(QPoint at);
