// A label of plain text, one line per line break, over a picture that is
// redrawn under it often (the chart's hint over the plot): its lines are
// laid out and shaped once, not at every paint, and drawn to the pixel as
// QLabel draws them. A label it cannot draw so (wrapped, rich, aligned but
// left, with a frame, a buddy, a picture, or disabled) paints as QLabel;
// a plain one keeps what QLabel drew for the next paint alike.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QGlyphRun>
#include <QLabel>
#include <QList>
#include <QTextLayout>

#include "widgets/GlyphInk.h"
#include "widgets/KeptPaint.h"

namespace velmora::widgets {

class PlainLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool plainText() const;
  // Whether the text is drawn from the laid-out lines.
  bool drawsLaidOut() const;
  // Everything QLabel's paint of a plain text reads.
  QByteArray labelState() const;
  // Lays the text out in `font` for `rect`, as the painter lays out a text
  // drawn into a rectangle, unless it already is.
  void layOut(const QFont& font, const QRect& rect, Qt::Alignment alignment);
  void splitRuns(const QList<QGlyphRun>& runs);

  QTextLayout layout_;
  bool laidOut_ = false;
  QString laidText_;
  QFont laidFont_;
  QRect laidRect_;
  Qt::Alignment laidAlignment_;
  QRectF bounds_;  // of the laid-out lines, where they are drawn
  // The lines' glyphs, placed from bounds_' corner, in the order the lines
  // draw them, a run for each line of each font, with where its glyphs
  // reach: a paint of part of the label draws only the runs that reach it.
  // From a line's second paint in a look on, its ink stands for it where
  // it can (a label painted once pays nothing for working it out).
  struct Inked {
    int paints = 0;
    GlyphInk ink;
  };
  struct LineRun {
    QGlyphRun run;
    QRectF reach;
    Inked inked;
  };
  std::vector<LineRun> runs_;
  std::vector<Inked> lineInks_;  // the layout's lines', where they are drawn as lines
  // Draws a line through `painter` with `draw`, or blends its ink into
  // `target`: the ink of `glyphs`, which reach `reach` from bounds_' corner.
  void drawInked(QPainter& painter, const std::optional<InkTarget>& target, Inked& inked,
                 const std::function<QList<QGlyphRun>()>& glyphs, const QRectF& reach,
                 const std::function<void(QPainter&)>& draw);
  KeptPaint kept_;  // of QLabel's paints
};

}  // namespace velmora::widgets
