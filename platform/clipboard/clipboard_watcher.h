// Watches the system clipboard and hands the core its formats whenever they change.
#pragma once

// Hands over the formats at once, then at every change; a second call adds no second watch.
void WatchClipboardFormats();
