// Short texts drawn at a baseline point (an axis' labels, the chart's
// title), shaped once per font and text rather than at every paint. Where
// the painter maps one to one (a translation at most) a text is drawn from
// its kept glyph runs, to the pixel as QPainter::drawText draws it; under
// any other mapping it goes to drawText.
#pragma once

#include <vector>

#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QString>

class QPainter;

namespace velmora::chart {

class TextRuns {
 public:
  // `text` in the painter's font and pen, its baseline starting at `baseline`.
  void draw(QPainter& painter, QPointF baseline, const QString& text);

 private:
  // The glyph runs of `text` in `font`, placed from a baseline at the origin.
  static QList<QGlyphRun> shape(const QString& text, const QFont& font,
                                Qt::LayoutDirection direction);

  struct Shaped {
    QFont font;
    int dpi;
    Qt::LayoutDirection direction;
    QHash<QString, QList<QGlyphRun>> runs;
  };
  std::vector<Shaped> shaped_;
  int count_ = 0;
  // Texts kept before all are let go (the labels of a few hundred views).
  static constexpr int kMaxTexts = 1024;
};

}  // namespace velmora::chart
