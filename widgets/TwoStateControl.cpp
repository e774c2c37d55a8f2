/*
 * The base of the two-state controls. It gathers a left click, the space bar and the screen
 * reader's toggle into flipFromUser, which runs the subclass's flipByUser inside runGuarded. It
 * tracks press and hover and repaints on them and on focus and enabled changes, so subclasses
 * paint from isPressed, isHovered and hasFocus. The first control built installs an accessibility
 * factory that shows every TwoStateControl as a check box, checked from currentState and named
 * from caption when it has no name of its own.
 */
#include "widgets/TwoStateControl.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>

#include "guard/EventGuard.h"

namespace velmora::widgets {
namespace {

// Screen readers see a check box, checked while the control is checked or
// on, whose toggle action is the user's flip.
class AccessibleTwoState : public QAccessibleWidget {
 public:
  explicit AccessibleTwoState(TwoStateControl* control)
      : QAccessibleWidget(control, QAccessible::CheckBox) {}

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = true;
    // Read on every query, so it always follows currentState.
    state.checked = control()->currentState();
    return state;
  }
  QString text(QAccessible::Text which) const override {
    if (which == QAccessible::Name && control()->accessibleName().isEmpty())
      return control()->caption();
    return QAccessibleWidget::text(which);
  }
  QStringList actionNames() const override {
    return QStringList{toggleAction()} + QAccessibleWidget::actionNames();
  }
  QStringList keyBindingsForAction(const QString& action) const override {
    if (action == toggleAction()) return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(action);
  }
  void doAction(const QString& action) override {
    if (action != toggleAction()) return QAccessibleWidget::doAction(action);
    // A disabled control ignores the toggle, as the mouse and key paths do.
    if (!control()->isEnabled()) return;
    control()->flipFromUser();
  }

 private:
  TwoStateControl* control() const { return static_cast<TwoStateControl*>(widget()); }
};

// Any other object gets null, leaving it to Qt's usual interfaces.
QAccessibleInterface* accessibleTwoState(const QString&, QObject* object) {
  if (auto* control = qobject_cast<TwoStateControl*>(object))
    return new AccessibleTwoState(control);
  return nullptr;
}

}  // namespace

TwoStateControl::TwoStateControl(QWidget* parent) : QWidget(parent) {
  // A function-local static is initialised only once, so the factory is installed once however
  // many controls are made.
  static const bool installed = [] {
    QAccessible::installFactory(accessibleTwoState);
    return true;
  }();
  (void)installed;
}

void TwoStateControl::flipFromUser() {
  runGuarded([&] { flipByUser(); });
}

void TwoStateControl::announceState() {
  QAccessible::State changed;
  // Only the checked flag is set: it names which part of the state changed.
  changed.checked = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void TwoStateControl::mousePressEvent(QMouseEvent* event) {
  // Every press is accepted, even one that is ignored, so none passes on to the widget beneath.
  event->accept();
  if (event->button() != Qt::LeftButton || !isEnabled()) return;
  pressed_ = true;
  update();
}

void TwoStateControl::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  // A release with no recorded press, as after a press on a disabled control, does nothing.
  if (event->button() != Qt::LeftButton || !pressed_) return;
  pressed_ = false;
  update();
  // A release outside the control is no click.
  if (!QRectF(rect()).contains(event->position())) return;
  flipFromUser();
}

void TwoStateControl::keyPressEvent(QKeyEvent* event) {
  if (event->key() != Qt::Key_Space) {
    QWidget::keyPressEvent(event);
    return;
  }
  event->accept();
  // Holding the space bar flips once, not once per repeat.
  if (event->isAutoRepeat() || !isEnabled()) return;
  flipFromUser();
}

void TwoStateControl::enterEvent(QEnterEvent*) {
  hovered_ = true;
  update();
}

void TwoStateControl::leaveEvent(QEvent*) {
  hovered_ = false;
  update();
}

void TwoStateControl::focusInEvent(QFocusEvent* event) {
  // Repaints so the focus ring appears or goes away.
  update();
  QWidget::focusInEvent(event);
}

void TwoStateControl::focusOutEvent(QFocusEvent* event) {
  update();
  QWidget::focusOutEvent(event);
}

void TwoStateControl::changeEvent(QEvent* event) {
  if (event->type() == QEvent::EnabledChange) {
    // Disabling during a press clears it, so the later release flips nothing.
    if (!isEnabled()) pressed_ = false;
    update();
  }
  QWidget::changeEvent(event);
}

}  // namespace velmora::widgets
