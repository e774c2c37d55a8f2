// The geometry of strokes and markers, in pixels: where a crisp line lies on
// the device grid, the outline of a marker, the cutting of segments to a
// frame, the distance of a point from a segment and the flattening of a
// smooth run. Pure functions; nothing here paints.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <QLineF>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>

#include "chart/AxisMap.h"
#include "chart/ChartModel.h"

namespace velmora::chart {

// A line one logical pixel wide, aligned to whole device pixels so that it
// stays crisp at any device pixel ratio.
struct Crisp {
  double dpr = 1.0;
  int deviceWidth = 1;

  explicit Crisp(double ratio) : dpr(ratio > 0.0 ? ratio : 1.0) {
    deviceWidth = std::max(1, static_cast<int>(std::lround(dpr)));
  }
  double width() const { return deviceWidth / dpr; }
  // The start of the device pixel that holds logical coordinate v.
  double snap(double v) const { return std::floor(v * dpr + 1e-6) / dpr; }
  // The centre of the line whose first device pixel holds logical coordinate v.
  double centre(double v) const { return snap(v) + width() / 2.0; }
  // Axis-parallel lines as device-aligned rectangles, which fill without
  // going through the stroker.
  QRectF vertical(double x, double y0, double y1) const {
    const double top = snap(std::min(y0, y1));
    return QRectF(snap(x), top, width(), std::max(0.0, snap(std::max(y0, y1)) - top));
  }
  QRectF horizontal(double y, double x0, double x1) const {
    const double left = snap(std::min(x0, x1));
    return QRectF(left, snap(y), std::max(0.0, snap(std::max(x0, x1)) - left), width());
  }
};

// The outline of `r`, one logical pixel wide, inside its device pixels.
void outlineRects(const Crisp& crisp, const QRectF& r, std::vector<QRectF>& out);
// The device pixels of `r` within that outline.
QRectF insideOutline(const Crisp& crisp, const QRectF& r);

// A marker's outline centred on the origin, half its width and height out.
QPainterPath markerPath(MarkerShape shape, double hw, double hh);

// A pixel position that can be drawn: null points map to NaN.
inline bool drawable(const QPointF& p) { return std::isfinite(p.x()) && std::isfinite(p.y()); }

// Where a point is drawn; NaN for a null point.
QPointF pointPixel(const ChartPoint& point, const AxisMap& xMap, const AxisMap& yMap);

// Liang-Barsky: cuts the segment a-b to `r`. False when nothing of it is inside.
bool clipSegment(QPointF& a, QPointF& b, const QRectF& r);

double distanceToSegment(QPointF p, QPointF a, QPointF b);

// A wide frame around the plot: segments are cut to it, so that coordinates
// from a deep zoom stay small, while the cut lies far outside the clip.
QRectF cutFrame(const QRectF& plot);

double polylineLength(const QPointF* points, int count);

// Where each of the series' points is drawn, into `pixels`; NaN for null
// points.
void seriesPixels(const Series& series, const AxisMap& xMap, const AxisMap& yMap,
                  std::vector<QPointF>& pixels);

// A smooth run flattened in device pixels (`scale` of them to a logical
// one) within kFlatness of its curve, back in logical pixels, built in
// `flattened`; `lines` holds the device segments.
void flattenSmooth(const QPolygonF& run, double scale, std::vector<QLineF>& lines,
                   QPolygonF& flattened);

// The runs of a line through `pixels`: the drawable points, cut at null
// points and at the edges of `frame`. Calls `draw` with each run of two
// points or more, built in `run`.
void forEachRun(const std::vector<QPointF>& pixels, const QRectF& frame, QPolygonF& run,
                const std::function<void(const QPolygonF&)>& draw);

// Catmull-Rom through points [from, to] of the run, as cubic Bezier pieces:
// the tangent at a point is half the chord between its neighbours, taken
// from the whole run so that the pieces join smoothly.
QPainterPath smoothPiece(const QPolygonF& run, int from, int to);

// How far, in device pixels, the flattened smooth curve may stray from the
// true one: well inside what the rasteriser's own flattening allows.
inline constexpr double kFlatness = 0.1;

// The run scaled by `scale` as segments; a smooth run is flattened piece by
// piece, each Bezier piece cut into as few chords as keep it within
// kFlatness.
void deviceSegments(const QPolygonF& run, bool smooth, double scale, std::vector<QLineF>& lines);

// The outline of a smooth line `width` wide along `line`, round at both
// ends, as one polygon to be filled: the line offset by half the width on
// either side, each vertex moved along the mean of its two segments'
// normals (at most twice as far as straight out), so the band keeps its
// width through every gentle bend. Filled once, no part of it is covered
// twice, which a stroker's overlapping joins cannot promise.
void smoothLineOutline(const QPolygonF& line, double width, QPolygonF& outline);

// The dashes of `line` as straight pieces, appended to `pieces`: `pattern`
// gives the lengths of dash and gap in turn, in pixels, and the walk starts
// `offset` pixels into it, so that a line cut in runs dashes on unbroken. A
// dash that turns a corner is two pieces that meet there.
void addDashes(const QPolygonF& line, const std::vector<double>& pattern, double offset,
               std::vector<QLineF>& pieces);

// The buffers seriesDashes reuses from call to call.
struct DashWork {
  QPolygonF run;
  std::vector<QLineF> segments;
  QPolygonF flattened;
  QPolygonF device;
  std::vector<double> pattern;
};

// The dashes of a series' line through `pixels`, `width` logical pixels
// wide, in device pixels (`scale` to a logical one), appended to `dashes`:
// run after run (cut at the edges of the plot's cut frame), a smooth run
// flattened first, the walk along `pattern` (in widths) going on unbroken
// from one run into the next.
void seriesDashes(const std::vector<QPointF>& pixels, const QRectF& plot, bool smooth,
                  double scale, double width, const QVector<qreal>& pattern, DashWork& work,
                  std::vector<QLineF>& dashes);

}  // namespace velmora::chart
