// The MIME types of this program's own clipboard forms: a construction block and styled text.
#pragma once

#include <QString>

inline const QString kConstructionType = QStringLiteral("application/x-figurette-construction");
inline const QString kMarkupType = QStringLiteral("application/x-figurette-markup");
