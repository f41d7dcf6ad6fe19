// The colour picker: a colour dialog over the main window that starts on a colour and offers the
// colour menu's sixteen colours as its custom colours. The sketches keep moving while it is up.
#pragma once

#include <QString>
#include <cstdint>

#include "core/foundation/colours.h"

class QWidget;

enum class CustomColours {
  kShown,  // offered only
  kKept,   // on OK, custom colours edited in the dialog become the colour menu's
};

// True with the chosen colour on OK; Cancel changes nothing. A help topic (0: none) gives the
// dialog a Help button.
bool PickColour(QWidget* parent, const QString& title, PackedColor* colour, CustomColours custom,
                std::int32_t helpTopic);

// The colour menu's editor: the list's colours are the dialog's custom colours, and on OK the
// edited custom colours go back into the list (as many as it holds).
bool EditColourList(QWidget* parent, const QString& title, ColorMenuList* list, std::int32_t helpTopic);
