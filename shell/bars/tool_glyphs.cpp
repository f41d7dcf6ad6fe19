#include "shell/bars/tool_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include "core/tools/interaction/interaction_state.h"

void DrawToolGlyph(QPainter* painter, const QRect& area, std::int32_t toolId) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(Qt::black, 1.5));
  const QRectF r = QRectF(area).adjusted(1, 1, -1, -1);
  const QPointF c = r.center();
  switch (toolId) {
    case kToolTranslateArrow:
    case kToolRotateArrow:
    case kToolDilateArrow: {
      QPainterPath arrow;
      arrow.moveTo(r.left() + r.width() * 0.25, r.top());
      arrow.lineTo(r.left() + r.width() * 0.25, r.bottom() - r.height() * 0.2);
      arrow.lineTo(r.left() + r.width() * 0.45, r.bottom() - r.height() * 0.35);
      arrow.lineTo(r.left() + r.width() * 0.7, r.bottom() - r.height() * 0.3);
      arrow.closeSubpath();
      painter->setBrush(Qt::black);
      painter->drawPath(arrow);
      if (toolId == kToolRotateArrow) painter->drawArc(QRectF(c.x(), r.top(), r.width() / 2, r.height() / 2), 0, 270 * 16);
      if (toolId == kToolDilateArrow) painter->drawRect(QRectF(c.x() + 1, r.top() + 1, r.width() / 3, r.height() / 3));
      break;
    }
    case kToolPoint:
      painter->setBrush(Qt::black);
      painter->drawEllipse(c, r.width() / 6, r.height() / 6);
      break;
    case kToolCompass:
      painter->drawEllipse(r.adjusted(1, 1, -1, -1));
      break;
    case kToolSegment:
      painter->drawLine(r.bottomLeft(), r.topRight());
      break;
    case kToolRay:
      painter->drawLine(QPointF(r.left() + 3, r.bottom() - 3), r.topRight());
      painter->setBrush(Qt::black);
      painter->drawEllipse(QPointF(r.left() + 3, r.bottom() - 3), 2, 2);
      break;
    case kToolLine:
      painter->drawLine(r.bottomLeft(), r.topRight());
      painter->setBrush(Qt::black);
      painter->drawEllipse(c, 2, 2);
      break;
    default: {
      QFont font = painter->font();
      font.setBold(true);
      painter->setFont(font);
      const char* text = toolId == kToolInformation ? "i" : toolId == kToolText ? "A" : "\xE2\x80\xA6";
      painter->drawText(r, Qt::AlignCenter, QString::fromUtf8(text));
      break;
    }
  }
  painter->restore();
}

QIcon ToolGlyphIcon(std::int32_t toolId) {
  QPixmap pixmap(20, 19);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  DrawToolGlyph(&painter, QRect(0, 0, 20, 19), toolId);
  painter.end();
  return QIcon(pixmap);
}
