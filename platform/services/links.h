// Opening the links of documents and help topics. The program's own schemes stay inside the
// program, http and https go to the desktop's browser, "file://" opens only documents of the
// program's kinds (in the program) or a folder, "help://" only what lies inside the help folder;
// nothing is ever run as a program or passed through a shell.
#pragma once

#include <QString>
#include <cstdint>

#include "core/foundation/result_code.h"

inline constexpr ResultCode kLinkNotOpened = 403;

// Where an accepted link goes; the defaults hand URLs to the desktop and open no documents.
struct LinkOpeners {
  bool (*openUrl)(const char* url);           // a web page, a folder or a help page (UTF-8)
  bool (*openDocument)(const char* path);     // a document of the program's kinds (UTF-8 path)
  bool (*openOwnLink)(const char* address);   // "sketchapp://" and "sketchdoc://"
};
// Installs the openers (null: the defaults); answers the previous ones.
const LinkOpeners* SetLinkOpeners(const LinkOpeners* openers);
// The help folder that "help://" links resolve in (UTF-8, null: beside the program, "Help/").
void SetHelpFolder(const char* folder);

// True when the address was accepted and its opener succeeded.
bool OpenLinkOrHelpTopic(const char* address);
// The file a "help://" address names inside the help folder (its canonical path), or empty when
// it names no page there, links and ".." resolved.
QString HelpPageFile(const char* address);
// Shows a web page the program has just written (a local UTF-8 path) in the desktop's browser.
// Only the exported page itself is opened: it is not a link taken from a document.
bool OpenExportedPage(const char* path);
// Removes "." and ".." segments of a path in place; 403 when a ".." climbs above its start.
[[nodiscard]] ResultCode CollapseDotSegments(char* path);
