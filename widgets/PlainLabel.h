// A label of plain text, one line per line break, over a picture that is
// redrawn under it often (the chart's hint over the plot): its lines are
// laid out and shaped once, not at every paint, and drawn to the pixel as
// QLabel draws them. A label it cannot draw so (wrapped, rich, aligned but
// left, with a frame, a buddy, a picture, or disabled) paints as QLabel;
// a plain one keeps what QLabel drew for the next paint alike.
#pragma once

#include <QGlyphRun>
#include <QLabel>
#include <QList>
#include <QTextLayout>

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

  QTextLayout layout_;
  bool laidOut_ = false;
  QString laidText_;
  QFont laidFont_;
  QRect laidRect_;
  Qt::Alignment laidAlignment_;
  QRectF bounds_;  // of the laid-out lines, where they are drawn
  QList<QGlyphRun> runs_;  // the lines' glyphs, placed from bounds_' corner
  KeptPaint kept_;  // of QLabel's paints
};

}  // namespace velmora::widgets
