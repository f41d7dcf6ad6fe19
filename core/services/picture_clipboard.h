// The picture on the clipboard, as the two image words of a picture object (picture_images.h):
// an enhanced metafile becomes its bytes, a bitmap a packed bitmap, each in core memory.
#pragma once

// Whether the clipboard offers a picture in a form this program takes.
bool ClipboardHasPicture();
// True when the clipboard held a picture that could be read; the words then own its blocks. A
// picture offered but damaged or too large is refused with a message to the person.
bool ReadPictureFromClipboard(void* image[2]);
