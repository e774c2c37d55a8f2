// A kept drawing comes back only as the same drawing over the same pixels,
// in the same part of the window, would leave them; in every other case it
// is drawn anew.
#include <string>

#include <gtest/gtest.h>

#include <QPaintEngine>
#include <QPainter>
#include <QRandomGenerator>

#include "chart/KeptDrawing.h"
#include "test_paint_fixture.h"

namespace velmora::chart::testing {
namespace {

constexpr QSize kSize(120, 80);

// Opaque noise, so that every blend shows.
QImage noise(double ratio, QImage::Format format, quint32 seed) {
  QImage image(kSize * ratio, format);
  QRandomGenerator random(seed);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = 0xff000000u | random.generate();
  }
  image.setDevicePixelRatio(ratio);
  return image;
}

// Smoothed shapes and turned text, in a colour, within (20, 10) to (100, 70).
void drawShapes(QPainter& painter, QRgb colour) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor::fromRgba(colour), 1.5));
  painter.setBrush(QColor::fromRgba(colour).lighter());
  painter.drawEllipse(QRectF(22.3, 12.6, 40.0, 27.0));
  painter.save();
  painter.translate(80.0, 40.0);
  painter.rotate(-90.0);
  painter.drawText(QRectF(-28.0, -9.0, 56.0, 18.0), Qt::AlignCenter, QStringLiteral("Angle"));
  painter.restore();
}

struct Step {
  const char* what;
  quint32 seed;      // the pixels beneath
  QRgb colour;       // what is drawn, and the state it is kept with
  bool clipped;      // the painter clipped by a clip of its own
  QRect part;        // the part of the window painted; empty: all of it
  bool drawn;        // drawn anew rather than put back
};

class KeptDrawingTest
    : public ::testing::TestWithParam<std::tuple<double, QImage::Format>> {};

TEST_P(KeptDrawingTest, ComesBackOnlyAsTheSameDrawingOverTheSamePixels) {
  ensureApplication();
  const auto [ratio, format] = GetParam();
  const Step steps[] = {
      {"first", 1, 0xff2050a0u, false, {}, true},
      {"again alike", 1, 0xff2050a0u, false, {}, false},
      {"other pixels beneath", 2, 0xff2050a0u, false, {}, true},
      {"alike once more", 2, 0xff2050a0u, false, {}, false},
      {"another colour", 2, 0xffa02050u, false, {}, true},
      {"clipped by the painter", 2, 0xffa02050u, true, {}, true},
      {"a part of the window", 2, 0xffa02050u, false, QRect(0, 0, 50, 30), true},
      {"the same part again", 2, 0xffa02050u, false, QRect(0, 0, 50, 30), false},
      {"all of it after a part", 2, 0xffa02050u, false, {}, true},
  };
  const QRect area = QRectF(QPointF(18.0, 8.0) * ratio, QSizeF(86.0, 66.0) * ratio).toAlignedRect();
  KeptDrawing kept;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.what) + " at " + std::to_string(ratio));
    const QImage under = noise(ratio, format, step.seed);
    // The device pixels this paint reaches.
    const QRegion reached = step.part.isEmpty()
                                ? QRegion(under.rect())
                                : QRegion(QRectF(QPointF(step.part.topLeft()) * ratio,
                                                 QSizeF(step.part.size()) * ratio)
                                              .toAlignedRect());
    QImage expected = under.copy();
    {
      QPainter painter(&expected);
      if (!step.part.isEmpty()) painter.setClipRect(step.part);
      if (step.clipped)
        painter.setClipRect(QRect(0, 0, 70, 80),
                            step.part.isEmpty() ? Qt::ReplaceClip : Qt::IntersectClip);
      drawShapes(painter, step.colour);
    }
    QImage image = under.copy();
    int draws = 0;
    {
      image.paintEngine()->setSystemClip(step.part.isEmpty() ? QRegion() : reached);
      QPainter painter(&image);
      if (step.clipped) painter.setClipRect(QRect(0, 0, 70, 80));
      QByteArray state;
      state.append(reinterpret_cast<const char*>(&step.colour), sizeof step.colour);
      kept.paint(painter, area, state, [&] {
        ++draws;
        drawShapes(painter, step.colour);
      });
    }
    EXPECT_EQ(draws, step.drawn ? 1 : 0);
    EXPECT_EQ(image, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ratios, KeptDrawingTest,
    ::testing::Combine(::testing::Values(1.0, 2.0),
                       ::testing::Values(QImage::Format_RGB32,
                                         QImage::Format_ARGB32_Premultiplied)),
    [](const ::testing::TestParamInfo<std::tuple<double, QImage::Format>>& info) {
      return "at_" + std::to_string(static_cast<int>(std::get<0>(info.param) * 100)) +
             (std::get<1>(info.param) == QImage::Format_RGB32 ? "_rgb32" : "_argb32pm");
    });

}  // namespace
}  // namespace velmora::chart::testing
