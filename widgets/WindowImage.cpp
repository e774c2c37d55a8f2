/*
 * Helpers for controls that touch window pixels themselves: a raster painter's target image, and a
 * test for whole-pixel offsets.
 */
#include "widgets/WindowImage.h"

#include <cmath>

#include <QImage>
#include <QPaintEngine>
#include <QPainter>

namespace velmora::widgets {

QImage* windowImage(QPainter& painter) {
  QPaintEngine* engine = painter.paintEngine();
  // The static_cast below is sound only because of this device type check.
  if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
      engine->paintDevice()->devType() != QInternal::Image)
    return nullptr;
  return static_cast<QImage*>(engine->paintDevice());
}

bool wholePixels(double v) { return v == std::round(v) && std::abs(v) < 1e6; }

}  // namespace velmora::widgets
