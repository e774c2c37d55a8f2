// A line's ink leaves the very pixels the painter leaves when it draws the
// line's glyphs, over any picture, in any opaque colour, at every whole
// scale, glyphs that share pixels included, and only within the paint's
// clip; where it cannot stand for the painter it says so.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <QFont>
#include <QGlyphRun>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTextLayout>

#include "widgets/GlyphInk.h"

namespace velmora::widgets {
namespace {

// Every pixel is opaque with random colour, and the same seed gives the same picture, so painted
// and inked copies start identical.
QImage noise(QSize size, QImage::Format format, quint32 seed) {
  QImage image(size, format);
  QRandomGenerator random(seed);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = 0xff000000u | random.generate();
  }
  return image;
}

// The glyphs of `text` in a font of `pixelSize`, as one line lays them out.
QGlyphRun lineOf(const QString& text, int pixelSize, bool underline = false) {
  QFont font;
  font.setPixelSize(pixelSize);
  font.setUnderline(underline);
  QTextLayout layout(text, font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  // A line width far beyond the text keeps it on one line; only the first glyph run is returned.
  line.setLineWidth(10000.0);
  layout.endLayout();
  const QList<QGlyphRun> runs = layout.glyphRuns();
  return runs.isEmpty() ? QGlyphRun() : runs.front();
}

// Where the run can reach, drawn at `origin`, in device pixels at `scale`.
QRect reachOf(const QGlyphRun& run, QPointF origin, int scale = 1) {
  const QRectF reach = run.boundingRect().translated(origin);
  // The run's bounds scaled to device pixels, then widened by 3 on each side; bounds from 10 to
  // 100 at scale 2 become 17 to 203.
  return QRectF(reach.topLeft() * scale, reach.size() * scale)
      .toAlignedRect()
      .adjusted(-3, -3, 3, 3);
}

// The ink of `run` drawn at `origin` as one glyph run.
bool makeInk(GlyphInk& ink, const QGlyphRun& run, QPointF origin, const QRect& area,
             const InkTarget& target) {
  // The callback lets make draw the run just as the painter would.
  return ink.make({run}, origin, area, target,
                  [&](QPainter& painter) { painter.drawGlyphRun(origin, run); });
}

struct InkCase {
  const char* what;
  QString text;
  int pixelSize;
};

TEST(GlyphInk, BlendsWhatThePainterDraws) {
  const InkCase cases[] = {
      {"the hint's first line", QStringLiteral("To zoom an area: drag a rectangle down+right."), 12},
      {"glyphs that share pixels", QStringLiteral("To reset: drag up+left."), 12},
      {"pairs that lean into each other", QStringLiteral("AVAWAY fifl Tr Ty rr ff"), 13},
      {"small", QStringLiteral("Samples, degrees, %"), 11},
      {"large", QStringLiteral("Angle (degrees) 0123456789"), 24},
  };
  const QRgb colours[] = {0xff000000u, 0xff1a5fbau, 0xffffffffu, 0xffd04010u};
  const QPointF origins[] = {{10.0, 30.0}, {10.375, 30.0}, {9.75, 31.5}};
  // 3 scales, 2 formats, 5 texts, 4 colours and 3 origins: 360 comparisons.
  for (const int scale : {1, 2, 3})
    for (const QImage::Format format :
         {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
      for (const InkCase& c : cases)
        for (const QRgb colour : colours)
          for (const QPointF origin : origins) {
            SCOPED_TRACE(std::string(c.what) + ", colour " + std::to_string(colour) +
                         ", format " + std::to_string(format) + ", at x " +
                         std::to_string(origin.x()) + ", scale " + std::to_string(scale));
            const QGlyphRun run = lineOf(c.text, c.pixelSize);
            ASSERT_FALSE(run.glyphIndexes().isEmpty());
            const QImage under = noise(QSize(420, 70) * scale, format, 5);
            // The translation comes before the scale, so the offset stays in device pixels and
            // target reports it as (4, 3).
            const auto start = [&](QPainter& painter) {
              painter.translate(4, 3);
              painter.scale(scale, scale);
              painter.setPen(QColor::fromRgba(colour));
            };

            // The reference: the painter draws the run itself over one copy of the noise.
            QImage painted = under.copy();
            {
              QPainter painter(&painted);
              start(painter);
              painter.drawGlyphRun(origin, run);
            }

            QImage inked = under.copy();
            QPainter painter(&inked);
            start(painter);
            const std::optional<InkTarget> target =
                GlyphInk::target(painter, QRegion(0, 0, 420, 70));
            ASSERT_TRUE(target);
            EXPECT_EQ(target->offset, QPoint(4, 3));
            EXPECT_EQ(target->scale, scale);
            GlyphInk ink;
            ASSERT_TRUE(makeInk(ink, run, origin, reachOf(run, origin, scale), *target));
            EXPECT_TRUE(ink.madeFor(*target));
            ink.blend(*target);
            // Painting is ended before the images are compared.
            painter.end();
            EXPECT_EQ(inked, painted);
          }
}

// A line of a text layout, drawn as the layout draws it, at a scale: its
// glyph runs make the ink, and the ink leaves what the line leaves.
TEST(GlyphInk, StandsForALayoutsLineAtEveryWholeScale) {
  QFont font;
  font.setPixelSize(12);
  QTextLayout layout(QStringLiteral("To reset: drag up+left."), font);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  line.setLineWidth(10000.0);
  layout.endLayout();
  const QPointF origin(5.0, 4.5);
  for (const int scale : {1, 2, 3}) {
    SCOPED_TRACE(scale);
    const QImage under = noise(QSize(300, 30) * scale, QImage::Format_RGB32, 9);
    QImage painted = under.copy();
    {
      QPainter painter(&painted);
      painter.scale(scale, scale);
      line.draw(&painter, origin);
    }
    QImage inked = under.copy();
    QPainter painter(&inked);
    painter.scale(scale, scale);
    const std::optional<InkTarget> target = GlyphInk::target(painter, QRegion(0, 0, 300, 30));
    ASSERT_TRUE(target);
    // The line's natural rectangle, padded by 3 before scaling to device pixels.
    const QRectF reach = line.naturalTextRect().translated(origin).adjusted(-3, -3, 3, 3);
    GlyphInk ink;
    // The line's own glyph runs and a callback drawing the line as the layout draws it.
    ASSERT_TRUE(ink.make(line.glyphRuns(), origin,
                         QRectF(reach.topLeft() * scale, reach.size() * scale).toAlignedRect(),
                         *target, [&](QPainter& to) { line.draw(&to, origin); }));
    ink.blend(*target);
    painter.end();
    EXPECT_EQ(inked, painted);
  }
}

// A paint of part of the window changes its part alone, as the painter's
// clip has it; the same ink serves another picture and another part.
TEST(GlyphInk, BlendsOnlyWithinThePaintsClip) {
  const QGlyphRun run = lineOf(QStringLiteral("To pan: drag with right button."), 12);
  const QPointF origin(6.0, 20.0);
  const QRegion parts[] = {
      QRegion(30, 0, 9, 40),
      QRegion(0, 12, 300, 4) + QRegion(100, 0, 20, 40),
      QRegion(0, 0, 300, 40),
  };
  // One ink for all three parts: it is made once and then reused whenever madeFor accepts the new
  // target.
  GlyphInk ink;
  quint32 seed = 1;
  for (const QRegion& part : parts) {
    SCOPED_TRACE(seed);
    // ++seed gives a different picture each time, seeds 2, 3 and 4.
    const QImage under = noise(QSize(300, 40), QImage::Format_RGB32, ++seed);
    QImage painted = under.copy();
    {
      QPainter painter(&painted);
      // The reference painter is clipped, but the ink's painter is not: the part reaches the ink
      // only through target, since a clipped painter is refused there.
      painter.setClipRegion(part);
      painter.setPen(Qt::black);
      painter.drawGlyphRun(origin, run);
    }
    QImage inked = under.copy();
    QPainter painter(&inked);
    painter.setPen(Qt::black);
    const std::optional<InkTarget> target = GlyphInk::target(painter, part);
    ASSERT_TRUE(target);
    if (!ink.madeFor(*target)) {
      ASSERT_TRUE(makeInk(ink, run, origin, reachOf(run, origin), *target));
    }
    ink.blend(*target);
    painter.end();
    EXPECT_EQ(inked, painted);
  }
}

TEST(GlyphInk, StandsOnlyForAPainterThatBlitsGlyphsOneToOne) {
  QImage image = noise(QSize(200, 40), QImage::Format_RGB32, 3);
  const QRegion all(0, 0, 200, 40);
  struct Refused {
    const char* what;
    void (*set)(QPainter&);
  };
  // Each entry starts from a fresh painter with a black pen, so only the named setting differs
  // from the accepted case.
  const Refused refused[] = {
      {"scaled by part of a pixel", [](QPainter& p) { p.scale(1.5, 1.5); }},
      {"scaled otherwise across than down", [](QPainter& p) { p.scale(2.0, 1.0); }},
      {"turned", [](QPainter& p) { p.rotate(90.0); }},
      {"moved by part of a pixel", [](QPainter& p) { p.translate(0.5, 0.0); }},
      {"clipped", [](QPainter& p) { p.setClipRect(0, 0, 50, 20); }},
      {"translucent pen", [](QPainter& p) { p.setPen(QColor(0, 0, 0, 128)); }},
      {"at half opacity", [](QPainter& p) { p.setOpacity(0.5); }},
      {"another composition",
       [](QPainter& p) { p.setCompositionMode(QPainter::CompositionMode_Multiply); }},
      {"a gradient pen",
       [](QPainter& p) { p.setPen(QPen(QBrush(QLinearGradient(0, 0, 100, 0)), 1.0)); }},
      {"no pen", [](QPainter& p) { p.setPen(Qt::NoPen); }},
  };
  for (const Refused& r : refused) {
    SCOPED_TRACE(r.what);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    r.set(painter);
    EXPECT_FALSE(GlyphInk::target(painter, all));
  }
  QImage sixteenBits(200, 40, QImage::Format_RGB16);
  sixteenBits.fill(Qt::white);
  QPainter onSixteenBits(&sixteenBits);
  EXPECT_FALSE(GlyphInk::target(onSixteenBits, all)) << "a format the blend does not write";
  onSixteenBits.end();

  QPainter painter(&image);
  painter.setPen(Qt::black);
  const std::optional<InkTarget> target = GlyphInk::target(painter, all);
  ASSERT_TRUE(target);
  const QPointF origin(5.0, 25.0);
  GlyphInk ink;
  const QGlyphRun underlined = lineOf(QStringLiteral("Underlined"), 12, true);
  // Refused: the ink carries glyphs, and an underline is drawn as a line.
  EXPECT_FALSE(makeInk(ink, underlined, origin, reachOf(underlined, origin), *target))
      << "an underline is a line, not a glyph";
  // After a refusal the ink counts as tried for this target but not made for it.
  EXPECT_TRUE(ink.triedFor(*target));
  EXPECT_FALSE(ink.madeFor(*target));
  const QGlyphRun plain = lineOf(QStringLiteral("Cut short"), 12);
  // The area ends 30 pixels short on the right, so glyphs reach past it.
  const QRect tooSmall = reachOf(plain, origin).adjusted(0, 0, -30, 0);
  EXPECT_FALSE(makeInk(ink, plain, origin, tooSmall, *target)) << "glyphs past the area's edge";
  // x 5.3 is refused, while the origins at 10.375 and 9.75 in the blend test were accepted.
  const QPointF offGrid(5.3, 25.0);
  EXPECT_FALSE(makeInk(ink, plain, offGrid, reachOf(plain, offGrid), *target))
      << "a place that moving by whole pixels could round otherwise";
  // After three refusals the same ink still makes one for a plain run at a whole-pixel place.
  EXPECT_TRUE(makeInk(ink, plain, origin, reachOf(plain, origin), *target));
}

}  // namespace
}  // namespace velmora::widgets
