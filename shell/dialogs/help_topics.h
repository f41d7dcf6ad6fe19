// Help: the help folder beside the program, and opening a help link or a numbered help topic
// in it. Without the folder the person is told so, as every Help button and Help item does.
#pragma once

#include <QString>
#include <cstdint>

// The folder the person located, while it exists, else the one beside the program.
QString HelpFolderPath();
// Asks for the help folder with the folder dialog; a chosen folder is kept and used from now on.
bool LocateHelpFolder(QString* path);
// Opens a link of the help texts; a link that cannot be opened is told with its alert (nested:
// over a dialog that is up).
void OpenHelpLink(const char* link, bool nested);
// The link of a help topic (0: none, nothing happens).
void ShowHelpTopic(std::int32_t topic);
