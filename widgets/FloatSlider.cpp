/*
 * Holds a single-precision value clamped to [minimum, maximum] and turns pointer drags and keys
 * into new values through moveThumbTo and setValue, which repaints, tells screen readers and
 * raises OnChange only on a real change. Everything drawn is derived from the value: the thumb
 * starts at fraction × travel, where travel is the length less the thumb's diameter. The geometry
 * helpers work in along and cross coordinates, so one body of code serves both orientations, and
 * alongRect maps them back to widget coordinates. A screen-reader factory is installed once, by
 * the first slider constructed.
 */
#include "widgets/FloatSlider.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "guard/EventGuard.h"
#include "widgets/Look.h"
#include "widgets/RowBands.h"

namespace velmora::widgets {
namespace {

// Screen readers see a slider with its value and range, and read its value
// in the words the slider's owner gives (the value text), also through a
// read-only text interface for bridges that pass on numbers alone.
class AccessibleSlider : public QAccessibleWidget,
                         public QAccessibleValueInterface,
                         public QAccessibleTextInterface {
 public:
  explicit AccessibleSlider(FloatSlider* slider) : QAccessibleWidget(slider, QAccessible::Slider) {}

  // Each interface is returned through its own cast, so the caller gets the right base within this
  // multiply inherited object; other types fall back to the widget's defaults.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  // The Value text is the owner's wording, while currentValue below stays the plain number.
  QString text(QAccessible::Text which) const override {
    if (which == QAccessible::Value) return slider()->valueText();
    return QAccessibleWidget::text(which);
  }

  QVariant currentValue() const override { return static_cast<double>(slider()->value()); }
  // A disabled slider refuses values from a screen reader; setValue can raise OnChange, so it runs
  // under runGuarded, as the mouse and key events do.
  void setCurrentValue(const QVariant& value) override {
    if (!slider()->isEnabled()) return;
    runGuarded([&] { slider()->setValue(value.toFloat()); });
  }
  QVariant maximumValue() const override { return static_cast<double>(slider()->maximum()); }
  QVariant minimumValue() const override { return static_cast<double>(slider()->minimum()); }
  // One value unit, the same step as an arrow key.
  QVariant minimumStepSize() const override { return 1.0; }

  // The value text, read only, with no cursor and no selection.
  void selection(int, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
  }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  // Offsets are clamped to the text and the end kept at or after the start: for a value text of 4
  // characters, text(2, 10) gives the last 2.
  QString text(int startOffset, int endOffset) const override {
    const QString all = slider()->valueText();
    startOffset = std::clamp(startOffset, 0, static_cast<int>(all.size()));
    endOffset = std::clamp(endOffset, startOffset, static_cast<int>(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
  }
  int characterCount() const override { return static_cast<int>(slider()->valueText().size()); }
  QRect characterRect(int) const override { return {}; }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return {};
  }

 private:
  // Valid because the factory creates this class only for FloatSlider objects.
  FloatSlider* slider() const { return static_cast<FloatSlider*>(widget()); }
};

// Null for every other object, which leaves it to the other factories and defaults.
QAccessibleInterface* accessibleSlider(const QString& className, QObject* object) {
  if (object && object->isWidgetType() &&
      className == QLatin1String(FloatSlider::staticMetaObject.className()))
    return new AccessibleSlider(static_cast<FloatSlider*>(object));
  return nullptr;
}

// The static's initialiser runs once per process, so installFactory is never repeated however many
// sliders are built.
void installAccessibility() {
  static const bool installed = [] {
    QAccessible::installFactory(accessibleSlider);
    return true;
  }();
  (void)installed;
}

constexpr double kThumbMaxDiameter = 15.0;
// Room around the thumb for the focus halo.
constexpr double kThumbMargin = 2.0;

}  // namespace

// Expands along its length and keeps a fixed extent across it.
FloatSlider::FloatSlider(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), orientation_(orientation) {
  installAccessibility();
  setFocusPolicy(Qt::StrongFocus);
  // Presses on a control never fall through to the chart beneath it.
  setAttribute(Qt::WA_NoMousePropagation);
  if (orientation_ == Qt::Horizontal)
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  else
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

// Storing, repainting and announcing come before OnChange, so a handler reading value() sees the
// new value. With range 0..100, setValue(150) stores 100; a second setValue(150) clamps to the
// same 100 and raises nothing.
void FloatSlider::setValue(float v) {
  if (std::isnan(v)) return;
  const float clamped = std::clamp(v, minimum_, maximum_);
  if (clamped == value_) return;
  value_ = clamped;
  update();
  {
    QAccessibleValueChangeEvent event(this, static_cast<double>(value_));
    QAccessible::updateAccessibility(&event);
  }
  if (OnChange) OnChange();
}

QString FloatSlider::valueText() const {
  return ValueText ? ValueText(value_) : QString::number(static_cast<double>(value_));
}

// The new ends are stored before setValue(value_) re-clamps: a value of 80 under setRange(0, 50)
// becomes 50 and raises OnChange, while a value already inside raises nothing.
void FloatSlider::setRange(float min, float max) {
  if (std::isnan(min) || std::isnan(max)) return;
  minimum_ = min;
  maximum_ = std::max(min, max);
  update();
  setValue(value_);
}

QRectF FloatSlider::thumbRect() const {
  const double diameter = thumbDiameter();
  const double crossStart = (crossExtent() - diameter) / 2.0;
  const double start = thumbStart();
  return alongRect(start, start + diameter, crossStart, crossStart + diameter);
}

QSize FloatSlider::sizeHint() const {
  // 19 is the largest thumb, 15, plus the 2-pixel margin on each side.
  return orientation_ == Qt::Horizontal ? QSize(89, 19) : QSize(19, 89);
}

QSize FloatSlider::minimumSizeHint() const { return QSize(19, 19); }

void FloatSlider::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The state passed here lists what the picture depends on; when restore reports success,
  // painting ends without drawing anything anew.
  if (kept_.restore(painter, size(), event->region(),
                    (PaintState() << isEnabled() << static_cast<int>(orientation_) << thumbStart()
                                 << hovered_ << dragging_ << hasFocus()
                                 << look::showsKeyboardFocus(this)).bytes()))
    return;
  painter.setRenderHint(QPainter::Antialiasing);
  if (!isEnabled()) painter.setOpacity(look::kDisabledOpacity);
  // The focus ring is translucent.
  paintInRowBands(painter, rect(), hasFocus(), [&] { paintParts(painter); });
  kept_.keep();
}

void FloatSlider::paintParts(QPainter& painter) const {
  const double diameter = thumbDiameter();
  const double cross = crossExtent();
  // An odd thickness in an odd height (and even in even) keeps the groove's
  // edges on whole pixels.
  const double grooveThickness = static_cast<int>(cross) % 2 == 1 ? 3.0 : 4.0;
  // With a cross extent of 19 the groove is 3 thick and starts at (19 − 3) / 2 = 8, a whole pixel.
  const double grooveCross = (cross - grooveThickness) / 2.0;
  // The groove runs from half a thumb in to half a thumb from the far end, so it ends under the
  // thumb's centre at either extreme.
  const double grooveStart = diameter / 2.0;
  const double grooveEnd = length() - diameter / 2.0;
  const double radius = grooveThickness / 2.0;
  const QRectF thumb = thumbRect();

  painter.setPen(Qt::NoPen);
  if (grooveEnd > grooveStart) {
    painter.setBrush(look::kGroove);
    painter.drawRoundedRect(
        alongRect(grooveStart, grooveEnd, grooveCross, grooveCross + grooveThickness), radius,
        radius);
    // The filled part ends under the thumb's centre.
    const double filledEnd = thumbStart() + diameter / 2.0;
    if (filledEnd > grooveStart) {
      painter.setBrush(look::kAccent);
      painter.drawRoundedRect(
          alongRect(grooveStart, filledEnd, grooveCross, grooveCross + grooveThickness), radius,
          radius);
    }
  }

  // A thumb under 3 pixels across is not drawn at all, only the groove.
  if (diameter < 3.0) return;
  if (hasFocus()) {
    painter.setPen(QPen(look::showsKeyboardFocus(this) ? look::kFocusMark : look::kFocusRing, 2.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(thumb.adjusted(-1.0, -1.0, 1.0, 1.0));
  }
  const bool lit = isEnabled() && (hovered_ || dragging_);
  painter.setPen(QPen(lit ? look::kAccent : look::kThumbBorder, 1.0));
  painter.setBrush(Qt::white);
  painter.drawEllipse(thumb.adjusted(0.5, 0.5, -0.5, -0.5));
  // The centre dot scales with the thumb: at the full 15 pixels its radius is 2.5 while dragging,
  // 3.5 when lit and 3 otherwise.
  const double dot = diameter / kThumbMaxDiameter * (dragging_ ? 2.5 : lit ? 3.5 : 3.0);
  painter.setPen(Qt::NoPen);
  painter.setBrush(dragging_ ? look::kAccentDark : look::kAccent);
  painter.drawEllipse(thumb.center(), dot, dot);
}

void FloatSlider::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // Every press is accepted, even an ignored one, so none reaches the widget beneath.
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  runGuarded([&] {
    const double at = along(event->position());
    const double start = thumbStart();
    dragging_ = true;
    gripAlong_ = at;
    update();
    // A press on the thumb keeps its start as the grip, so a click without motion leaves the value
    // unchanged.
    if (at >= start && at <= start + thumbDiameter()) {
      gripStart_ = start;
      return;
    }
    // A press on the track brings the thumb's centre there; the drag goes on
    // from that grip.
    gripStart_ = at - thumbDiameter() / 2.0;
    // Length 100 and diameter 15, a press at 50 gives a start of 42.5; moveThumbTo turns that into
    // a value.
    moveThumbTo(gripStart_);
  });
}

void FloatSlider::mouseMoveEvent(QMouseEvent* event) {
  event->accept();
  if (!dragging_) return;
  runGuarded([&] { moveThumbTo(gripStart_ + (along(event->position()) - gripAlong_)); });
}

void FloatSlider::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  if (event->button() != Qt::LeftButton || !dragging_) return;
  dragging_ = false;
  update();
  // The drag ends wherever the button is released, but OnClick is raised only inside the slider.
  if (!QRectF(rect()).contains(event->position())) return;
  runGuarded([&] {
    if (OnClick) OnClick();
  });
}

void FloatSlider::keyPressEvent(QKeyEvent* event) {
  // Arrow keys step by 1 and Page keys by 10 in value units, Home and End go to the ends, and
  // setValue clamps; other keys go on to QWidget. Handled keys are accepted even when disabled,
  // though then nothing changes.
  float target = value_;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down:
      target = value_ - 1.0f;
      break;
    case Qt::Key_Right:
    case Qt::Key_Up:
      target = value_ + 1.0f;
      break;
    case Qt::Key_PageUp:
      target = value_ + 10.0f;
      break;
    case Qt::Key_PageDown:
      target = value_ - 10.0f;
      break;
    case Qt::Key_Home:
      target = minimum_;
      break;
    case Qt::Key_End:
      target = maximum_;
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
  if (!isEnabled()) return;
  runGuarded([&] { setValue(target); });
}

void FloatSlider::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void FloatSlider::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void FloatSlider::focusInEvent(QFocusEvent* event) {
  update();
  QWidget::focusInEvent(event);
}

void FloatSlider::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

void FloatSlider::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // A slider disabled mid-drag lets go; its release may never come.
    if (!isEnabled()) dragging_ = false;
    update();
  }
  QWidget::changeEvent(event);
}

double FloatSlider::length() const {
  return orientation_ == Qt::Horizontal ? width() : height();
}

double FloatSlider::crossExtent() const {
  return orientation_ == Qt::Horizontal ? height() : width();
}

// The cross extent less both margins, at most 15, kept within [0, length]: a height of 19 gives
// 15, 10 gives 6, and 3 gives 0.
double FloatSlider::thumbDiameter() const {
  return std::clamp(std::min(crossExtent() - 2.0 * kThumbMargin, kThumbMaxDiameter), 0.0,
                    length());
}

double FloatSlider::travel() const { return std::max(0.0, length() - thumbDiameter()); }

double FloatSlider::fraction() const {
  // An empty range, where maximum equals minimum, puts the thumb at the start instead of dividing
  // by zero.
  if (!(maximum_ > minimum_)) return 0.0;
  return (static_cast<double>(value_) - minimum_) /
         (static_cast<double>(maximum_) - minimum_);
}

double FloatSlider::thumbStart() const { return fraction() * travel(); }

double FloatSlider::along(const QPointF& point) const {
  // Vertically the coordinate is flipped, so along grows upwards from the minimum at the bottom.
  return orientation_ == Qt::Horizontal ? point.x() : height() - point.y();
}

QRectF FloatSlider::alongRect(double start, double end, double crossStart,
                              double crossEnd) const {
  if (orientation_ == Qt::Horizontal)
    return QRectF(QPointF(start, crossStart), QPointF(end, crossEnd));
  return QRectF(QPointF(crossStart, height() - end), QPointF(crossEnd, height() - start));
}

// value = min + fraction × (max − min), fraction = thumb start / travel,
// clamped to [0, 1]; worked in double and stored in single precision.
void FloatSlider::moveThumbTo(double start) {
  const double span = travel();
  // A thumb that fills the whole length has no travel, and a drag then changes nothing.
  if (span <= 0.0) return;
  // A thumb held where it stands keeps its value to the last bit, which the
  // value → pixel → value round trip might not.
  if (start == thumbStart()) return;
  // Travel 85 and a start of 42.5 give f = 0.5, so a range of 0..100 gives 50.
  const double f = std::clamp(start / span, 0.0, 1.0);
  // The far end is exact: min + 1 × (max − min) need not round back to max.
  const float v = f >= 1.0 ? maximum_
                           : static_cast<float>(static_cast<double>(minimum_) +
                                                f * (static_cast<double>(maximum_) - minimum_));
  setValue(v);
}

}  // namespace velmora::widgets
