// Helpers over the running program's sketch view: the newest object of a construction, the
// selection set to given objects, and the Iterate dialog while it is open, its Structure menu
// worked with the mouse and a mnemonic key.
#pragma once

#include <QString>
#include <cstdint>
#include <initializer_list>

#include "tests/shell/view_under_test.h"

class IterateDialog;
struct ObjectRecord;

ObjectRecord* LastOf(const ViewUnderTest& t, std::int32_t construction);
// The selection made of the objects (their layer is not needed).
void SelectOnly(ViewUnderTest& t, std::initializer_list<ObjectRecord*> objects);
// The visible Iterate dialog, or null.
IterateDialog* OpenIterateDialog();
// Opens the dialog's Structure menu with the mouse and chooses its item by its mnemonic key.
void ChooseStructureItem(IterateDialog* dialog, int key, const QString& text);
