// What a document needs of the views that show it; the sketch view implements it.
#pragma once

#include "core/foundation/short_geometry.h"

struct DrawingPort;

class DocumentView {
 public:
  virtual ~DocumentView() = default;
  // The document is going: the view shows nothing from now on.
  virtual void DetachDocument() = 0;
  virtual void InvalidateWhole() = 0;
  // Paints the page's update rectangle now (force) or at the next paint.
  virtual void FlushUpdateRect(bool force) = 0;
  virtual void ClearTraces() = 0;
  // The visible area of the page in sketch coordinates.
  virtual ShortRect VisibleSketchArea() const = 0;
  virtual DrawingPort* Port() const = 0;
  // The document's pages or its active page changed: the view shows the new page.
  virtual void PagesChanged() { InvalidateWhole(); }
  // The page's extent changed: the scroll ranges follow it.
  virtual void UpdateScrollRanges() {}
  // Scrolls so that the sketch point is the top-left corner of the view.
  virtual void ScrollToSketchPoint(ShortPoint) {}
};
