/*
 * Finds the series part under a pointer in two passes over the series, last to first. The first
 * pass checks markers against a box of each marker's half sizes plus slack. The second checks
 * fast-line and curve segments by distance. Points are mapped with the same axis maps as drawing,
 * and undrawable points are skipped. The first match is returned, so later series and later points
 * win.
 */
#include "chart/HitTest.h"

#include <cmath>

#include "chart/StrokeGeometry.h"

namespace velmora::chart {

namespace {

// Markers answer a little beyond their outline, lines within this distance.
constexpr double kMarkerSlack = 1.5;
// Measured in the same units as position and pointPixel's results.
constexpr double kLineHitDistance = 3.0;

}  // namespace

std::optional<SeriesHit> hitTestSeries(const ChartModel& model, const ChartLayout& layout,
                                       QPointF position) {
  // Outside the plot area nothing answers, even a marker whose slack box pokes past the edge.
  if (!layout.plotArea().contains(position)) return std::nullopt;
  // Every series is mapped vertically through the left axis; only the horizontal axis varies per
  // series.
  const AxisMap& yMap = layout.map(AxisId::Left);
  // A marker under the pointer wins over a line that runs through it; among
  // markers, and among lines, the series drawn last wins.
  for (int s = model.seriesCount() - 1; s >= 0; --s) {
    const Series& series = model.series(s);
    if (!series.Active() || !series.marker().visible) continue;
    const AxisMap& xMap = layout.map(series.horizontalAxis());
    const auto& points = series.points();
    // For example, a halfWidth of 4 gives a box reaching 5.5 on each side of the point, so a
    // pointer 5 off still hits.
    const double hw = series.marker().halfWidth + kMarkerSlack;
    const double hh = series.marker().halfHeight + kMarkerSlack;
    // Scanned from the last point, so where markers overlap the later one wins.
    for (int i = static_cast<int>(points.size()) - 1; i >= 0; --i) {
      const QPointF p = pointPixel(points[static_cast<std::size_t>(i)], xMap, yMap);
      if (!drawable(p)) continue;
      if (std::fabs(p.x() - position.x()) <= hw && std::fabs(p.y() - position.y()) <= hh)
        return SeriesHit{s, i, -1};
    }
  }
  for (int s = model.seriesCount() - 1; s >= 0; --s) {
    const Series& series = model.series(s);
    const bool clickableLine =
        series.kind() == SeriesKind::FastLine || series.kind() == SeriesKind::Curve;
    if (!series.Active() || !clickableLine || !series.drawsLine()) continue;
    const AxisMap& xMap = layout.map(series.horizontalAxis());
    const auto& points = series.points();
    // Segment i - 1 joins points i - 1 and i; a series with fewer than two points has no segments.
    for (std::size_t i = 1; i < points.size(); ++i) {
      const QPointF a = pointPixel(points[i - 1], xMap, yMap);
      const QPointF b = pointPixel(points[i], xMap, yMap);
      // A segment with an undrawable end is skipped whole, not clipped.
      if (!drawable(a) || !drawable(b)) continue;
      if (distanceToSegment(position, a, b) <= kLineHitDistance)
        return SeriesHit{s, -1, static_cast<int>(i) - 1};
    }
  }
  return std::nullopt;
}

}  // namespace velmora::chart
