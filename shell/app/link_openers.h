// Where the links of documents go in the program: web pages, folders and help pages to the
// desktop's URL handler, documents of the program's kinds into the program, and the program's
// own schemes resolved against the program's and the document's folders first. The platform's
// link policy decides which addresses get this far; nothing here runs a program.
#pragma once

// Installs the openers (false restores the platform's defaults).
void InstallLinkOpeners(bool install);
