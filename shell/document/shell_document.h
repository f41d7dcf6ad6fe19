// What the core's pages point back to: the shell's document of the page, through which the core
// reaches the views that show it.
#pragma once

class CScribbleDoc;

struct ShellDocument {
  CScribbleDoc* owner;
};
