// The menu of a Script View row: the object's category and label, its line width, colour and
// trace (as far as the core says they apply to it), Properties, Page Setup and Print. Changes to
// the object are made here and count as edits of the tool; the rest is answered to the bar.
#pragma once

#include <QPoint>

struct ObjectRecord;

enum class ScriptRowChoice {
  kNone,
  kChanged,  // the object's line width, colour or trace changed
  kProperties,
  kPageSetup,
  kPrint,
};

// Shows the menu at the point (global coordinates) for an object of the shown tool.
ScriptRowChoice RunScriptRowMenu(ObjectRecord* object, QPoint at);
