// The picture forms of a copy, under the MIME types other programs read: an enhanced metafile
// (image/x-emf), a placeable Windows metafile (image/x-wmf) and a PNG (image/png) of a sketch
// area, or a picture object's own image (its metafile alone, or else its bitmap as image/bmp
// and image/png).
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

// The picture forms asked for that could not be made, as bits of AddPictureForms' *failed.
inline constexpr unsigned kEnhancedMetafileFailed = 1;
inline constexpr unsigned kWindowsMetafileFailed = 2;
inline constexpr unsigned kBitmapFailed = 4;

// Adds the forms to the data; false when none could be made. *failed gets the forms that could
// not be made.
bool AddPictureForms(QMimeData* data, const ShortRect* area, ObjectRecord* picture, unsigned* failed);

// A bitmap file of a packed bitmap: the 14-byte file header, then the bitmap; empty when the
// bitmap's header is not whole.
QByteArray BitmapFileOf(const QByteArray& packedBitmap);
