#include "chart/KeptDrawing.h"

#include <cstring>

#include <QPainter>

#include "chart/CoverageRaster.h"
#include "chart/DeviceImage.h"

namespace velmora::chart {

namespace {

// Rows of `parts` (device pixels) in `image` against those of `kept`, which
// holds the pixels of `area`.
bool samePixels(const QImage& image, const QRegion& parts, const QRect& area, const QImage& kept) {
  for (const QRect& part : parts) {
    const auto bytes = static_cast<std::size_t>(part.width()) * sizeof(QRgb);
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const auto* keptRow = reinterpret_cast<const QRgb*>(kept.constScanLine(y - area.top()));
      if (std::memcmp(pixelRow(image, y) + part.left(), keptRow + (part.left() - area.left()),
                      bytes) != 0)
        return false;
    }
  }
  return true;
}

// The pixels of `parts` into `kept`, which holds those of `area`.
void keep(const QImage& image, const QRegion& parts, const QRect& area, QImage& kept) {
  if (kept.size() != area.size() || kept.format() != image.format())
    kept = QImage(area.size(), image.format());
  for (const QRect& part : parts) {
    const auto bytes = static_cast<std::size_t>(part.width()) * sizeof(QRgb);
    for (int y = part.top(); y <= part.bottom(); ++y)
      std::memcpy(reinterpret_cast<QRgb*>(kept.scanLine(y - area.top())) + (part.left() - area.left()),
                  pixelRow(image, y) + part.left(), bytes);
  }
}

}  // namespace

void KeptDrawing::paint(QPainter& painter, const QRect& area, const QByteArray& state,
                        const std::function<void()>& draw) {
  const std::optional<DeviceImage> target = deviceImage(painter);
  if (!target || painter.hasClipping() || area.isEmpty() ||
      !target->image->rect().contains(area)) {
    draw();
    return;
  }
  // A paint of part of the window draws only there: what it leaves there
  // is what a paint of the same part left.
  const QRegion visible = target->clip & area;
  QImage& image = *target->image;
  if (state == state_ && area == area_ && visible == visible_ &&
      drawn_.format() == image.format() && samePixels(image, visible, area, under_)) {
    copyRows(*target, visible, area.topLeft(), [this](int y) {
      return reinterpret_cast<const QRgb*>(drawn_.constScanLine(y));
    });
    return;
  }
  // Only the part painted is kept: a small part of a large drawing is
  // what a paint round it reaches.
  keep(image, visible, area, under_);
  draw();
  keep(image, visible, area, drawn_);
  state_ = state;
  area_ = area;
  visible_ = visible;
}

}  // namespace velmora::chart
