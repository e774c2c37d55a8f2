#include "widgets/RowBands.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QTransform>

namespace velmora::widgets {

namespace {

// Rows of a band: a row of an antialiased edge is a handful of spans.
constexpr int kBandRows = 8;

bool whole(double v) { return v == std::round(v); }

}  // namespace

void paintInRowBands(QPainter& painter, const QRect& area, bool translucent,
                     const std::function<void()>& draw) {
  const QTransform device = painter.deviceTransform();
  const double ratio = device.m11();
  const bool drawnAtOnce = !translucent && painter.opacity() == 1.0;
  if (drawnAtOnce || !painter.worldTransform().isIdentity() ||
      device.type() > QTransform::TxScale || device.m22() != ratio || !(ratio >= 1.0) ||
      !whole(ratio) || !whole(device.dx()) || !whole(device.dy()) || area.isEmpty()) {
    draw();
    return;
  }
  const int scale = static_cast<int>(ratio);
  // The area in the painter's device pixels, before the shift to the device.
  const QRect rows(area.topLeft() * scale, area.size() * scale);
  for (int top = rows.top(); top <= rows.bottom(); top += kBandRows) {
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1.0 / scale, 1.0 / scale));
    const int height = std::min(kBandRows, rows.bottom() + 1 - top);
    painter.setClipRect(QRect(rows.left(), top, rows.width(), height), Qt::IntersectClip);
    painter.setWorldTransform(QTransform());
    draw();
    painter.restore();
  }
}

}  // namespace velmora::widgets
