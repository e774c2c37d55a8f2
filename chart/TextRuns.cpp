#include "chart/TextRuns.h"

#include <QPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <QTransform>

namespace velmora::chart {

QList<QGlyphRun> TextRuns::shape(const QString& text, const QFont& font,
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
  QList<QGlyphRun> runs = layout.glyphRuns();
  const qreal ascent = line.ascent();
  for (QGlyphRun& run : runs) {
    QList<QPointF> positions = run.positions();
    for (QPointF& p : positions) p.ry() -= ascent;
    run.setPositions(positions);
  }
  return runs;
}

void TextRuns::draw(QPainter& painter, QPointF baseline, const QString& text) {
  const QFont& font = painter.font();
  const bool oneToOne = painter.deviceTransform().type() <= QTransform::TxTranslate;
  const Qt::LayoutDirection direction = painter.layoutDirection();
  if (!oneToOne || direction == Qt::RightToLeft || !painter.device() || font.underline() ||
      font.overline() || font.strikeOut() || text.isRightToLeft()) {
    painter.drawText(baseline, text);
    return;
  }
  const int dpi = painter.device()->logicalDpiY();
  Shaped* inFont = nullptr;
  for (Shaped& s : shaped_)
    if (s.dpi == dpi && s.direction == direction && s.font == font) inFont = &s;
  if (!inFont) {
    shaped_.push_back(Shaped{font, dpi, direction, {}});
    inFont = &shaped_.back();
  }
  auto found = inFont->runs.constFind(text);
  if (found == inFont->runs.constEnd()) {
    if (count_ >= kMaxTexts) {
      shaped_.clear();
      count_ = 0;
      shaped_.push_back(Shaped{font, dpi, direction, {}});
      inFont = &shaped_.back();
    }
    found = inFont->runs.insert(text, shape(text, font, direction));
    ++count_;
  }
  for (const QGlyphRun& run : *found) painter.drawGlyphRun(baseline, run);
}

}  // namespace velmora::chart
