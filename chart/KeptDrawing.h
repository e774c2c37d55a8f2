// A drawing kept with the pixels it was drawn over and those it left.
#pragma once

#include <functional>

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRegion>

class QPainter;

namespace velmora::chart {

// The same drawing over the same pixels leaves the same pixels: a drawing
// that costs far more than a copy is put back from what it left the last
// time, as long as what it is drawn from and what lies beneath it are as
// they were then.
class KeptDrawing {
 public:
  // Draws through `draw`, or puts back what it drew the last time with the
  // same `state` over the same pixels, in the same part of the window.
  // `area` (device pixels) holds all that `draw` can touch. Kept only where
  // the painter draws straight into an image, unclipped but for the part
  // being painted, and `area` lies whole within the image.
  void paint(QPainter& painter, const QRect& area, const QByteArray& state,
             const std::function<void()>& draw);

 private:
  QByteArray state_;
  QRect area_;
  QRegion visible_;  // the part of `area_` painted
  QImage under_;
  QImage drawn_;
};

}  // namespace velmora::chart
