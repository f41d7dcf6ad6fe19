// The core's process-wide state has one reset: every record registered beside its declaration
// (core/foundation/core_state_registry.h) goes back to what it held when the process started,
// before CoreStartup: the current and front sketch and document, the preferences, modes and
// rules, the tool, drag and press records, the background tasks, every installed hook, and last
// the memory cushion. Documents and sketches are not freed: they belong to whoever made them.
#pragma once

void ResetCoreState();
