// The picture on the clipboard, as the two image words of a picture object (picture_images.h):
// a bitmap the clipboard holds becomes a packed bitmap in core memory.
#pragma once

// True when the clipboard held a picture; the words then own its blocks.
bool ReadPictureFromClipboard(void* image[2]);
