// Short texts drawn at a baseline point (an axis' labels, the chart's
// title) or in a box (an axis' title, a point's number, a legend row's
// title), shaped once per font and text rather than at every paint. Where
// the painter maps one to one (a translation at most) a text is drawn from
// its kept glyph runs, to the pixel as QPainter::drawText draws it; under
// any other mapping it goes to drawText.
#pragma once

#include <unordered_map>
#include <vector>

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QString>

#include "chart/TextHash.h"

class QPainter;

namespace velmora::chart {

class TextRuns {
 public:
  // `text` in the painter's font and pen, its baseline starting at `baseline`.
  void draw(QPainter& painter, QPointF baseline, const QString& text);
  // One line of `text` in `rect`, as drawText(rect, alignment, text) places
  // it: centred down the rectangle, and across it centred or from its left
  // (Qt::AlignCenter or Qt::AlignLeft | Qt::AlignVCenter).
  void drawInBox(QPainter& painter, const QRectF& rect, Qt::Alignment alignment,
                 const QString& text);

 private:
  // A text laid out as one line at the origin: its glyph runs placed from
  // the line's top, and its measures.
  struct Line {
    bool plain = true;  // one line, left to right: drawn from its runs
    QList<QGlyphRun> runs;
    qreal ascent = 0.0;
    qreal height = 0.0;   // ascent and descent
    qreal width = 0.0;    // natural width
    qreal advance = 0.0;  // horizontal advance
  };
  static Line shape(const QString& text, const QFont& font, Qt::LayoutDirection direction);
  // The line of `text` in the painter's font, shaped now or kept; null
  // where the painter does not map one to one or the text is not plain.
  const Line* line(QPainter& painter, const QString& text);

  struct Shaped {
    QFont font;
    int dpi;
    Qt::LayoutDirection direction;
    std::unordered_map<QString, Line, TextHash> lines;
  };
  std::vector<Shaped> shaped_;
  int count_ = 0;
  // Texts kept before all are let go (the labels of a few hundred views).
  static constexpr int kMaxTexts = 1024;
};

}  // namespace velmora::chart
