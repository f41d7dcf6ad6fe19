// The colour menu's colours kept with the preferences: at start-up the ones the preferences file
// held become the menu's (the built-in colours fill the places it left).
#pragma once

void UseStoredCustomColours();
