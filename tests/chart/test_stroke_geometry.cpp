// The geometry of strokes and markers, against values worked out by hand.
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "chart/StrokeGeometry.h"

namespace velmora::chart {
namespace {

TEST(Crisp, OneLogicalPixelIsAWholeNumberOfDevicePixels) {
  struct Case {
    double dpr;
    int deviceWidth;
    double width;
    double snapOf10_5;  // the start of the device pixel holding x = 10.5
  } cases[] = {
      {1.0, 1, 1.0, 10.0},
      {1.5, 2, 2.0 / 1.5, 15.0 / 1.5},  // 10.5 * 1.5 = 15.75, in pixel 15
      {2.0, 2, 1.0, 10.5},
      {0.0, 1, 1.0, 10.0},  // no ratio reads as 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpr);
    const Crisp crisp(c.dpr);
    EXPECT_EQ(crisp.deviceWidth, c.deviceWidth);
    EXPECT_DOUBLE_EQ(crisp.width(), c.width);
    EXPECT_DOUBLE_EQ(crisp.snap(10.5), c.snapOf10_5);
  }
  // A vertical line at 10.5 from 20 to 30 covers its device pixel column.
  EXPECT_EQ(Crisp(2.0).vertical(10.5, 30.0, 20.0), QRectF(10.5, 20.0, 1.0, 10.0));
  EXPECT_EQ(Crisp(1.0).horizontal(7.9, 5.0, 2.0), QRectF(2.0, 7.0, 3.0, 1.0));
}

TEST(Crisp, AnOutlineIsFourRectanglesOnItsEdges) {
  std::vector<QRectF> rects;
  outlineRects(Crisp(1.0), QRectF(10, 20, 30, 40), rects);
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_EQ(rects[0], QRectF(10, 20, 31, 1));  // top, through the right edge's pixel
  EXPECT_EQ(rects[1], QRectF(10, 60, 31, 1));  // bottom
  EXPECT_EQ(rects[2], QRectF(10, 20, 1, 40));  // left
  EXPECT_EQ(rects[3], QRectF(40, 20, 1, 40));  // right
}

TEST(MarkerPath, EachShapeFillsItsHalfSizesAroundTheOrigin) {
  for (MarkerShape shape : {MarkerShape::Diamond, MarkerShape::Circle, MarkerShape::Triangle,
                            MarkerShape::DownTriangle, MarkerShape::Square}) {
    SCOPED_TRACE(static_cast<int>(shape));
    EXPECT_EQ(markerPath(shape, 5, 9).boundingRect(), QRectF(-5, -9, 10, 18));
  }
  // The triangle points up (its apex at -hh), the down triangle down.
  EXPECT_TRUE(markerPath(MarkerShape::Triangle, 4, 4).contains(QPointF(3.5, 3.5)));
  EXPECT_FALSE(markerPath(MarkerShape::Triangle, 4, 4).contains(QPointF(3.5, -3.5)));
  EXPECT_TRUE(markerPath(MarkerShape::DownTriangle, 4, 4).contains(QPointF(3.5, -3.5)));
  EXPECT_FALSE(markerPath(MarkerShape::DownTriangle, 4, 4).contains(QPointF(3.5, 3.5)));
}

TEST(PointPixel, MapsThroughBothAxesAndNullPointsCannotBeDrawn) {
  const AxisMap x{0.0, 70.0, 43.0, 743.0};     // 10 pixels a unit
  const AxisMap y{-15.0, 15.0, 530.0, 230.0};  // flipped: 10 pixels a unit upwards
  ChartPoint point;
  point.x = 7.0;
  point.y = 5.0;
  EXPECT_EQ(pointPixel(point, x, y), QPointF(113.0, 330.0));
  ChartPoint null;
  null.isNull = true;
  EXPECT_FALSE(drawable(pointPixel(null, x, y)));
  EXPECT_FALSE(drawable(QPointF(std::numeric_limits<double>::infinity(), 0)));
}

TEST(ClipSegment, CutsToTheRectangleOrRefuses) {
  const QRectF r(0, 0, 10, 10);
  struct Case {
    QPointF a, b;
    bool inside;
    QPointF clippedA, clippedB;
  } cases[] = {
      {{2, 2}, {8, 3}, true, {2, 2}, {8, 3}},
      {{-5, 5}, {15, 5}, true, {0, 5}, {10, 5}},
      {{5, -10}, {5, 20}, true, {5, 0}, {5, 10}},
      {{-10, -10}, {20, 20}, true, {0, 0}, {10, 10}},
      {{-5, -5}, {-1, -1}, false, {}, {}},
      {{-5, 20}, {15, 20}, false, {}, {}},  // parallel, above
      {{12, 0}, {20, 10}, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a.x() << "," << c.a.y() << " to " << c.b.x() << ","
                                    << c.b.y());
    QPointF a = c.a, b = c.b;
    ASSERT_EQ(clipSegment(a, b, r), c.inside);
    if (!c.inside) continue;
    EXPECT_EQ(a, c.clippedA);
    EXPECT_EQ(b, c.clippedB);
  }
}

TEST(Distances, ToASegment) {
  const QPointF a(0, 0), b(10, 0);
  EXPECT_DOUBLE_EQ(distanceToSegment({5, 5}, a, b), 5.0);
  EXPECT_DOUBLE_EQ(distanceToSegment({13, 4}, a, b), 5.0);   // beyond b: to b itself
  EXPECT_DOUBLE_EQ(distanceToSegment({-3, -4}, a, b), 5.0);  // before a
  EXPECT_DOUBLE_EQ(distanceToSegment({3, 4}, a, a), 5.0);    // a segment of no length
}

TEST(Polylines, LengthAndTheCuttingFrame) {
  const QPointF points[] = {{0, 0}, {3, 4}, {3, 10}};
  EXPECT_DOUBLE_EQ(polylineLength(points, 3), 11.0);
  EXPECT_DOUBLE_EQ(polylineLength(points, 1), 0.0);
  // The plot's larger side plus 64 on every side.
  EXPECT_EQ(cutFrame(QRectF(43, 30, 700, 500)), QRectF(-721, -734, 2228, 2028));
}

TEST(DeviceSegments, AStraightRunIsItsChordsScaled) {
  std::vector<QLineF> lines;
  deviceSegments(QPolygonF({{0, 0}, {1, 1}, {2, 0}}), false, 2.0, lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], QLineF(0, 0, 2, 2));
  EXPECT_EQ(lines[1], QLineF(2, 2, 4, 0));
  // Smooth through collinear points, the chords stay on the line, end to end.
  deviceSegments(QPolygonF({{0, 0}, {10, 0}, {20, 0}}), true, 1.0, lines);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.front().p1(), QPointF(0, 0));
  EXPECT_EQ(lines.back().p2(), QPointF(20, 0));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].y1(), 0.0);
    EXPECT_EQ(lines[i].y2(), 0.0);
    if (i > 0) {
      EXPECT_EQ(lines[i].p1(), lines[i - 1].p2());
    }
  }
}

// The smooth run through a crest: the flattened chords pass through every
// point of the run, join end to end, and stay within the flatness of the
// curve, sampled finely (Catmull-Rom as cubic Bezier pieces).
TEST(DeviceSegments, ASmoothRunStaysWithinTheFlatnessOfItsCurve) {
  const QPolygonF run({{0, 50}, {20, 10}, {40, 60}, {60, 5}, {80, 40}});
  const double scale = 2.0;
  std::vector<QLineF> lines;
  deviceSegments(run, true, scale, lines);
  ASSERT_GT(lines.size(), run.size());
  EXPECT_EQ(lines.front().p1(), run.front() * scale);
  EXPECT_EQ(lines.back().p2(), run.back() * scale);
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i].p1(), lines[i - 1].p2());
  for (const QPointF& p : run) {
    bool onChordEnd = false;
    for (const QLineF& line : lines) onChordEnd = onChordEnd || line.p1() == p * scale;
    EXPECT_TRUE(onChordEnd || p == run.back()) << p.x();
  }

  const int n = static_cast<int>(run.size());
  double worst = 0.0;
  for (int i = 0; i + 1 < n; ++i) {
    const QPointF p0 = run[std::max(0, i - 1)] * scale, p1 = run[i] * scale,
                  p2 = run[i + 1] * scale, p3 = run[std::min(n - 1, i + 2)] * scale;
    const QPointF c1 = p1 + (p2 - p0) / 6.0, c2 = p2 - (p3 - p1) / 6.0;
    for (int k = 0; k <= 200; ++k) {
      const double t = k / 200.0, u = 1.0 - t;
      const QPointF q = u * u * u * p1 + 3 * u * u * t * c1 + 3 * u * t * t * c2 + t * t * t * p2;
      double nearest = std::numeric_limits<double>::infinity();
      for (const QLineF& line : lines)
        nearest = std::min(nearest, distanceToSegment(q, line.p1(), line.p2()));
      worst = std::max(worst, nearest);
    }
  }
  EXPECT_LE(worst, kFlatness + 1e-9);
}

// Dashes run on round corners and from one run into the next: the walk
// carries its place in the pattern. Pattern 4 on, 2 off; worked by hand.
TEST(Dashes, TheWalkCarriesItsPlaceInThePattern) {
  const QPolygonF corner({{0, 0}, {10, 0}, {10, 10}});
  struct Case {
    double offset;
    std::vector<QLineF> pieces;
  } cases[] = {
      {0.0, {{0, 0, 4, 0}, {6, 0, 10, 0}, {10, 2, 10, 6}, {10, 8, 10, 10}}},
      {3.0, {{0, 0, 1, 0}, {3, 0, 7, 0}, {9, 0, 10, 0}, {10, 0, 10, 3}, {10, 5, 10, 9}}},
      {-3.0, {}},
  };
  // An offset of -3 is 3 into the pattern's 6: the same as 3.
  cases[2].pieces = cases[1].pieces;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    std::vector<QLineF> pieces;
    addDashes(corner, {4.0, 2.0}, c.offset, pieces);
    ASSERT_EQ(pieces.size(), c.pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      EXPECT_NEAR(pieces[i].x1(), c.pieces[i].x1(), 1e-12) << i;
      EXPECT_NEAR(pieces[i].y1(), c.pieces[i].y1(), 1e-12) << i;
      EXPECT_NEAR(pieces[i].x2(), c.pieces[i].x2(), 1e-12) << i;
      EXPECT_NEAR(pieces[i].y2(), c.pieces[i].y2(), 1e-12) << i;
    }
  }
  std::vector<QLineF> none;
  addDashes(corner, {}, 0.0, none);
  addDashes(QPolygonF({{0, 0}}), {4.0, 2.0}, 0.0, none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace velmora::chart
