#include "widgets/KeptPaint.h"

#include <cmath>
#include <cstring>

#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

namespace velmora::widgets {

std::optional<KeptPaint::Place> KeptPaint::place(QPainter& painter, QSize size,
                                                 const QRegion& region) {
  QPaintEngine* engine = painter.paintEngine();
  if (!engine || engine->type() != QPaintEngine::Raster || !engine->paintDevice() ||
      engine->paintDevice()->devType() != QInternal::Image || size.isEmpty())
    return std::nullopt;
  auto* window = static_cast<QImage*>(engine->paintDevice());
  const QTransform t = painter.deviceTransform();
  const auto whole = [](double v) { return v == std::round(v) && std::abs(v) < 1e6; };
  const double ratio = t.m11();
  if (t.type() > QTransform::TxScale || t.m22() != ratio || !(ratio > 0.0) || !whole(t.dx()) ||
      !whole(t.dy()) || !whole(size.width() * ratio) || !whole(size.height() * ratio))
    return std::nullopt;
  const QRect device(static_cast<int>(t.dx()), static_cast<int>(t.dy()),
                     static_cast<int>(size.width() * ratio),
                     static_cast<int>(size.height() * ratio));
  if (!window->rect().contains(device)) return std::nullopt;
  // The paint must reach all of the control: the region asked for and the
  // painter's system clip (none when empty).
  // (QRegion::contains only tells whether they overlap.)
  const QRegion system = engine->systemClip();
  if (!(QRegion(QRect(QPoint(0, 0), size)) - region).isEmpty() ||
      !(system.isEmpty() || (QRegion(device) - system).isEmpty()))
    return std::nullopt;
  return Place{window, device};
}

QImage KeptPaint::copy(const Place& place) {
  return place.window->copy(place.device);
}

bool KeptPaint::sameAs(const QImage& kept, const Place& place) {
  if (kept.size() != place.device.size() || kept.format() != place.window->format()) return false;
  const std::size_t bytes =
      static_cast<std::size_t>(place.device.width()) * static_cast<std::size_t>(kept.depth() / 8);
  const int left = place.device.left() * (kept.depth() / 8);
  for (int y = 0; y < kept.height(); ++y)
    if (std::memcmp(kept.constScanLine(y),
                    place.window->constScanLine(place.device.top() + y) + left, bytes) != 0)
      return false;
  return true;
}

bool KeptPaint::restore(QPainter& painter, QSize size, const QRegion& region,
                        const QByteArray& state) {
  pending_.reset();
  // Whole bytes a pixel only, so that rows compare and copy as bytes.
  const std::optional<Place> at = place(painter, size, region);
  if (!at || at->window->depth() % 8 != 0) return false;
  // The same state at another size or ratio draws another picture.
  PaintState key;
  key << size << painter.deviceTransform().m11() << state;
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    const Picture& kept = pictures_[i];
    if (kept.drawn.isNull() || kept.state != key.bytes() || !sameAs(kept.under, *at)) continue;
    const int pixelBytes = at->window->depth() / 8;
    const std::size_t bytes = static_cast<std::size_t>(at->device.width()) * pixelBytes;
    // The window's pixels, written without detaching them from the painter.
    uchar* bits = const_cast<uchar*>(at->window->constBits());
    for (int y = 0; y < kept.drawn.height(); ++y)
      std::memcpy(bits + (at->device.top() + y) * at->window->bytesPerLine() +
                      at->device.left() * pixelBytes,
                  kept.drawn.constScanLine(y), bytes);
    older_ = 1 - i;
    return true;
  }
  pending_ = Pending{Picture{key.bytes(), copy(*at), QImage()}, *at};
  return false;
}

void KeptPaint::keep() {
  if (!pending_) return;
  pending_->picture.drawn = copy(pending_->at);
  pictures_[older_] = std::move(pending_->picture);
  older_ = 1 - older_;
  pending_.reset();
}

}  // namespace velmora::widgets
