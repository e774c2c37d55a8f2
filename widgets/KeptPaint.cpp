#include "widgets/KeptPaint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <QDataStream>
#include <QIODevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include "widgets/WindowImage.h"

namespace velmora::widgets {

PaintState& PaintState::operator<<(const QString& text) {
  *this << text.size();
  bytes_.append(reinterpret_cast<const char*>(text.utf16()),
                text.size() * static_cast<qsizetype>(sizeof(char16_t)));
  return *this;
}

PaintState& PaintState::operator<<(const QByteArray& bytes) {
  *this << bytes.size();
  bytes_.append(bytes);
  return *this;
}

PaintState& PaintState::operator<<(const QFont& font) {
  // The few fonts of the panel, each with what it writes; a copy of one is
  // known at a glance.
  struct Written {
    QFont font;
    QByteArray bytes;
  };
  constexpr std::size_t kFonts = 8;
  thread_local std::vector<Written> written;
  auto it = std::find_if(written.begin(), written.end(),
                         [&](const Written& w) { return w.font.isCopyOf(font); });
  if (it == written.end())
    it = std::find_if(written.begin(), written.end(),
                      [&](const Written& w) { return w.font == font; });
  if (it == written.end()) {
    if (written.size() >= kFonts) written.clear();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << font;
    written.push_back(Written{font, bytes});
    it = written.end() - 1;
  }
  return *this << it->bytes;
}

std::optional<KeptPaint::Place> KeptPaint::place(QPainter& painter, QSize size,
                                                 const QRegion& region) {
  QImage* window = windowImage(painter);
  // Whole bytes a pixel, so that rows compare and copy as bytes.
  if (!window || size.isEmpty() || window->depth() % 8 != 0) return std::nullopt;
  const QTransform t = painter.deviceTransform();
  const double ratio = t.m11();
  if (t.type() > QTransform::TxScale || t.m22() != ratio || !(ratio > 0.0) ||
      !wholePixels(t.dx()) || !wholePixels(t.dy()) || !wholePixels(size.width() * ratio) ||
      !wholePixels(size.height() * ratio))
    return std::nullopt;
  const QRect device(static_cast<int>(t.dx()), static_cast<int>(t.dy()),
                     static_cast<int>(size.width() * ratio),
                     static_cast<int>(size.height() * ratio));
  if (!window->rect().contains(device)) return std::nullopt;
  // What this paint reaches: the region asked for, within the painter's
  // system clip (none when empty). (QRegion::contains only tells whether
  // two overlap.)
  const QRect control(QPoint(0, 0), size);
  const QRegion system = painter.paintEngine()->systemClip();
  const QRegion clip = system.isEmpty() ? QRegion(device) : system & device;
  if ((QRegion(control) - region).isEmpty() && (QRegion(device) - clip).isEmpty())
    return Place{window, device, QRegion(device), true};
  // Part of the control, on whole device pixels.
  if (!wholePixels(ratio)) return std::nullopt;
  const int scale = static_cast<int>(ratio);
  QRegion parts;
  for (const QRect& rect : region & control)
    parts += QRect(device.topLeft() + rect.topLeft() * scale, rect.size() * scale);
  return Place{window, device, parts & clip, false};
}

QImage KeptPaint::copy(const Place& place) { return place.window->copy(place.device); }

namespace {

// Row y (from the control's top) of `image`'s pixels from column x on.
const uchar* rowOf(const QImage& image, int x, int y) {
  return image.constScanLine(y) + x * (image.depth() / 8);
}

}  // namespace

bool KeptPaint::sameAs(const QImage& kept, const Place& place) {
  if (kept.size() != place.device.size() || kept.format() != place.window->format()) return false;
  const QPoint origin = place.device.topLeft();
  for (const QRect& part : place.parts) {
    const std::size_t bytes = static_cast<std::size_t>(part.width()) * (kept.depth() / 8);
    for (int y = part.top(); y <= part.bottom(); ++y)
      if (std::memcmp(rowOf(kept, part.left() - origin.x(), y - origin.y()),
                      rowOf(*place.window, part.left(), y), bytes) != 0)
        return false;
  }
  return true;
}

bool KeptPaint::restore(QPainter& painter, QSize size, const QRegion& region,
                        const QByteArray& state) {
  pending_.reset();
  const std::optional<Place> at = place(painter, size, region);
  if (!at) return false;
  // The same state at another size or ratio draws another picture.
  PaintState key;
  key << size << painter.deviceTransform().m11() << state;
  for (std::size_t i = 0; i < pictures_.size(); ++i) {
    const Picture& kept = pictures_[i];
    if (kept.drawn.isNull() || kept.state != key.bytes() || !sameAs(kept.under, *at)) continue;
    // Each pixel of a control's picture is what its paint blends over the
    // pixel beneath: a part comes back from the same part of the picture.
    const QPoint origin = at->device.topLeft();
    const int pixelBytes = at->window->depth() / 8;
    // The window's pixels, written without detaching them from the painter.
    uchar* bits = const_cast<uchar*>(at->window->constBits());
    for (const QRect& part : at->parts)
      for (int y = part.top(); y <= part.bottom(); ++y)
        std::memcpy(bits + y * at->window->bytesPerLine() + part.left() * pixelBytes,
                    rowOf(kept.drawn, part.left() - origin.x(), y - origin.y()),
                    static_cast<std::size_t>(part.width()) * pixelBytes);
    older_ = 1 - i;
    return true;
  }
  // Only a paint of the whole control is kept.
  if (at->whole) pending_ = Pending{Picture{key.bytes(), copy(*at), QImage()}, *at};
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
