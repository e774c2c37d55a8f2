// The wide-line raster against the painter it stands in for: each line
// blended through its spans, in turn, must give the very pixels of an
// antialiased QPainter::drawLine with a flat-capped pen of the same width,
// colour, mapping and clip.
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QRegion>
#include <QTransform>

#include "chart/CoverageRaster.h"
#include "chart/WideLineRaster.h"
#include "test_paint_fixture.h"

namespace velmora::chart {
namespace {

using testing::firstDifference;

constexpr QSize kImage(120, 100);

struct Drawn {
  QImage byPainter;
  QImage bySpans;
};

// `lines` (logical) drawn one after another through `mapping`, `width`
// device pixels wide, within `clip` (the whole image when empty), on noise.
Drawn drawBoth(const std::vector<QLineF>& lines, double width, QRgb colour,
               QImage::Format format, const QTransform& mapping, const QRegion& clip) {
  QImage ground(kImage, format);
  std::uint32_t noise = 0x2545f491u;
  for (int y = 0; y < ground.height(); ++y)
    for (int x = 0; x < ground.width(); ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      ground.setPixel(x, y, 0xff000000u | noise);
    }
  Drawn out{ground.copy(), ground.copy()};
  {
    QPainter painter(&out.byPainter);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!clip.isEmpty()) painter.setClipRegion(clip);
    painter.setTransform(mapping);
    painter.setPen(QPen(QColor::fromRgba(colour), width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
  }
  const QRegion within = clip.isEmpty() ? QRegion(out.bySpans.rect()) : clip;
  std::vector<CoverageSpan> spans;
  for (const QLineF& line : lines) {
    spans.clear();
    const QLineF device = mapping.map(line);
    rasteriseWideLine(device.p1(), device.p2(), width, within.boundingRect() & ground.rect(),
                      spans);
    blendSpans(out.bySpans, spans, colour, within);
  }
  return out;
}

TEST(WideLineRaster, LinesOfEveryKindMatchThePainter) {
  struct Case {
    const char* what;
    QLineF line;
    double width;
  } cases[] = {
      {"slanted, off the grid", QLineF(10.3, 12.7, 52.9, 40.1), 2.0},
      {"steep", QLineF(40.2, 5.5, 47.9, 90.4), 3.0},
      {"shallow", QLineF(3.1, 50.2, 110.7, 57.6), 2.0},
      {"drawn backwards", QLineF(52.9, 40.1, 10.3, 12.7), 2.0},
      {"rising to the right", QLineF(20.4, 80.6, 70.2, 30.3), 4.0},
      {"level, off the grid", QLineF(10.37, 40.61, 90.12, 40.61), 2.0},
      {"level within a 64th", QLineF(10.37, 40.61, 90.12, 40.62), 3.0},
      {"upright, off the grid", QLineF(33.3, 10.2, 33.3, 77.7), 2.0},
      {"upright within a 64th", QLineF(33.3, 10.2, 33.31, 77.7), 4.0},
      {"upright on a pixel's edge", QLineF(50.0, 10.0, 50.0, 60.0), 2.0},
      {"level on whole pixels", QLineF(10.0, 20.0, 60.0, 20.0), 4.0},
      {"shorter than wide", QLineF(60.2, 60.4, 61.1, 61.9), 4.0},
      {"diagonal through corners", QLineF(10.0, 10.0, 70.0, 70.0), 2.0},
      {"a dash's length", QLineF(44.4, 44.4, 50.1, 47.3), 2.0},
      {"reaching past the left and top", QLineF(-30.5, -12.2, 40.4, 50.3), 2.0},
      {"reaching past the right and bottom", QLineF(80.5, 60.2, 160.4, 150.3), 3.0},
      {"level, past both sides", QLineF(-20.5, 30.3, 150.5, 30.3), 2.0},
      {"upright, past top and bottom", QLineF(70.7, -40.0, 70.7, 140.0), 2.0},
      {"wholly outside", QLineF(-30.0, -30.0, -5.0, -10.0), 2.0},
      {"along the last column", QLineF(119.5, 10.0, 119.5, 50.0), 2.0},
      {"of no length", QLineF(30.0, 30.0, 30.0, 30.0), 2.0},
  };
  const QRegion clips[] = {QRegion(),
                           QRegion(15, 8, 80, 70),
                           QRegion(0, 0, 60, 50) + QRegion(40, 30, 80, 70)};
  for (const Case& c : cases)
    for (const QRegion& clip : clips)
      for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(clip.rectCount());
        SCOPED_TRACE(format);
        const Drawn drawn = drawBoth({c.line}, c.width, 0xFF1060C0, format, QTransform(), clip);
        EXPECT_EQ(firstDifference(drawn.byPainter, drawn.bySpans), "");
      }
}

// Dashes as a dashed line has them: short, of every direction, one after
// another and overlapping where the line turns, moved by the window's
// offset, at the widths of the display scales.
TEST(WideLineRaster, RandomDashesInTurnMatchThePainter) {
  std::mt19937 random(20261213);
  std::uniform_real_distribution<double> coordinate(-15.0, 135.0);
  std::uniform_real_distribution<double> angle(0.0, 2.0 * M_PI);
  std::uniform_real_distribution<double> length(0.3, 14.0);
  const double widths[] = {2.0, 3.0, 4.0, 6.0, 1.5};
  for (int trial = 0; trial < 600; ++trial) {
    std::vector<QLineF> dashes;
    QPointF at(coordinate(random), coordinate(random));
    for (int i = 0; i < 12; ++i) {
      const double a = angle(random);
      QPointF to = at + QPointF(std::cos(a), std::sin(a)) * length(random);
      // Some along the grid or on its halves, where the painter's cases
      // and rounding ties lie.
      if (trial % 5 == 0) to.setY(at.y());
      if (trial % 5 == 1) to.setX(at.x());
      if (trial % 7 == 0) {
        at = QPointF(std::round(at.x() * 2) / 2, std::round(at.y() * 2) / 2);
        to = QPointF(std::round(to.x() * 2) / 2, std::round(to.y() * 2) / 2);
      }
      dashes.emplace_back(at, to);
      at = to;
    }
    const QTransform mapping = QTransform::fromTranslate(trial % 3, trial % 4 == 0 ? 0.5 : 0.0);
    const QRegion clip = trial % 3 == 0   ? QRegion()
                         : trial % 3 == 1 ? QRegion(10, 5, 95, 85)
                                          : QRegion(0, 0, 70, 60) + QRegion(30, 40, 90, 60);
    const QImage::Format format =
        trial % 2 ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
    SCOPED_TRACE(trial);
    const Drawn drawn = drawBoth(dashes, widths[trial % 5],
                                 QColor::fromHsv(trial * 37 % 360, 220, 200).rgba(), format,
                                 mapping, clip);
    ASSERT_EQ(firstDifference(drawn.byPainter, drawn.bySpans), "");
  }
}

TEST(WideLineRaster, CutToARegionKeepsOnlyItsPixels) {
  std::vector<CoverageSpan> spans{{5, 0, 50, 255}, {6, 10, 4, 128}, {20, 0, 100, 40}};
  const QRegion clip = QRegion(20, 0, 10, 10) + QRegion(40, 15, 30, 10);
  // The first span stays as it was: only those from the second on are cut.
  cutSpansTo(spans, 1, clip);
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].length, 50);
  EXPECT_EQ(spans[1].y, 20);
  EXPECT_EQ(spans[1].x, 40);
  EXPECT_EQ(spans[1].length, 30);
  EXPECT_EQ(spans[1].coverage, 40);
  std::vector<CoverageSpan> one{{5, 0, 50, 255}, {12, 5, 30, 9}};
  cutSpansTo(one, 0, QRegion(10, 0, 10, 10));
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].x, 10);
  EXPECT_EQ(one[0].length, 10);
}

}  // namespace
}  // namespace velmora::chart
