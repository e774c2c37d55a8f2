// A label of plain text, one line per line break, over a picture that is
// redrawn under it often (the chart's hint over the plot): its lines are
// laid out and shaped once, not at every paint, and drawn to the pixel as
// QLabel draws them. A label it cannot draw so (wrapped, rich, aligned but
// left, with a frame, a buddy, a picture, or disabled) paints as QLabel.
#pragma once

#include <QLabel>
#include <QTextLayout>

namespace velmora::widgets {

class PlainLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Whether the text is drawn from the laid-out lines.
  bool drawsLaidOut() const;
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
};

}  // namespace velmora::widgets
