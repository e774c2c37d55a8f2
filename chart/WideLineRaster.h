// The coverage of one straight line drawn with a flat-capped pen wider than
// a device pixel, as the painter's antialiasing line rasteriser works it
// out: the same clipping of the line's ends, the same grid of 64ths for its
// corners, the same 16.16 fixed-point rows and the same area of each pixel
// cut off by its edges, so that a solid colour blended through the spans
// gives the very pixels QPainter::drawLine gives. A dashed line is drawn
// as hundreds of such lines, each of which costs the painter its set-up
// and a pass through its span buffers; worked out here it costs a fraction
// of that, and on either thread.
#pragma once

#include <vector>

#include <QPointF>
#include <QRect>
#include <QRegion>

#include "chart/CoverageRaster.h"

namespace velmora::chart {

// The spans of the line from `a` to `b` (device pixels, the painter's
// mapping applied) drawn `width` device pixels wide (more than one) with
// flat ends, within `clipRect`, the bounds of the painter's clip in the
// device's rectangle: appended to `spans` row by row from the top, left to
// right in a row, no pixel twice. Nothing for a line of no length.
void rasteriseWideLine(QPointF a, QPointF b, double width, const QRect& clipRect,
                       std::vector<CoverageSpan>& spans);

// The spans from `first` on in `spans` cut to `clip`, in place: what the
// painter blends of them where its clip is a region.
void cutSpansTo(std::vector<CoverageSpan>& spans, std::size_t first, const QRegion& clip);

}  // namespace velmora::chart
