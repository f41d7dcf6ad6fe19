// The picture forms of a copy, under the MIME types other programs read: an enhanced metafile
// (image/x-emf), a placeable Windows metafile (image/x-wmf) and a PNG (image/png) of a sketch
// area, or a picture object's own image (its metafile alone, or else its bitmap as image/bmp
// and image/png). Drawing a large selection three times is slow and most pastes want none of
// the pictures, so a sketch area's forms are drawn when asked, from the sketch as it was copied:
// a change to the sketch withdraws the forms not yet drawn.
#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;
struct ObjectRecord;
struct ShortRect;

inline const QString kEnhancedMetafileType = QStringLiteral("image/x-emf");
inline const QString kWindowsMetafileType = QStringLiteral("image/x-wmf");
inline const QString kPngType = QStringLiteral("image/png");
inline const QString kBmpType = QStringLiteral("image/bmp");

// The clipboard data of a copy: with an area, the picture forms of the current sketch's
// selection over it are offered at once but drawn only when a program asks for one (each once);
// without, a picture object's own forms are added now. The forms not asked for yet are drawn
// before a port the copied sketch is drawn through leaves it. *pictured: whether it offers one.
QMimeData* NewClipboardData(const ShortRect* area, ObjectRecord* picture, bool* pictured);


// A bitmap file of a packed bitmap: the 14-byte file header, then the bitmap; empty when the
// bitmap's header is not whole.
QByteArray BitmapFileOf(const QByteArray& packedBitmap);
