/*
 * An on/off switch drawn as a rounded track with a white knob at one end, plus a focus ring while
 * it has the focus. A user flip from TwoStateControl's click, space bar or screen-reader action
 * reaches flipByUser, which goes through setOn like a change from code. setOn repaints, tells
 * screen readers and raises OnSwitch. paintEvent reuses the kept paint while the size and state
 * match, and otherwise draws the parts through row bands and keeps the result.
 */
#include "widgets/ToggleSwitch.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "widgets/Look.h"
#include "widgets/RowBands.h"

namespace velmora::widgets {
namespace {

// Room around the track for the focus ring.
constexpr double kTrackMargin = 2.0;
// Gap between the track's edge and the knob on every side.
constexpr double kKnobInset = 2.0;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : TwoStateControl(parent) {
  setFocusPolicy(Qt::StrongFocus);
  // Presses on a control never fall through to the chart beneath it.
  setAttribute(Qt::WA_NoMousePropagation);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::setOn(bool on) {
  // A repeated value ends here, so OnSwitch and the announcement come once per real change.
  if (on == on_) return;
  on_ = on;
  update();
  announceState();
  if (OnSwitch) OnSwitch();
}

QSize ToggleSwitch::sizeHint() const { return QSize(44, 26); }

void ToggleSwitch::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Every state paintParts reads goes into these bytes; a state left out would let a paint from
  // before its change stand.
  if (kept_.restore(painter, size(), event->region(),
                    (PaintState() << isEnabled() << on_ << isHovered() << isPressed() << hasFocus()
                                 << look::showsKeyboardFocus(this)).bytes()))
    return;
  painter.setRenderHint(QPainter::Antialiasing);
  // Below full opacity the painter draws translucently, which makes paintInRowBands split the
  // paint into bands.
  if (!isEnabled()) painter.setOpacity(look::kDisabledOpacity);

  // The knob's rim is translucent.
  paintInRowBands(painter, rect(), true, [&] { paintParts(painter); });
  kept_.keep();
}

void ToggleSwitch::paintParts(QPainter& painter) const {
  const QRectF track =
      QRectF(rect()).adjusted(kTrackMargin, kTrackMargin, -kTrackMargin, -kTrackMargin);
  if (track.width() <= 0.0 || track.height() <= 0.0) return;
  // Half the shorter side rounds the ends into semicircles: at the 44 by 26 size hint the track is
  // 40 by 22 at (2, 2), so the radius is 11.
  const double radius = std::min(track.width(), track.height()) / 2.0;
  const bool lit = isEnabled() && (isHovered() || isPressed());

  if (hasFocus()) {
    // The 0.75 inset is half the 1.5 pen, so the whole stroke stays inside the widget.
    const QRectF ring = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    // The ring follows the track's outline from further out: 11 + 2 - 0.75 = 12.25.
    const double ringRadius = radius + kTrackMargin - 0.75;
    painter.setPen(QPen(look::showsKeyboardFocus(this) ? look::kFocusMark : look::kFocusRing, 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, ringRadius, ringRadius);
  }

  painter.setPen(Qt::NoPen);
  painter.setBrush(on_ ? (lit ? look::kAccentDark : look::kAccent)
                       : (lit ? look::kTrackOffHover : look::kTrackOff));
  painter.drawRoundedRect(track, radius, radius);

  // At 44 by 26 the knob is 22 - 4 = 18 across; max keeps it from going negative on a tiny track.
  const double knob = std::max(0.0, std::min(track.width(), track.height()) - 2.0 * kKnobInset);
  // On: 42 - 2 - 18 = 22; off: 2 + 2 = 4.
  const double knobLeft = on_ ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
  const QRectF knobRect(knobLeft, track.top() + (track.height() - knob) / 2.0, knob, knob);
  // A faint rim keeps the white knob distinct on either track colour.
  painter.setBrush(QColor(0, 0, 0, 40));
  // Drawn half a pixel larger before the white knob, so only a thin ring of it shows.
  painter.drawEllipse(knobRect.adjusted(-0.5, -0.5, 0.5, 0.5));
  painter.setBrush(Qt::white);
  painter.drawEllipse(knobRect);
}

void ToggleSwitch::flipByUser() { setOn(!on_); }

}  // namespace velmora::widgets
