// Moving the core's typed dialog values (DialogValue) to and from a dialog's controls: a radio
// run, a check box, a list or combo selection, a text buffer, an integer with its range, a real
// number and an allocated string; after each exchange the value's flags show or hide and enable
// or disable its controls.
#pragma once

#include "core/model/sketch/dialog_value.h"

#include <QString>

class QWidget;
class CFGTDialog;

// A NUL-terminated text of the core (Windows-1252) for a control.
QString CoreText(const char* text);

// The control of an id inside a dialog or page; null when there is none.
QWidget* FindDialogControl(const QWidget* dialog, int id);

// Loads or saves one value through the control of the id (a radio run: the buttons of the ids
// from there). False when saving met a value the control refused: the user has been told and
// the control has the focus. reportEmpty: an empty real-number field is refused too.
bool ExchangeControlValue(QWidget* dialog, int controlId, DialogValue* value, bool load, bool reportEmpty);
// For a radio run whether any of its buttons is enabled, else whether the control is.
bool IsValueControlEnabled(const QWidget* dialog, int controlId, const DialogValue* value);
