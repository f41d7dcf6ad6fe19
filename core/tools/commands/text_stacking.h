// Shift+Enter: the selected free texts (captions, measurements, buttons and calculations that
// are not held in place by what they depend on) slide into a column under the oldest selected
// one, in the order they were selected. Pressed again on such a column it widens the gaps by one
// pixel at once. One undoable step.
#pragma once

// Answers whether anything was stacked (at least two texts that move freely are selected).
bool StackTextObjects();
