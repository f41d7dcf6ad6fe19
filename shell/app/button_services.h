// The window, flash and link services that action buttons call, as the program gives them: the
// active view of the current sketch scrolls, the targets flash in the views, and addresses open
// through the platform's link opener.
#pragma once

#include "core/tools/links/link_policy.h"

// Installs the services into the core (false removes them).
void InstallButtonServices(bool install);

// The folders links resolve against: the program's, the current sketch's document's (once it has
// been saved) and the help folder's address.
LinkPlaces CurrentLinkPlaces();
