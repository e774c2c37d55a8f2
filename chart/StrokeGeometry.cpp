/*
 * Turns chart points and rectangles into pixel geometry that a painter fills or strokes:
 * device-aligned rectangles for crisp outlines, marker paths, segments cut to a frame, Catmull-Rom
 * runs flattened into chords within kFlatness, a filled outline for a smooth wide line, and dash
 * pieces. Dashing goes through seriesDashes. It cuts the pixels into runs with forEachRun against
 * cutFrame, flattens smooth runs with flattenSmooth and walks each run with addDashes. Results go
 * into buffers the caller owns, cleared or appended to as each function says.
 */
#include "chart/StrokeGeometry.h"

#include <cmath>
#include <limits>

namespace velmora::chart {

namespace {
constexpr int kMaxSubdivisions = 32;
}  // namespace

// Example at ratio 1, with r = (10, 20, 30, 40): the top and bottom rectangles cover x 10 to 40 on
// rows 20 and 60, and the sides cover columns 10 and 40 on rows 20 to 59. The horizontals reach
// one width past the right edge to take in the right column's corners.
void outlineRects(const Crisp& crisp, const QRectF& r, std::vector<QRectF>& out) {
  const double right = r.right() + crisp.width();
  out.push_back(crisp.horizontal(r.top(), r.left(), right));
  out.push_back(crisp.horizontal(r.bottom(), r.left(), right));
  out.push_back(crisp.vertical(r.left(), r.top(), r.bottom()));
  out.push_back(crisp.vertical(r.right(), r.top(), r.bottom()));
}

// Same example: x 11 to 39 and y 21 to 59, exactly the pixels within the outline; a rectangle too
// thin gives zero width or height, never a negative one.
QRectF insideOutline(const Crisp& crisp, const QRectF& r) {
  const double left = crisp.snap(r.left()) + crisp.width();
  const double top = crisp.snap(r.top()) + crisp.width();
  return QRectF(left, top, std::max(0.0, crisp.snap(r.right()) - left),
                std::max(0.0, crisp.snap(r.bottom()) - top));
}

QPainterPath markerPath(MarkerShape shape, double hw, double hh) {
  QPainterPath path;
  switch (shape) {
    case MarkerShape::Diamond:
      path.moveTo(0.0, -hh);
      path.lineTo(hw, 0.0);
      path.lineTo(0.0, hh);
      path.lineTo(-hw, 0.0);
      path.closeSubpath();
      break;
    case MarkerShape::Circle:
      path.addEllipse(QPointF(0.0, 0.0), hw, hh);
      break;
    case MarkerShape::Triangle:
      path.moveTo(0.0, -hh);
      path.lineTo(hw, hh);
      path.lineTo(-hw, hh);
      path.closeSubpath();
      break;
    case MarkerShape::DownTriangle:
      path.moveTo(0.0, hh);
      path.lineTo(hw, -hh);
      path.lineTo(-hw, -hh);
      path.closeSubpath();
      break;
    case MarkerShape::Square:
      path.addRect(QRectF(-hw, -hh, 2.0 * hw, 2.0 * hh));
      break;
  }
  return path;
}

QPointF pointPixel(const ChartPoint& point, const AxisMap& xMap, const AxisMap& yMap) {
  if (point.isNull) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return QPointF(nan, nan);
  }
  return QPointF(xMap.toPixel(point.x), yMap.toPixel(point.y));
}

bool clipSegment(QPointF& a, QPointF& b, const QRectF& r) {
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  double t0 = 0.0, t1 = 1.0;
  const double p[4] = {-dx, dx, -dy, dy};
  // For the left, right, top and bottom edges in turn, p is how the segment moves across the edge
  // and q how far a lies inside it. A parallel segment is rejected only when it lies outside.
  // Entering edges raise t0 and leaving ones lower t1, and the segment is rejected once they
  // cross.
  const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0.0) {
      if (t > t1) return false;
      t0 = std::max(t0, t);
    } else {
      if (t < t0) return false;
      t1 = std::min(t1, t);
    }
  }
  // Example: a (-10, 5), b (10, 5) and r (0, 0, 20, 20) give t0 0.5 and t1 1, so a moves to (0, 5)
  // and b stays. Both new ends are taken from the saved start.
  const QPointF start = a;
  if (t1 < 1.0) b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
  if (t0 > 0.0) a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
  return true;
}

double distanceToSegment(QPointF p, QPointF a, QPointF b) {
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  const double lengthSquared = dx * dx + dy * dy;
  double t = 0.0;
  if (lengthSquared > 0.0)
    t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / lengthSquared, 0.0, 1.0);
  const double ex = a.x() + t * dx - p.x();
  const double ey = a.y() + t * dy - p.y();
  return std::sqrt(ex * ex + ey * ey);
}

QRectF cutFrame(const QRectF& plot) {
  const double margin = std::max(plot.width(), plot.height()) + 64.0;
  return plot.adjusted(-margin, -margin, margin, margin);
}

double polylineLength(const QPointF* points, int count) {
  double length = 0.0;
  for (int i = 1; i < count; ++i) {
    const QPointF d = points[i] - points[i - 1];
    length += std::sqrt(d.x() * d.x() + d.y() * d.y());
  }
  return length;
}

// from must be 0 or more and to at most the run's last index, as each step reads run[i + 1].
// Missing neighbours at the run's ends are clamped to the end points themselves.
QPainterPath smoothPiece(const QPolygonF& run, int from, int to) {
  QPainterPath path;
  path.moveTo(run[from]);
  const int n = static_cast<int>(run.size());
  for (int i = from; i < to; ++i) {
    const QPointF& p0 = run[std::max(0, i - 1)];
    const QPointF& p1 = run[i];
    const QPointF& p2 = run[i + 1];
    const QPointF& p3 = run[std::min(n - 1, i + 2)];
    path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
  }
  return path;
}

// Wang's bound: cut into k equal steps of t, a cubic lies within
// (3 / 4) M / k^2 of its chords, M the longest second difference of its
// control points; so k = ceil(sqrt(3 M / (4 kFlatness))).
void deviceSegments(const QPolygonF& run, bool smooth, double scale, std::vector<QLineF>& lines) {
  lines.clear();
  const int n = static_cast<int>(run.size());
  if (!smooth) {
    for (int i = 1; i < n; ++i) lines.emplace_back(run[i - 1] * scale, run[i] * scale);
    return;
  }
  const auto length = [](QPointF v) { return std::sqrt(v.x() * v.x() + v.y() * v.y()); };
  for (int i = 0; i + 1 < n; ++i) {
    const QPointF p0 = run[std::max(0, i - 1)] * scale;
    const QPointF p1 = run[i] * scale;
    const QPointF p2 = run[i + 1] * scale;
    const QPointF p3 = run[std::min(n - 1, i + 2)] * scale;
    const QPointF c1 = p1 + (p2 - p0) / 6.0;
    const QPointF c2 = p2 - (p3 - p1) / 6.0;
    const double bend = std::max(length(p1 - 2.0 * c1 + c2), length(c1 - 2.0 * c2 + p2));
    const double deviation = 0.75 * bend;
    int parts = 1;
    if (deviation > kFlatness)
      parts = std::min(kMaxSubdivisions, static_cast<int>(std::ceil(std::sqrt(deviation / kFlatness))));
    QPointF from = p1;
    for (int k = 1; k < parts; ++k) {
      const double t = static_cast<double>(k) / parts;
      const double u = 1.0 - t;
      const QPointF to = u * u * u * p1 + 3.0 * u * u * t * c1 + 3.0 * u * t * t * c2 + t * t * t * p2;
      lines.emplace_back(from, to);
      from = to;
    }
    // The last chord ends exactly on p2, so each piece starts where the one before ended.
    lines.emplace_back(from, p2);
  }
}

namespace {

QPointF unit(QPointF v) {
  const double length = std::sqrt(v.x() * v.x() + v.y() * v.y());
  return length > 0.0 ? v / length : QPointF();
}

QPointF normalOf(QPointF direction) { return QPointF(-direction.y(), direction.x()); }

// A half circle of radius r about `centre`, from `from` round to the
// opposite side, as enough points to keep within a tenth of a pixel.
void addCap(QPolygonF& outline, QPointF centre, QPointF from, double r) {
  const double start = std::atan2(from.y() - centre.y(), from.x() - centre.x());
  // A chord of the half circle strays r (1 - cos(a / 2)) from it.
  const double chordAngle = 2.0 * std::acos(std::max(0.0, 1.0 - kFlatness / std::max(r, kFlatness)));
  const int steps = std::max(4, static_cast<int>(std::ceil(M_PI / chordAngle)));
  for (int k = 1; k < steps; ++k) {
    // Clockwise on the screen: round the far side of the line's end.
    const double angle = start - M_PI * k / steps;
    outline << centre + QPointF(std::cos(angle), std::sin(angle)) * r;
  }
}

}  // namespace

void smoothLineOutline(const QPolygonF& line, double width, QPolygonF& outline) {
  outline.clear();
  const int n = static_cast<int>(line.size());
  if (n < 2) return;
  const double half = width / 2.0;
  std::vector<QPointF> offsets(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    // At the first point the incoming direction falls back to the first segment, and at the last
    // point the outgoing direction falls back to the last segment, so both ends are offset
    // straight out.
    const QPointF before = unit(line[std::max(1, i)] - line[std::max(0, i - 1)]);
    const QPointF after = unit(line[std::min(n - 1, i + 1)] - line[std::min(n - 2, i)]);
    const QPointF segmentNormal = normalOf(after);
    QPointF normal = unit(normalOf(before) + segmentNormal);
    if (normal.isNull()) normal = segmentNormal;
    // Out along the mean normal by half the width over the cosine of half
    // the turn, so both segments keep half the width; at most twice as far.
    const double cosine = std::max(0.5, normal.x() * segmentNormal.x() + normal.y() * segmentNormal.y());
    offsets[static_cast<std::size_t>(i)] = normal * (half / cosine);
  }
  // One side forward, then the cap round the last point, then the other side backward and the cap
  // round the first, making one closed polygon.
  for (int i = 0; i < n; ++i) outline << line[i] + offsets[static_cast<std::size_t>(i)];
  addCap(outline, line[n - 1], line[n - 1] + offsets.back(), half);
  for (int i = n - 1; i >= 0; --i) outline << line[i] - offsets[static_cast<std::size_t>(i)];
  addCap(outline, line[0], line[0] - offsets.front(), half);
}

void seriesPixels(const Series& series, const AxisMap& xMap, const AxisMap& yMap,
                  std::vector<QPointF>& pixels) {
  const auto& points = series.points();
  pixels.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) pixels[i] = pointPixel(points[i], xMap, yMap);
}

void flattenSmooth(const QPolygonF& run, double scale, std::vector<QLineF>& lines,
                   QPolygonF& flattened) {
  deviceSegments(run, true, scale, lines);
  flattened.clear();
  // Consecutive lines share their ends, so the first start followed by every end lists each vertex
  // once.
  if (!lines.empty()) flattened << lines.front().p1() / scale;
  for (const QLineF& line : lines) flattened << line.p2() / scale;
}

void forEachRun(const std::vector<QPointF>& pixels, const QRectF& frame, QPolygonF& run,
                const std::function<void(const QPolygonF&)>& draw) {
  run.clear();
  const auto flush = [&] {
    if (run.size() >= 2) draw(run);
    run.clear();
  };
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    QPointF a = pixels[i - 1];
    QPointF b = pixels[i];
    if (!drawable(a) || !drawable(b)) {
      flush();
      continue;
    }
    const QPointF originalA = a;
    const QPointF originalB = b;
    if (!clipSegment(a, b, frame)) {
      flush();
      continue;
    }
    // Example: points A inside, B outside and C inside the frame give a run from A to the exit
    // point, closed because b was cut, and then a run from the entry point to C.
    if (run.isEmpty()) {
      run << a;
    } else if (a != originalA) {
      flush();
      run << a;
    }
    run << b;
    if (b != originalB) flush();
  }
  flush();
}

void addDashes(const QPolygonF& line, const std::vector<double>& pattern, double offset,
               std::vector<QLineF>& pieces) {
  double total = 0.0;
  for (double length : pattern) total += std::max(0.0, length);
  if (pattern.empty() || !(total > 0.0) || line.size() < 2) return;
  // Where in the pattern the walk starts.
  double into = std::fmod(offset, total);
  if (into < 0.0) into += total;
  std::size_t element = 0;
  // Example: pattern {4, 2} with offset 5 skips the dash and leaves 1 of the gap. A 10 pixel line
  // then gets dashes from 1 to 5 and from 7 to 10, with 1 of the last dash carried into the next
  // segment.
  while (into >= pattern[element]) {
    into -= pattern[element];
    element = (element + 1) % pattern.size();
  }
  double remaining = pattern[element] - into;
  for (int i = 1; i < line.size(); ++i) {
    const QPointF a = line[i - 1];
    const QPointF along = line[i] - a;
    const double length = std::sqrt(along.x() * along.x() + along.y() * along.y());
    if (!(length > 0.0)) continue;
    const QPointF direction = along / length;
    double at = 0.0;
    while (at < length) {
      const double step = std::min(remaining, length - at);
      if (element % 2 == 0 && step > 0.0)
        pieces.emplace_back(a + direction * at, a + direction * (at + step));
      at += step;
      remaining -= step;
      // The tolerance lets a rounding leftover end the element instead of leaving a sliver of it
      // for the next segment.
      if (remaining <= 1e-9) {
        element = (element + 1) % pattern.size();
        remaining = pattern[element];
      }
    }
  }
}

void seriesDashes(const std::vector<QPointF>& pixels, const QRectF& plot, bool smooth,
                  double scale, double width, const QVector<qreal>& pattern, DashWork& work,
                  std::vector<QLineF>& dashes) {
  work.pattern.clear();
  for (qreal length : pattern) work.pattern.push_back(length * width * scale);
  double offset = 0.0;  // in widths, as far as the runs before reach
  forEachRun(pixels, cutFrame(plot), work.run, [&](const QPolygonF& run) {
    const QPolygonF* polyline = &run;
    if (smooth) {
      flattenSmooth(run, scale, work.segments, work.flattened);
      polyline = &work.flattened;
    }
    work.device.clear();
    for (const QPointF& p : *polyline) work.device << p * scale;
    addDashes(work.device, work.pattern, offset * width * scale, dashes);
    // Only drawn runs move the offset, by their logical length over the width (a width under 1
    // counts as 1). A smooth run is measured along its flattened polyline, which is what gets
    // dashed.
    offset = offset + polylineLength(polyline->constData(), static_cast<int>(polyline->size())) /
                          std::max(1.0, width);
  });
}

}  // namespace velmora::chart
