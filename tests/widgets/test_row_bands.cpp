// A dimmed control drawn band by band leaves the very pixels it leaves drawn
// at once, at every display scale and wherever it sits.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "widgets/RowBands.h"

namespace velmora::widgets {
namespace {

// A control's shapes: a tall rounded track, a knob with a rim, a stroked
// ring and a caption.
void drawParts(QPainter& painter) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0x25, 0x75, 0xDC));
  painter.drawRoundedRect(QRectF(3.0, 2.0, 40.0, 22.0), 11.0, 11.0);
  painter.setBrush(QColor(0, 0, 0, 40));
  painter.drawEllipse(QRectF(23.5, 3.5, 19.0, 19.0));
  painter.setBrush(Qt::white);
  painter.drawEllipse(QRectF(24.0, 4.0, 18.0, 18.0));
  painter.setPen(QPen(QColor(0x1A, 0x5F, 0xBA), 1.5));
  painter.setBrush(Qt::NoBrush);
  painter.drawRoundedRect(QRectF(0.75, 0.75, 44.5, 24.5), 12.25, 12.25);
  QFont font;
  font.setPixelSize(17);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRectF(48.0, 0.0, 70.0, 40.0), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Point #g"));
}

QImage paintAt(double dpr, double opacity, QPoint offset, bool inBands) {
  QImage image(static_cast<int>(std::ceil(130 * dpr)), static_cast<int>(std::ceil(50 * dpr)),
               QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(dpr);
  image.fill(QColor(0xF0, 0xF0, 0xF0));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.translate(offset);
  painter.setOpacity(opacity);
  if (inBands)
    paintInRowBands(painter, QRect(0, 0, 120, 42), true, [&] { drawParts(painter); });
  else
    drawParts(painter);
  return image;
}

TEST(RowBands, LeaveThePixelsOfOnePaint) {
  struct Case {
    double dpr;
    double opacity;
    QPoint offset;
  };
  const Case cases[] = {
      {2.0, 0.6, {0, 0}}, {2.0, 0.6, {3, 5}}, {3.0, 0.6, {1, 2}},
      {1.0, 0.6, {2, 1}}, {2.0, 1.0, {0, 0}},
      {1.5, 0.6, {1, 1}},  // drawn at once: not on a whole grid
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ratio " << c.dpr << ", opacity " << c.opacity << ", at "
                                      << c.offset.x() << ", " << c.offset.y());
    const QImage once = paintAt(c.dpr, c.opacity, c.offset, false);
    const QImage banded = paintAt(c.dpr, c.opacity, c.offset, true);
    ASSERT_EQ(once.size(), banded.size());
    EXPECT_TRUE(once == banded);
  }
}

}  // namespace
}  // namespace velmora::widgets
