// The coverage raster against the painter it stands in for: a solid fill
// blended through its spans must give the very pixels of an antialiased
// QPainter::drawPolygon with the same colour and clip. (The painter fills a
// plain rectangle its own way; the raster is never asked for one.)
#include <cmath>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRegion>

#include "chart/CoverageRaster.h"
#include "chart/StrokeGeometry.h"
#include "test_paint_fixture.h"

namespace velmora::chart {
namespace {

using testing::firstDifference;

constexpr QRgb kGround = 0xFFFAF0E6;  // not white, so a blend shows

// The same polygon filled two ways, to be compared pixel for pixel.
struct Fills {
  QImage byPainter;
  QImage bySpans;
};

// Fills the polygon on two ground-coloured images of one format. One fill is an antialiased
// QPainter fill and the other blends the raster's spans. An empty clip stands for the whole image
// in both.
Fills fillBoth(const QPolygonF& polygon, QRgb colour, QImage::Format format, QSize size,
               const QRegion& clip = QRegion()) {
  Fills out{QImage(size, format), QImage(size, format)};
  out.byPainter.fill(QColor::fromRgba(kGround));
  out.bySpans.fill(QColor::fromRgba(kGround));
  {
    // The painter lives in its own block so that it ends before the images are returned and
    // compared.
    QPainter painter(&out.byPainter);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!clip.isEmpty()) painter.setClipRegion(clip);
    // No pen: only the fill is painted, which is all the spans stand for.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(colour));
    // The winding rule decides the self-crossing cases below, so the spans must agree with it
    // there.
    painter.drawPolygon(polygon, Qt::WindingFill);
  }
  // The same region bounds the spans and the blend, so both fills are limited alike.
  const QRegion within = clip.isEmpty() ? QRegion(out.bySpans.rect()) : clip;
  CoverageRaster raster;
  std::vector<CoverageSpan> spans;
  // The rasteriser gets only the clip's bounding rectangle, while blendSpans gets the region
  // itself, which may be several rectangles.
  raster.rasterise(polygon.constData(), static_cast<int>(polygon.size()), within.boundingRect(),
                   spans);
  blendSpans(out.bySpans, spans, colour, within);
  return out;
}

// Each shape is tried in both formats: whole and fractional corners, slivers, self-crossings,
// shapes beyond or wholly outside the image, a line of no area and edges tens of thousands of
// pixels long.
TEST(CoverageRaster, SmallPolygonsOfEveryKindMatchThePainter) {
  struct Case {
    const char* what;
    QPolygonF polygon;
  } cases[] = {
      {"square with a notch, on whole pixels",
       QPolygonF({{10, 10}, {40, 10}, {40, 30}, {30, 30}, {30, 20}, {10, 20}})},
      {"square with a notch, on quarter pixels",
       QPolygonF({{10.25, 10.75}, {40.5, 10.75}, {40.5, 30.25}, {30.75, 30.25}, {30.75, 20.5},
                  {10.25, 20.5}})},
      {"thin sliver", QPolygonF({{5, 50.1}, {95, 50.3}, {95, 50.6}, {5, 50.4}})},
      {"triangle", QPolygonF({{50.3, 3.7}, {96.1, 91.2}, {4.4, 77.9}})},
      {"bow tie, crossing itself", QPolygonF({{10, 10}, {90, 90}, {90, 10}, {10, 90}})},
      {"star, wound twice in its middle",
       QPolygonF({{50, 2}, {79, 95}, {3, 37}, {97, 37}, {21, 95}})},
      {"clockwise and anticlockwise loops",
       QPolygonF({{10, 10}, {60, 10}, {60, 60}, {10, 60}, {10, 10}, {30, 30}, {30, 80}, {80, 80},
                  {80, 30}, {30, 30}})},
      {"reaching past every side", QPolygonF({{-30.5, 40.2}, {50.1, -25.7}, {140.3, 60.9}, {45.5, 133.3}})},
      {"wholly outside", QPolygonF({{-50, -50}, {-10, -50}, {-10, -10}})},
      {"left of the image, covering its rows", QPolygonF({{-40, -5}, {-1, -5}, {-1, 105}, {-40, 105}})},
      {"a line of no area", QPolygonF({{10, 10}, {90, 90}})},
      // Edges so long that their steps no longer fit 32 bits.
      {"shallow wedge from far beyond both sides",
       QPolygonF({{-25000.3, 20.6}, {25000.7, 80.2}, {25000.7, 83.9}, {-25000.3, 31.1}})},
      {"steep wedge from far above and below",
       QPolygonF({{30.2, -24000.4}, {70.9, 24000.1}, {40.6, 24000.1}})},
      {"vertical and horizontal edges off the grid",
       QPolygonF({{20.37, 20.11}, {70.61, 20.11}, {70.61, 70.93}, {45.2, 70.93}, {45.2, 50.5},
                  {20.37, 50.5}})},
  };
  for (const Case& c : cases)
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(format);
      const Fills fills = fillBoth(c.polygon, 0xFF1060C0, format, QSize(100, 100));
      // An empty string means firstDifference found the two images alike.
      EXPECT_EQ(firstDifference(fills.byPainter, fills.bySpans), "");
    }
}

TEST(CoverageRaster, RandomPolygonsMatchThePainter) {
  // A fixed seed makes every run try the same 400 polygons, so a failing trial number can be
  // reproduced.
  std::mt19937 random(20261212);
  std::uniform_real_distribution<double> coordinate(-20.0, 120.0);
  for (int trial = 0; trial < 400; ++trial) {
    QPolygonF polygon;
    // Corner counts cycle from 3 to 15: trial 0 has 3, trial 12 has 15 and trial 13 has 3 again.
    const int corners = 3 + trial % 13;
    for (int i = 0; i < corners; ++i) polygon << QPointF(coordinate(random), coordinate(random));
    // Some on the grid's halves and quarters, where rounding ties lie.
    if (trial % 4 == 0)
      for (QPointF& p : polygon) p = QPointF(std::round(p.x() * 2) / 2, std::round(p.y() * 4) / 4);
    // The hue moves 37 degrees a trial modulo 360, so the colours vary while saturation and value
    // stay fixed.
    const QRgb colour = QColor::fromHsv(trial * 37 % 360, 220, 200).rgba();
    // Odd trials use RGB32 and even ones premultiplied ARGB, so each format sees half the
    // polygons.
    const QImage::Format format =
        trial % 2 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    SCOPED_TRACE(trial);
    const Fills fills = fillBoth(polygon, colour, format, QSize(100, 100));
    // ASSERT stops at the first trial that differs instead of reporting each later one.
    ASSERT_EQ(firstDifference(fills.byPainter, fills.bySpans), "");
  }
}

// The case it is for: a long smooth line's outline on a large image, cut by
// a clip of several rectangles as a partial repaint has it.
TEST(CoverageRaster, ALongCurveUnderAClipOfSeveralRectanglesMatchesThePainter) {
  // x runs 40, 41.7, and so on up to 1899.8, which makes 1095 points: a wide slow sine with a
  // small fast ripple on top.
  QPolygonF line;
  for (double x = 40.0; x < 1900.0; x += 1.7)
    line << QPointF(x, 540.0 + 400.0 * std::sin(x / 310.0) + 6.0 * std::sin(x / 13.0));
  QPolygonF outline;
  // What both sides fill is the outline polygon, not the line itself.
  smoothLineOutline(line, 4.0, outline);
  // A wide band across the top, a full-width strip and a block below it, which meet at y 360 and y
  // 400.
  QRegion clip(100, 60, 1700, 300);
  clip += QRegion(0, 360, 1920, 40);
  clip += QRegion(400, 400, 900, 600);
  for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
    SCOPED_TRACE(format);
    // Each format is tried once unclipped and once under the three-rectangle clip.
    for (const QRegion& within : {QRegion(), clip}) {
      const Fills fills = fillBoth(outline, 0xFF00A000, format, QSize(1920, 1080), within);
      EXPECT_EQ(firstDifference(fills.byPainter, fills.bySpans), "");
    }
  }
}

// wholePixelMove gives the whole-pixel offset from one polygon to the other, or nothing. The cases
// pin a grid of 1/64 pixel: a move of 1/64 is off the grid, while a change of 1e-9 is not.
TEST(CoverageRaster, SeesAPolygonMovedByWholePixelsOnItsGrid) {
  const QPolygonF from({{10.3, 20.7}, {55.12, 21.0}, {30.0, 64.49}});
  const auto moved = [&](double dx, double dy) { return from.translated(dx, dy); };
  QPolygonF offGrid = moved(3.0, -2.0);
  offGrid[2].rx() += 1.0 / 64.0;  // one corner a step of the grid further
  QPolygonF withinAStep = moved(3.0, -2.0);
  withinAStep[1].ry() += 1e-9;  // rounds to the same place on the grid
  struct Case {
    const char* what;
    QPolygonF to;
    std::optional<QPoint> move;
  };
  const Case cases[] = {
      {"unmoved", from, QPoint(0, 0)},
      {"whole pixels", moved(3.0, -2.0), QPoint(3, -2)},
      {"far", moved(-1200.0, 700.0), QPoint(-1200, 700)},
      {"half a pixel", moved(0.5, 0.0), std::nullopt},
      {"a step of the grid", moved(0.0, 1.0 / 64.0), std::nullopt},
      {"one corner off the grid", offGrid, std::nullopt},
      {"within a step of the grid", withinAStep, QPoint(3, -2)},
      {"another corner count", QPolygonF({{13.3, 18.7}, {58.12, 19.0}}), std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(wholePixelMove(from, c.to), c.move) << c.what;
  // Two empty polygons give no move either.
  EXPECT_EQ(wholePixelMove(QPolygonF(), QPolygonF()), std::nullopt);
}

// Every span must lie on one row inside the bounds, with coverage 1 to 255, so no zero-coverage
// span is emitted.
TEST(CoverageRaster, SpansStayInsideTheirBoundsRowByRow) {
  CoverageRaster raster;
  std::vector<CoverageSpan> spans;
  const QPolygonF polygon({{-10.5, -10.5}, {60.5, 5.5}, {30.5, 70.5}});
  const QRect bounds(0, 0, 40, 40);
  raster.rasterise(polygon.constData(), static_cast<int>(polygon.size()), bounds, spans);
  ASSERT_FALSE(spans.empty());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const CoverageSpan& s = spans[i];
    EXPECT_TRUE(bounds.contains(QRect(s.x, s.y, s.length, 1))) << i;
    EXPECT_GE(s.coverage, 1);
    EXPECT_LE(s.coverage, 255);
    if (i > 0) {
      const CoverageSpan& before = spans[i - 1];
      // The spans are ordered by row, then left to right, and each ends at or before the start of
      // the next.
      EXPECT_TRUE(before.y < s.y || (before.y == s.y && before.x + before.length <= s.x)) << i;
    }
  }
  // Rows 0 to 39 all cross the triangle's middle.
  EXPECT_EQ(spans.front().y, 0);
  // The triangle reaches past the bounds, so here the bounds end the rows, not the polygon.
  EXPECT_EQ(spans.back().y, 39);
}

}  // namespace
}  // namespace velmora::chart
