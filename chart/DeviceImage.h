// The pixels a painter draws on, where they may be written straight into.
#pragma once

#include <algorithm>
#include <functional>
#include <optional>

#include <QImage>
#include <QPoint>
#include <QRegion>
#include <QTransform>

class QPainter;

namespace velmora::chart {

// Where a painter's pixels may be written straight into: a raster painter
// on an RGB32 or premultiplied ARGB32 image, drawing with full opacity over
// what is there. `clip` is where it may draw (its system clip within the
// image, device pixels); `device` maps its logical pixels there.
struct DeviceImage {
  QImage* image;
  QRegion clip;
  QTransform device;
  // Where the painter's origin lies, on a mapping that only shifts by whole
  // pixels.
  QPoint origin() const { return QPoint(qRound(device.dx()), qRound(device.dy())); }
};
std::optional<DeviceImage> deviceImage(QPainter& painter);

// Where `painter` may draw, in its own current coordinates: its system
// clip's bounds mapped back through its mapping; none where it has no
// system clip or the mapping cannot be undone. Something drawn wholly
// outside leaves no pixel.
std::optional<QRectF> paintableBounds(const QPainter& painter);

// The first of `region`'s rectangles that reaches row `y` or below. A
// region keeps its rectangles in bands from the top down, so those that
// cross the rows from `y` on follow it, up to the first that starts below
// them: a rectangle or a span is met only by the bands it crosses, not by
// every rectangle of a clip that may have dozens.
inline const QRect* firstReachingRow(const QRegion& region, int y) {
  return std::lower_bound(region.begin(), region.end(), y,
                          [](const QRect& rect, int row) { return rect.bottom() < row; });
}

// Copies rows into `target`'s pixels within `parts` (device pixels): row y
// from `sourceRow(y - origin.y())`, column x from that row's x - origin.x().
void copyRows(const DeviceImage& target, const QRegion& parts, QPoint origin,
              const std::function<const QRgb*(int)>& sourceRow);

}  // namespace velmora::chart
