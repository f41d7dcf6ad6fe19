// A modal window asked for from inside another one's modal loop (a dialog, the calculator) runs
// over it: the outer one takes no input while the inner one is up, and takes input again, and
// becomes the active window, once the inner one has ended.
#pragma once

#include <cstdint>
#include <functional>

// Runs run (which shows the inner window modally) that way; answers what run answers.
std::int32_t RunOverModalWindow(const std::function<std::int32_t()>& run);
