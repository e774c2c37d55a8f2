#include "chart/TextRuns.h"

#include <cmath>

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>

namespace velmora::chart {

TextRuns::Line TextRuns::shape(const QString& text, const QFont& font,
                               Qt::LayoutDirection direction) {
  // One line as long as the text, as drawText shapes it.
  QTextLayout layout(text, font);
  QTextOption option;
  option.setTextDirection(direction);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  if (line.isValid()) {
    line.setLineWidth(0x01000000);
    line.setPosition(QPointF(0.0, 0.0));
  }
  layout.endLayout();
  if (!line.isValid()) return {};
  return Line{true, layout.glyphRuns(), line.ascent(), line.ascent() + line.descent(),
              line.naturalTextWidth(), line.horizontalAdvance()};
}

const TextRuns::Line* TextRuns::line(QPainter& painter, const QString& text) {
  const QFont& font = painter.font();
  const bool oneToOne = painter.deviceTransform().type() <= QTransform::TxTranslate;
  const Qt::LayoutDirection direction = painter.layoutDirection();
  if (!oneToOne || direction == Qt::RightToLeft || !painter.device() || font.underline() ||
      font.overline() || font.strikeOut())
    return nullptr;
  const int dpi = painter.device()->logicalDpiY();
  Shaped* inFont = nullptr;
  // Mostly the very font of the last text: told at a glance.
  for (Shaped& s : shaped_)
    if (s.dpi == dpi && s.direction == direction && s.font.isCopyOf(font)) inFont = &s;
  if (!inFont)
    for (Shaped& s : shaped_)
      if (s.dpi == dpi && s.direction == direction && s.font == font) inFont = &s;
  if (!inFont) {
    shaped_.push_back(Shaped{font, dpi, direction, {}});
    inFont = &shaped_.back();
  }
  auto found = inFont->lines.find(text);
  if (found == inFont->lines.end()) {
    if (count_ >= kMaxTexts) {
      shaped_.clear();
      count_ = 0;
      shaped_.push_back(Shaped{font, dpi, direction, {}});
      inFont = &shaped_.back();
    }
    Line shaped;
    if (text.isRightToLeft() || text.contains(QLatin1Char('\n')))
      shaped.plain = false;
    else
      shaped = shape(text, font, direction);
    found = inFont->lines.emplace(text, std::move(shaped)).first;
    ++count_;
  }
  return found->second.plain ? &found->second : nullptr;
}

void TextRuns::draw(QPainter& painter, QPointF baseline, const QString& text) {
  const Line* kept = line(painter, text);
  if (!kept) {
    painter.drawText(baseline, text);
    return;
  }
  const QPointF top(baseline.x(), baseline.y() - kept->ascent);
  for (const QGlyphRun& run : kept->runs) painter.drawGlyphRun(top, run);
}

// The painter's steps for one line in a rectangle: the line's block
// centred down the rectangle, the line across it by its advance or from
// its left; a text that does not fit is cut at the rectangle, which is left
// to drawText, as is any other alignment.
void TextRuns::drawInBox(QPainter& painter, const QRectF& rect, Qt::Alignment alignment,
                         const QString& text) {
  const bool centred = alignment == Qt::AlignCenter;
  const Line* kept =
      centred || alignment == (Qt::AlignLeft | Qt::AlignVCenter) ? line(painter, text) : nullptr;
  const qreal top = kept ? (rect.height() - kept->height) / 2.0 : 0.0;
  const qreal inkLeft = kept && centred ? (rect.width() - kept->width) / 2.0 : 0.0;
  if (!kept ||
      !rect.contains(QRectF(rect.x() + inkLeft, rect.y() + top, kept->width, kept->height))) {
    painter.drawText(rect, static_cast<int>(alignment), text);
    return;
  }
  const qreal left = centred ? (rect.width() - kept->advance) / 2.0 : 0.0;
  const QPointF at(rect.x() + left, rect.y() + top);
  for (const QGlyphRun& run : kept->runs) painter.drawGlyphRun(at, run);
}

}  // namespace velmora::chart
