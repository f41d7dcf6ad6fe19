// Whether the screen saver runs, asked once a second by the main window: while it does, the
// program does no idle work (and so runs no animation).
#pragma once

bool IsScreenSaverRunning();
