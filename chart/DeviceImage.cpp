/*
 * Lets chart code write straight into the image a raster painter draws on. deviceImage gives the
 * image, its writable region and the device transform, but only when blending coverage directly
 * would match the painter. paintableBounds gives the system clip's bounds in logical coordinates.
 * copyRows copies pixel rows into the image's own pixels.
 */
#include "chart/DeviceImage.h"

#include <cstring>

#include <QPaintEngine>
#include <QPainter>

#include "chart/CoverageRaster.h"

namespace velmora::chart {

std::optional<DeviceImage> deviceImage(QPainter& painter) {
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
      engine->paintDevice()->devType() != QInternal::Image)
    return std::nullopt;
  auto* image = static_cast<QImage*>(engine->paintDevice());
  if (image->format() != QImage::Format_RGB32 &&
      image->format() != QImage::Format_ARGB32_Premultiplied)
    return std::nullopt;
  if (painter.opacity() != 1.0 || painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return std::nullopt;
  const QTransform device = painter.deviceTransform();
  // Only translation and positive scaling pass, so a logical rectangle stays an unmirrored,
  // axis-aligned rectangle in device pixels.
  if (device.type() > QTransform::TxScale || !(device.m11() > 0.0) || !(device.m22() > 0.0))
    return std::nullopt;
  // An empty system clip means none.
  const QRegion system = engine->systemClip();
  return DeviceImage{image, system.isEmpty() ? QRegion(image->rect()) : system & image->rect(),
                     device};
}

std::optional<QRectF> paintableBounds(const QPainter& painter) {
  const QPaintEngine* engine = painter.paintEngine();
  if (!engine) return std::nullopt;
  const QRegion system = engine->systemClip();
  if (system.isEmpty()) return std::nullopt;
  bool invertible = false;
  const QTransform back = painter.deviceTransform().inverted(&invertible);
  if (!invertible) return std::nullopt;
  // Only the clip's bounding rectangle is mapped back, so the result can take in logical area the
  // clip itself leaves out.
  return back.mapRect(QRectF(system.boundingRect()));
}

void copyRows(const DeviceImage& target, const QRegion& parts, QPoint origin,
              const std::function<const QRgb*(int)>& sourceRow) {
  // Source rows and columns count from `origin`: with origin (10, 20), image pixel (15, 25) takes
  // column 5 of source row 5.
  for (const QRect& part : parts)
    for (int y = part.top(); y <= part.bottom(); ++y)
      std::memcpy(pixelRow(*target.image, y) + part.left(),
                  sourceRow(y - origin.y()) + (part.left() - origin.x()),
                  static_cast<std::size_t>(part.width()) * sizeof(QRgb));
}

}  // namespace velmora::chart
