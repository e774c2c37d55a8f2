#include "widgets/PlainLabel.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QMovie>
#include <QPainter>
#include <QPicture>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QTextOption>
#include <QTransform>

namespace velmora::widgets {

bool PlainLabel::plainText() const {
  return textFormat() == Qt::PlainText ||
         (textFormat() == Qt::AutoText && !Qt::mightBeRichText(text()));
}

bool PlainLabel::drawsLaidOut() const {
  const Qt::Alignment alignment = QStyle::visualAlignment(layoutDirection(), this->alignment());
  return plainText() && !wordWrap() && isEnabled() && frameShape() == QFrame::NoFrame &&
         indent() <= 0 && !buddy() && pixmap().isNull() && !text().isRightToLeft() &&
         !(alignment & (Qt::AlignRight | Qt::AlignHCenter | Qt::AlignJustify));
}

// The painter's own steps for a text in a rectangle: lines as long as they
// come, each on a whole pixel below the last with the font's leading
// between, the block placed by the vertical alignment.
void PlainLabel::layOut(const QFont& font, const QRect& rect, Qt::Alignment alignment) {
  if (laidOut_ && laidText_ == text() && laidFont_ == font && laidRect_ == rect &&
      laidAlignment_ == alignment)
    return;
  QString lines = text();
  lines.replace(QLatin1Char('\n'), QChar::LineSeparator);
  layout_.setText(lines);
  layout_.setFont(font);
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  layout_.setTextOption(option);
  layout_.setCacheEnabled(true);
  const qreal leading = QFontMetricsF(font).leading();
  qreal height = -leading;
  qreal width = 0.0;
  layout_.beginLayout();
  for (;;) {
    QTextLine line = layout_.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(0x01000000);
    height = std::ceil(height + leading);
    line.setPosition(QPointF(0.0, height));
    height += line.ascent() + line.descent();
    width = std::max(width, line.naturalTextWidth());
    // Lines below the rectangle are not laid out.
    if (height >= rect.height()) break;
  }
  layout_.endLayout();
  splitRuns(layout_.glyphRuns());
  lineInks_.assign(static_cast<std::size_t>(layout_.lineCount()), Inked{});
  qreal top = 0.0;
  if (alignment & Qt::AlignBottom)
    top = rect.height() - height;
  else if (alignment & Qt::AlignVCenter)
    top = (rect.height() - height) / 2.0;
  bounds_ = QRectF(rect.x(), rect.y() + top, width, height);
  laidOut_ = true;
  laidText_ = text();
  laidFont_ = font;
  laidRect_ = rect;
  laidAlignment_ = alignment;
}

// The layout's runs hold each font's glyphs of every line, line after
// line: cut where a line ends, they draw the same glyphs in the same order.
void PlainLabel::splitRuns(const QList<QGlyphRun>& runs) {
  runs_.clear();
  for (const QGlyphRun& run : runs) {
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    qsizetype from = 0;
    while (from < glyphs.size()) {
      qsizetype to = from + 1;
      while (to < glyphs.size() && positions[to].y() == positions[from].y()) ++to;
      QGlyphRun line = run;
      line.setGlyphIndexes(glyphs.mid(from, to - from));
      line.setPositions(positions.mid(from, to - from));
      // A glyph's smoothed edge reaches a little past its outline's box.
      LineRun& added = runs_.emplace_back();
      added.run = line;
      added.reach = line.boundingRect().adjusted(-2.0, -2.0, 2.0, 2.0);
      from = to;
    }
  }
}

void PlainLabel::drawInked(QPainter& painter, const std::optional<InkTarget>& target,
                           Inked& inked, const std::function<QList<QGlyphRun>()>& glyphs,
                           const QRectF& reach, const std::function<void(QPainter&)>& draw) {
  if (target) {
    if (!inked.ink.triedFor(*target) && inked.paints > 0) {
      const QRectF area = reach.translated(bounds_.topLeft());
      inked.ink.make(glyphs(), bounds_.topLeft(),
                     QRectF(area.topLeft() * target->scale, area.size() * target->scale)
                         .toAlignedRect(),
                     *target, draw);
    }
    if (inked.ink.madeFor(*target)) {
      inked.ink.blend(*target);
      return;
    }
  }
  draw(painter);
  ++inked.paints;
}

QByteArray PlainLabel::labelState() const {
  PaintState state;
  state << text() << font() << palette().cacheKey() << static_cast<int>(foregroundRole())
        << isEnabled() << layoutDirection() << static_cast<int>(alignment()) << wordWrap()
        << margin() << indent() << contentsRect() << frameStyle() << lineWidth()
        << midLineWidth() << (buddy() != nullptr) << reinterpret_cast<quintptr>(style());
  return state.bytes();
}

void PlainLabel::paintEvent(QPaintEvent* event) {
  if (!drawsLaidOut()) {
    // A plain text with no picture: nothing but the state above draws it.
    const bool keepable = plainText() && pixmap().isNull() && picture().isNull() && !movie();
    if (keepable) {
      QPainter probe(this);
      if (kept_.restore(probe, size(), event->region(), labelState())) return;
    }
    QLabel::paintEvent(event);
    if (keepable) kept_.keep();
    return;
  }
  QPainter painter(this);
  const QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
  if (text().isEmpty()) return;
  layOut(painter.font(), rect, QStyle::visualAlignment(layoutDirection(), alignment()));
  QStyleOption option;
  option.initFrom(this);
  painter.setPen(QPen(option.palette.brush(foregroundRole()), painter.pen().widthF()));
  // Lines that run out of the rectangle are cut at its edge.
  const bool clipped = !QRectF(rect).contains(bounds_);
  if (clipped) painter.setClipRect(rect, Qt::IntersectClip);
  // Where the painter maps one to one the glyphs go straight from the kept
  // runs, to the pixel as the lines draw them; elsewhere through the lines.
  if (painter.deviceTransform().type() <= QTransform::TxTranslate) {
    const QRegion& region = event->region();
    const std::optional<InkTarget> target = GlyphInk::target(painter, region);
    for (LineRun& line : runs_)
      if (region.intersects(line.reach.translated(bounds_.topLeft()).toAlignedRect()))
        drawInked(
            painter, target, line.inked, [&] { return QList<QGlyphRun>{line.run}; }, line.reach,
            [&](QPainter& to) { to.drawGlyphRun(bounds_.topLeft(), line.run); });
    return;
  }
  const std::optional<InkTarget> target = GlyphInk::target(painter, event->region());
  for (int i = 0; i < layout_.lineCount(); ++i) {
    const QTextLine line = layout_.lineAt(i);
    const QRectF reach = line.naturalTextRect().adjusted(-2.0, -2.0, 2.0, 2.0);
    if (event->region().intersects(reach.translated(bounds_.topLeft()).toAlignedRect()))
      drawInked(
          painter, target, lineInks_[static_cast<std::size_t>(i)],
          [&] { return line.glyphRuns(); }, reach,
          [&](QPainter& to) { line.draw(&to, bounds_.topLeft()); });
  }
}

}  // namespace velmora::widgets
