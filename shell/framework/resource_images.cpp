/*
 * Turns a picture stored in the program's resources into a Qt image by its id, and builds the
 * program icon from one such picture.
 */
#include "shell/framework/resource_images.h"

#include "resources/pictures.h"

QImage ResourcePictureImage(std::int32_t id) {
  const ResourcePicture* picture = FindResourcePicture(id);
  if (picture == nullptr) return QImage();
  // This QImage constructor only wraps the resource's pixels, so copy() gives the result memory of
  // its own.
  return QImage(reinterpret_cast<const uchar*>(picture->pixels), picture->width, picture->height,
                static_cast<qsizetype>(picture->width) * 4, QImage::Format_ARGB32)
      .copy();
}

QIcon ProgramIcon() {
  const QImage image = ResourcePictureImage(kProgramIconPicture);
  QIcon icon;
  if (image.isNull()) return icon;
  icon.addPixmap(QPixmap::fromImage(image));
  for (int size : {16, 32}) {
    icon.addPixmap(QPixmap::fromImage(image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  }
  return icon;
}
