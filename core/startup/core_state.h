// The core's process-wide state has one reset: the current and front sketch and document, the
// preferences, modes and construction rules, display metrics and scaled drawing, the tool, the
// drag and press records, the background tasks, the memory cushion, the menu bindings (freed),
// the selection summary, the paste counts and every installed hook go back to what they are when
// the process starts, before CoreStartup. Documents and sketches are not freed: they belong to
// whoever made them.
#pragma once

void ResetCoreState();
