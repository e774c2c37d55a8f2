// The last pictures a control left in the window, each with what it was
// drawn from and the pixels it was drawn over. Dimming or brightening the
// panel flips every control between two looks, and drawing a dimmed
// control anew (its shapes and caption blended at an opacity) costs many
// times copying its pixels: a paint that would draw a kept picture again,
// over the very pixels it was drawn over, copies it instead.
#pragma once

#include <array>
#include <optional>

#include <type_traits>

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QSize>
#include <QString>
#include <QRect>
#include <QRegion>

class QPainter;

namespace velmora::widgets {

// Everything a control's paint reads besides the pixels beneath it, as
// bytes to compare: `PaintState() << checked << text << font()`. Written
// at every paint, so plain values go in as their bytes; a font goes in as
// what QDataStream writes of it, worked out once for each font.
class PaintState {
 public:
  template <typename T,
            typename = std::enable_if_t<std::is_arithmetic_v<T> || std::is_enum_v<T>>>
  PaintState& operator<<(T value) {
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
    return *this;
  }
  PaintState& operator<<(const QString& text);
  PaintState& operator<<(const QByteArray& bytes);
  PaintState& operator<<(const QFont& font);
  PaintState& operator<<(QSize size) { return *this << size.width() << size.height(); }
  PaintState& operator<<(const QRect& rect) {
    return *this << rect.x() << rect.y() << rect.width() << rect.height();
  }
  const QByteArray& bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
};

class KeptPaint {
 public:
  // At the start of a paint of a control of `size` (logical pixels) on
  // `painter`, fresh from the control, drawn from `state` (a PaintState's
  // bytes): puts the kept picture back, within the part of the control
  // this paint reaches, and returns true when one was kept from the same
  // state over the same pixels there. Otherwise returns false and the paint
  // goes on; a paint of the whole control is then kept by keep().
  bool restore(QPainter& painter, QSize size, const QRegion& region, const QByteArray& state);
  // At the end of the paint that restore() let go on, in the same paint
  // event: keeps what it drew.
  void keep();

 private:
  // The control's pixels in the window, where a painter draws them one to
  // one on whole device pixels: all of them, and those this paint reaches.
  struct Place {
    QImage* window;
    QRect device;
    QRegion parts;
    bool whole;
  };
  static std::optional<Place> place(QPainter& painter, QSize size, const QRegion& region);
  static QImage copy(const Place& place);
  static bool sameAs(const QImage& kept, const Place& place);

  struct Picture {
    QByteArray state;
    QImage under;  // the window's pixels before the control drew
    QImage drawn;  // and after
  };
  // A control flips between two looks; a third replaces the older.
  std::array<Picture, 2> pictures_;
  std::size_t older_ = 0;
  // What restore() let go on: the picture's state and what lay under it,
  // and where the control is drawn.
  struct Pending {
    Picture picture;
    Place at;
  };
  std::optional<Pending> pending_;
};

}  // namespace velmora::widgets
