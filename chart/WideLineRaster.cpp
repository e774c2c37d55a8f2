#include "chart/WideLineRaster.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <utility>

#include <QLineF>
#include <QRectF>
#include <QtGlobal>

#include "chart/DeviceImage.h"

namespace velmora::chart {

namespace {

// Positions and areas in 16.16 fixed point, in 64 bits.
using Fixed = std::int64_t;
constexpr Fixed kOne = 65536;

Fixed fixedFromInt(int v) { return static_cast<Fixed>(v) * kOne; }
int intFromFixed(Fixed v) { return static_cast<int>(v >> 16); }
Fixed fixedMultiply(Fixed x, Fixed y) { return (x * y) >> 16; }

// A coordinate in fixed point, truncated towards zero; far values are held
// well outside the range of pixels rather than overflowing.
Fixed toFixed(double v) {
  const double scaled = v * static_cast<double>(kOne);
  if (scaled > static_cast<double>(INT_MAX) * static_cast<double>(kOne))
    return static_cast<Fixed>(INT_MAX) * kOne;
  if (scaled < static_cast<double>(INT_MIN) * static_cast<double>(kOne))
    return static_cast<Fixed>(INT_MIN) * kOne;
  return static_cast<Fixed>(scaled);
}

// x / y, with a division by zero giving a number far out of range (the
// slope of a level edge), which the fixed-point conversion then holds.
double divideOrFar(double x, double y) {
  if (y == 0.0) return x > 0.0 ? 1e20 : -1e20;
  return x / y;
}

// Whether two coordinates lie within a 64th of a pixel of each other.
bool sameIn64ths(double p1, double p2) { return static_cast<int>((p2 - p1) * 64.0) == 0; }

QPointF onGridOf64ths(QPointF p) {
  return QPointF(std::floor(p.x() * 64.0) * (1.0 / 64.0), std::floor(p.y() * 64.0) * (1.0 / 64.0));
}

// The ends moved along the line onto [low, high] across one axis (`u`
// that axis, `v` the other) where they lie past it; true when all of the
// line lies past one side.
bool clipAcross(double& u1, double& v1, double& u2, double& v2, double low, double high) {
  if (u1 < low) {
    if (u2 <= low) return true;
    v1 += (v2 - v1) / (u2 - u1) * (low - u1);
    u1 = low;
  } else if (u1 > high) {
    if (u2 >= high) return true;
    v1 += (v2 - v1) / (u2 - u1) * (high - u1);
    u1 = high;
  }
  if (u2 < low) {
    v2 += (v2 - v1) / (u2 - u1) * (low - u2);
    u2 = low;
  } else if (u2 > high) {
    v2 += (v2 - v1) / (u2 - u1) * (high - u2);
    u2 = high;
  }
  return false;
}

// The line's ends moved onto `clip`'s edges where it runs past them, across
// first and then down; true when none of it is left.
bool clipEnds(QPointF& p1, QPointF& p2, const QRectF& clip) {
  if (!std::isfinite(p1.x()) || !std::isfinite(p1.y()) || !std::isfinite(p2.x()) ||
      !std::isfinite(p2.y()))
    return true;
  return clipAcross(p1.rx(), p1.ry(), p2.rx(), p2.ry(), clip.left(), clip.right()) ||
         clipAcross(p1.ry(), p1.rx(), p2.ry(), p2.rx(), clip.top(), clip.bottom());
}

// The area of pixel column `x` between `top` and `bottom` that lies left of
// an edge crossing that band from `leftX` to `rightX` (its extent across
// the band), with `slope` (x per y) and `inverse` (y per x); in fixed
// point, a whole pixel's width times the band's height at most.
Fixed areaLeftOfEdge(int x, Fixed top, Fixed bottom, Fixed leftX, Fixed rightX, Fixed slope,
                     Fixed inverse) {
  const Fixed columnLeft = fixedFromInt(x);
  const Fixed columnRight = columnLeft + kOne;
  // Where the edge crosses the column's sides, for the cases that need it.
  const auto crossings = [&] {
    const Fixed atLeft = top + fixedMultiply(columnLeft - (slope > 0 ? leftX : rightX), inverse);
    return std::pair<Fixed, Fixed>(atLeft, atLeft + inverse);
  };
  if (leftX >= columnLeft && rightX <= columnRight)
    return fixedMultiply(bottom - top, leftX - columnLeft + ((rightX - leftX) >> 1));
  if (leftX >= columnRight) return bottom - top;
  if (leftX >= columnLeft) {
    const auto [atLeft, atRight] = crossings();
    (void)atLeft;
    return slope > 0 ? (bottom - top) - fixedMultiply((columnRight - leftX) >> 1, atRight - top)
                     : (bottom - top) - fixedMultiply((columnRight - leftX) >> 1, bottom - atRight);
  }
  if (rightX <= columnLeft) return 0;
  if (rightX <= columnRight) {
    const auto [atLeft, atRight] = crossings();
    (void)atRight;
    return slope > 0 ? fixedMultiply((rightX - columnLeft) >> 1, bottom - atLeft)
                     : fixedMultiply((rightX - columnLeft) >> 1, atLeft - top);
  }
  const auto [atLeft, atRight] = crossings();
  return slope > 0 ? (bottom - atRight) + ((atRight - atLeft) >> 1)
                   : (atRight - top) + ((atLeft - atRight) >> 1);
}

// The painter keeps a span's coverage in a byte.
void addSpan(std::vector<CoverageSpan>& spans, int x, int length, int y, int coverage) {
  if (coverage == 0 || length == 0) return;
  appendSpan(spans, y, x, length, static_cast<std::uint8_t>(coverage));
}

// A line within a 64th of a pixel of vertical, from `pa` down to `pb`,
// `width` times its length wide: whole columns, the outer two in part.
void rasteriseUpright(QPointF pa, QPointF pb, double width, const QRect& clipRect,
                      std::vector<CoverageSpan>& spans) {
  if (pa.y() > pb.y()) std::swap(pa, pb);
  const double dy = pb.y() - pa.y();
  const double halfWidth = 0.5 * width * dy;
  const double clipLeft = clipRect.left();
  const double clipRight = clipRect.right() + 1;
  const double left = qBound(clipLeft, pa.x() - halfWidth, clipRight);
  const double right = qBound(clipLeft, pa.x() + halfWidth, clipRight);
  pa.ry() = qBound(static_cast<double>(clipRect.top()), pa.y(),
                   static_cast<double>(clipRect.bottom() + 1));
  pb.ry() = qBound(static_cast<double>(clipRect.top()), pb.y(),
                   static_cast<double>(clipRect.bottom() + 1));
  if (sameIn64ths(left, right) || sameIn64ths(pa.y(), pb.y())) return;

  const int leftColumn = static_cast<int>(left);
  const int rightColumn = static_cast<int>(right);
  const Fixed leftPart = fixedFromInt(leftColumn + 1) - toFixed(left);
  const Fixed rightPart = toFixed(right) - fixedFromInt(rightColumn);
  // Up to three runs across a row: the left column, the whole ones, the
  // right column; each with its coverage for a whole row, times 255.
  Fixed coverage[3];
  int x[3];
  int length[3];
  int runs = 1;
  x[0] = leftColumn;
  length[0] = 1;
  if (leftColumn == rightColumn) {
    coverage[0] = leftPart == kOne ? rightPart * 255 : (rightPart + leftPart - kOne) * 255;
  } else {
    coverage[0] = leftPart * 255;
    if (leftPart == kOne) {
      length[0] = rightColumn - leftColumn;
    } else if (rightColumn - leftColumn > 1) {
      coverage[1] = fixedFromInt(255);
      x[1] = leftColumn + 1;
      length[1] = rightColumn - leftColumn - 1;
      ++runs;
    }
    if (rightPart != 0) {
      coverage[runs] = rightPart * 255;
      x[runs] = rightColumn;
      length[runs] = 1;
      ++runs;
    }
  }
  const Fixed firstRow = fixedFromInt(static_cast<int>(pa.y()));
  const Fixed lastRow = fixedFromInt(static_cast<int>(pb.y()));
  const Fixed top = toFixed(pa.y());
  const Fixed bottom = toFixed(pb.y());
  for (Fixed row = firstRow; row <= lastRow; row += kOne) {
    const Fixed height = std::min(row + kOne, bottom) - std::max(row, top);
    const int y = intFromFixed(row);
    if (y > clipRect.bottom()) break;
    for (int i = 0; i < runs; ++i)
      addSpan(spans, x[i], length[i], y, intFromFixed(fixedMultiply(height, coverage[i])));
  }
}

// One edge of the line's outline, from one corner to the next, as the rows
// walk it: its slope in both senses, as numbers and in fixed point.
struct Edge {
  double slope;  // x per y
  Fixed slopeFixed;
  Fixed inverseFixed;  // y per x

  Edge(QPointF from, QPointF to) {
    const QPointF along = to - from;
    slope = divideOrFar(along.x(), along.y());
    slopeFixed = toFixed(slope);
    inverseFixed = toFixed(divideOrFar(1.0, slope));
  }
};

// A slanted line: its outline is a rectangle turned on its corner, whose
// top and bottom corners join a left and a right one.
void rasteriseSlanted(QPointF pa, QPointF pb, double width, const QRect& clipRect,
                      std::vector<CoverageSpan>& spans) {
  if (pa.y() > pb.y()) std::swap(pa, pb);
  QPointF delta = pb - pa;
  delta *= 0.5 * width;
  const QPointF perpendicular(delta.y(), -delta.x());
  QPointF top, left, right, bottom;
  if (pa.x() < pb.x()) {
    top = pa + perpendicular;
    left = pa - perpendicular;
    right = pb + perpendicular;
    bottom = pb - perpendicular;
  } else {
    top = pa - perpendicular;
    left = pb - perpendicular;
    right = pa + perpendicular;
    bottom = pb + perpendicular;
  }
  top = onGridOf64ths(top);
  bottom = onGridOf64ths(bottom);
  left = onGridOf64ths(left);
  right = onGridOf64ths(right);

  const double topBound = qBound(static_cast<double>(clipRect.top()), top.y(),
                                 static_cast<double>(clipRect.bottom()));
  const double bottomBound = qBound(static_cast<double>(clipRect.top()), bottom.y(),
                                    static_cast<double>(clipRect.bottom()));
  const Edge topLeft(top, left);
  const Edge topRight(top, right);
  const Edge bottomLeft(left, bottom);
  const Edge bottomRight(right, bottom);

  const int firstRow = static_cast<int>(topBound);
  const Fixed firstRowFixed = fixedFromInt(firstRow);
  const Fixed leftRow = fixedFromInt(static_cast<int>(left.y()));
  const Fixed rightRow = fixedFromInt(static_cast<int>(right.y()));
  const Fixed lastRow = fixedFromInt(static_cast<int>(bottomBound));

  // Where each edge crosses the top of the current row: the upper edges
  // ("above") and the lower ones ("below"), left and right.
  Fixed leftAbove = toFixed(top.x() + (firstRow - top.y()) * topLeft.slope);
  Fixed rightAbove = toFixed(top.x() + (firstRow - top.y()) * topRight.slope);
  Fixed leftBelow = 0;
  Fixed rightBelow = 0;
  if (leftRow < firstRowFixed)
    leftBelow = toFixed(left.x() + (firstRow - left.y()) * bottomLeft.slope);
  if (rightRow < firstRowFixed)
    rightBelow = toFixed(right.x() + (firstRow - right.y()) * bottomRight.slope);

  const Fixed topY = toFixed(top.y());
  const Fixed leftY = toFixed(left.y());
  const Fixed rightY = toFixed(right.y());
  const Fixed bottomY = toFixed(bottom.y());

  Fixed rowTop = std::max(firstRowFixed, topY);
  // Where the upper edges cross the part of the row the outline starts in.
  Fixed leftAboveTop = leftAbove + fixedMultiply(topLeft.slopeFixed, rowTop - firstRowFixed);
  Fixed rightAboveTop = rightAbove + fixedMultiply(topRight.slopeFixed, rowTop - firstRowFixed);

  for (Fixed row = firstRowFixed; row <= lastRow;) {
    const Fixed rowBottomLeft = std::min(row + kOne, leftY);
    const Fixed rowBottomRight = std::min(row + kOne, rightY);
    const Fixed rowTopLeft = std::max(row, leftY);
    const Fixed rowTopRight = std::max(row, rightY);
    const Fixed rowBottom = std::min(row + kOne, bottomY);

    Fixed leftBelowTop, leftAboveBottom, rightBelowTop, rightAboveBottom;
    if (row == leftRow) {
      leftBelow = toFixed(left.x() + (intFromFixed(row) - left.y()) * bottomLeft.slope);
      leftBelowTop = leftBelow + fixedMultiply(bottomLeft.slopeFixed, rowTopLeft - row);
      leftAboveBottom = leftAbove + fixedMultiply(topLeft.slopeFixed, rowBottomLeft - row);
    } else {
      leftBelowTop = leftBelow;
      leftAboveBottom = leftAbove + topLeft.slopeFixed;
    }
    if (row == rightRow) {
      rightBelow = toFixed(right.x() + (intFromFixed(row) - right.y()) * bottomRight.slope);
      rightBelowTop = rightBelow + fixedMultiply(bottomRight.slopeFixed, rowTopRight - row);
      rightAboveBottom = rightAbove + fixedMultiply(topRight.slopeFixed, rowBottomRight - row);
    } else {
      rightBelowTop = rightBelow;
      rightAboveBottom = rightAbove + topRight.slopeFixed;
    }
    Fixed leftBelowBottom, rightBelowBottom;
    if (row == lastRow) {
      leftBelowBottom = leftBelow + fixedMultiply(bottomLeft.slopeFixed, rowBottom - row);
      rightBelowBottom = rightBelow + fixedMultiply(bottomRight.slopeFixed, rowBottom - row);
    } else {
      leftBelowBottom = leftBelow + bottomLeft.slopeFixed;
      rightBelowBottom = rightBelow + bottomRight.slopeFixed;
    }

    // The columns the left and the right edges cross in this row.
    int leftMin, leftMax, rightMin, rightMax;
    if (row < leftRow) {
      leftMin = intFromFixed(leftAboveBottom);
      leftMax = intFromFixed(leftAboveTop);
    } else if (row == leftRow) {
      leftMin = intFromFixed(std::max(leftAboveBottom, leftBelowTop));
      leftMax = intFromFixed(std::max(leftAboveTop, leftBelowBottom));
    } else {
      leftMin = intFromFixed(leftBelowTop);
      leftMax = intFromFixed(leftBelowBottom);
    }
    leftMin = std::clamp(leftMin, clipRect.left(), clipRect.right());
    leftMax = std::clamp(leftMax, clipRect.left(), clipRect.right());
    if (row < rightRow) {
      rightMin = intFromFixed(rightAboveTop);
      rightMax = intFromFixed(rightAboveBottom);
    } else if (row == rightRow) {
      rightMin = intFromFixed(std::min(rightAboveTop, rightBelowBottom));
      rightMax = intFromFixed(std::min(rightAboveBottom, rightBelowTop));
    } else {
      rightMin = intFromFixed(rightBelowBottom);
      rightMax = intFromFixed(rightBelowTop);
    }
    rightMin = std::clamp(rightMin, clipRect.left(), clipRect.right());
    rightMax = std::clamp(rightMax, clipRect.left(), clipRect.right());
    if (leftMax > rightMax) leftMax = rightMax;
    if (rightMin < leftMin) rightMin = leftMin;

    const Fixed rowHeight = rowBottom - rowTop;
    const int y = intFromFixed(row);
    // The part of pixel `x` the right edges leave out.
    const auto outRight = [&](int x) {
      Fixed out = 0;
      if (row <= rightRow && rowBottomRight > rowTop)
        out += (rowBottomRight - rowTop) -
               areaLeftOfEdge(x, rowTop, rowBottomRight, rightAboveTop, rightAboveBottom,
                              topRight.slopeFixed, topRight.inverseFixed);
      if (row >= rightRow && rowBottom > rowTopRight)
        out += (rowBottom - rowTopRight) -
               areaLeftOfEdge(x, rowTopRight, rowBottom, rightBelowBottom, rightBelowTop,
                              bottomRight.slopeFixed, bottomRight.inverseFixed);
      return out;
    };
    int x = leftMin;
    for (; x <= leftMax; ++x) {
      Fixed out = 0;
      if (row <= leftRow && rowBottomLeft > rowTop)
        out += areaLeftOfEdge(x, rowTop, rowBottomLeft, leftAboveBottom, leftAboveTop,
                              topLeft.slopeFixed, topLeft.inverseFixed);
      if (row >= leftRow && rowBottom > rowTopLeft)
        out += areaLeftOfEdge(x, rowTopLeft, rowBottom, leftBelowTop, leftBelowBottom,
                              bottomLeft.slopeFixed, bottomLeft.inverseFixed);
      if (x >= rightMin) out += outRight(x);
      addSpan(spans, x, 1, y, intFromFixed(255 * (rowHeight - out)));
    }
    if (x < rightMin) {
      addSpan(spans, x, rightMin - x, y, intFromFixed(255 * rowHeight));
      x = rightMin;
    }
    for (; x <= rightMax; ++x) addSpan(spans, x, 1, y, intFromFixed(255 * (rowHeight - outRight(x))));

    leftAbove += topLeft.slopeFixed;
    leftBelow += bottomLeft.slopeFixed;
    rightAbove += topRight.slopeFixed;
    rightBelow += bottomRight.slopeFixed;
    leftAboveTop = leftAbove;
    rightAboveTop = rightAbove;
    row += kOne;
    rowTop = row;
  }
}

}  // namespace

void rasteriseWideLine(QPointF a, QPointF b, double width, const QRect& clipRect,
                       std::vector<CoverageSpan>& spans) {
  if (a == b || clipRect.isEmpty()) return;
  // The pen's width as a share of the line's length, as the painter hands
  // it to its rasteriser.
  width /= QLineF(a, b).length();
  if (!(width > 0.0)) return;

  QPointF pa = a;
  QPointF pb = b;
  // The ends are clipped against the clip widened by the pen's reach.
  const QPointF reach = QPointF(std::abs(b.y() - a.y()), std::abs(b.x() - a.x())) * width * 0.5;
  const QRectF clip(clipRect.topLeft() - reach, clipRect.bottomRight() + QPoint(1, 1) + reach);
  if (clipEnds(pa, pb, clip)) return;
  {
    // The width stays the same number of pixels on a shortened line.
    const QPointF d0 = a - b;
    const double w0 = d0.x() * d0.x() + d0.y() * d0.y();
    const QPointF d = pa - pb;
    const double w = d.x() * d.x() + d.y() * d.y();
    if (w == 0.0) return;
    width *= std::sqrt(w0 / w);
  }
  // A level line is drawn as an upright one as long as it is wide and as
  // wide as it is long.
  if (sameIn64ths(pa.y(), pb.y())) {
    const double x = (pa.x() + pb.x()) * 0.5;
    const double dx = std::abs(pb.x() - pa.x()) * 0.5;
    const double y = pa.y();
    const double dy = width * dx;
    pa = QPointF(x, y - dy);
    pb = QPointF(x, y + dy);
    width = 1.0 / width;
  }
  if (sameIn64ths(pa.x(), pb.x()))
    rasteriseUpright(pa, pb, width, clipRect, spans);
  else
    rasteriseSlanted(pa, pb, width, clipRect, spans);
}

void cutSpansTo(std::vector<CoverageSpan>& spans, std::size_t first, const QRegion& clip) {
  if (first >= spans.size()) return;
  if (clip.rectCount() == 1) {
    // One rectangle: each span shortened or dropped in place.
    const QRect rect = clip.boundingRect();
    std::size_t kept = first;
    for (std::size_t i = first; i < spans.size(); ++i) {
      CoverageSpan span = spans[i];
      if (span.y < rect.top() || span.y > rect.bottom()) continue;
      const int from = std::max(span.x, rect.left());
      const int to = std::min(span.x + span.length, rect.right() + 1);
      if (from >= to) continue;
      span.x = from;
      span.length = to - from;
      spans[kept++] = span;
    }
    spans.resize(kept);
    return;
  }
  const std::vector<CoverageSpan> whole(spans.begin() + static_cast<std::ptrdiff_t>(first),
                                        spans.end());
  spans.resize(first);
  const QRect* const end = clip.end();
  for (const CoverageSpan& span : whole)
    for (const QRect* rect = firstReachingRow(clip, span.y); rect != end && rect->top() <= span.y;
         ++rect) {
      const int from = std::max(span.x, rect->left());
      const int to = std::min(span.x + span.length, rect->right() + 1);
      if (from < to) appendSpan(spans, span.y, from, to - from, span.coverage);
    }
}

}  // namespace velmora::chart
