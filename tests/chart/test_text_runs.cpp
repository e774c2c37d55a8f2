// Texts drawn from kept glyph runs against QPainter::drawText: the same
// pixels wherever the baseline or the rectangle falls, in each font, the
// first time and from the kept runs after, and after the kept runs were let
// go.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include "chart/TextRuns.h"
#include "test_paint_fixture.h"

namespace velmora::chart::testing {
namespace {

struct Placed {
  QString text;
  QPointF baseline;
};

// A pale picture at `ratio`, drawn on by `draw` in `font` and a dark pen.
QImage drawn(qreal ratio, const QFont& font, const std::function<void(QPainter&)>& draw) {
  QImage image(QSize(640, 360) * ratio, QImage::Format_RGB32);
  image.fill(QColor(0xF0, 0xF4, 0xE8));
  image.setDevicePixelRatio(ratio);
  QPainter painter(&image);
  painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
  painter.setFont(font);
  painter.setPen(QColor(20, 30, 40));
  draw(painter);
  return image;
}

QImage drawAll(const std::vector<Placed>& texts, const QFont& font, qreal ratio,
               TextRuns* runs) {
  return drawn(ratio, font, [&](QPainter& painter) {
    for (const Placed& t : texts) {
      if (runs)
        runs->draw(painter, t.baseline, t.text);
      else
        painter.drawText(t.baseline, t.text);
    }
  });
}

std::vector<Placed> scattered(const QStringList& texts, int count, quint32 seed) {
  QRandomGenerator random(seed);
  std::vector<Placed> placed;
  for (int i = 0; i < count; ++i)
    placed.push_back({texts[i % texts.size()],
                      QPointF(random.bounded(560.0), 20.0 + random.bounded(320.0))});
  return placed;
}

TEST(TextRuns, DrawWhatDrawTextDraws) {
  ensureApplication();
  // Two lines and right to left are drawText's to draw, each time.
  const QStringList texts = {"0",  "10", "-15", "70", "% Gait cycle", "Samples",
                             "Angle (degrees)", "Gait curves at fast and slow speed",
                             "Fast\ngait", QString::fromUtf8("\u05D4\u05DC\u05D9\u05DB\u05D4")};
  for (const int pixelSize : {11, 12, 16, 21})
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
      SCOPED_TRACE("font " + std::to_string(pixelSize) + " at " + std::to_string(ratio));
      QFont font;
      font.setPixelSize(pixelSize);
      if (pixelSize == 21) font.setBold(true);
      const std::vector<Placed> placed = scattered(texts, 40, static_cast<quint32>(pixelSize));
      TextRuns runs;
      const QImage expected = drawAll(placed, font, ratio, nullptr);
      EXPECT_EQ(drawAll(placed, font, ratio, &runs), expected) << "shaped now";
      EXPECT_EQ(drawAll(placed, font, ratio, &runs), expected) << "from the kept runs";
    }
}

// In rectangles of every kind, centred or from the left: fractional places
// and sizes, boxes just big enough (a point number's), and boxes too small,
// where the text is cut at the rectangle.
TEST(TextRuns, PlaceInARectangleAsDrawTextDoes) {
  ensureApplication();
  const QStringList texts = {"#1", "#53", "#61", "Samples", "% Gait cycle", "Angle (degrees)",
                             "Normalised Fast"};
  for (const Qt::Alignment alignment :
       {Qt::Alignment(Qt::AlignCenter), Qt::AlignLeft | Qt::AlignVCenter})
    for (const int pixelSize : {12, 16, 20})
      for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE("alignment " + std::to_string(alignment) + ", font " +
                     std::to_string(pixelSize) + " at " + std::to_string(ratio));
        QFont font;
        font.setPixelSize(pixelSize);
        QRandomGenerator random(static_cast<quint32>(pixelSize));
        std::vector<std::pair<QRectF, QString>> boxes;
        for (int i = 0; i < 48; ++i) {
          const QString& text = texts[i % texts.size()];
          const QFontMetricsF fm(font);
          // Whole-pixel boxes fitted as a point number's is, half-pixel ones
          // a little larger, and some too narrow or too low for their text.
          const double width =
              std::ceil(fm.horizontalAdvance(text)) + 6.0 - (i % 4 == 3 ? 12.0 : 0.0);
          const double height = std::ceil(fm.height()) + 2.0 - (i % 8 == 5 ? 6.0 : 0.0);
          const QPointF at(random.bounded(500.0), random.bounded(300.0));
          const QRectF box = i % 2 ? QRectF(std::round(at.x()), std::round(at.y()), width, height)
                                   : QRectF(at, QSizeF(width + 0.5, height + 0.25));
          boxes.emplace_back(box, text);
        }
        const auto drawAllInBoxes = [&](TextRuns* runs) {
          return drawn(ratio, font, [&](QPainter& painter) {
            for (const auto& [box, text] : boxes) {
              if (runs)
                runs->drawInBox(painter, box, alignment, text);
              else
                painter.drawText(box, static_cast<int>(alignment), text);
            }
          });
        };
        TextRuns runs;
        const QImage expected = drawAllInBoxes(nullptr);
        EXPECT_EQ(drawAllInBoxes(&runs), expected) << "shaped now";
        EXPECT_EQ(drawAllInBoxes(&runs), expected) << "from the kept runs";
      }
}

TEST(TextRuns, KeepsDrawingRightAfterLettingGoOfWhatItKept) {
  ensureApplication();
  QStringList many;
  for (int i = 0; i < 1500; ++i) many << QString::number(i * 0.25);
  QFont font;
  font.setPixelSize(12);
  const std::vector<Placed> placed = scattered(many, 1500, 3);
  TextRuns runs;
  EXPECT_EQ(drawAll(placed, font, 1.0, &runs), drawAll(placed, font, 1.0, nullptr));
}

}  // namespace
}  // namespace velmora::chart::testing
