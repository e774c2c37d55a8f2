#include "chart/ChartWidget.h"

#include <cmath>
#include <functional>
#include <utility>

#include <QAccessible>
#include <QBackingStore>
#include <QChildEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QShortcut>
#include <QWheelEvent>

#include "guard/EventGuard.h"

namespace velmora::chart {

namespace {

std::optional<MouseButton> toButton(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return MouseButton::Left;
    case Qt::RightButton: return MouseButton::Right;
    case Qt::MiddleButton: return MouseButton::Middle;
    default: return std::nullopt;
  }
}

ShiftState toShift(Qt::KeyboardModifiers modifiers) {
  ShiftState shift;
  shift.shift = modifiers.testFlag(Qt::ShiftModifier);
  shift.control = modifiers.testFlag(Qt::ControlModifier);
  shift.alt = modifiers.testFlag(Qt::AltModifier);
  return shift;
}

}  // namespace

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent), input_(model_) {
  installChartAccessibility();
  // Every pixel is painted, so Qt need not clear the background first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  // Tab reaches the chart; a press in the plot gives it the focus too.
  setFocusPolicy(Qt::TabFocus);
  // The view's three operations, wherever the focus is in the window.
  const auto shortcut = [this](const QKeySequence& keys, std::function<void()> operation) {
    auto* result = new QShortcut(keys, this, nullptr, nullptr, Qt::WindowShortcut);
    connect(result, &QShortcut::activated, this, [operation] { runGuarded(operation); });
  };
  for (const QKeySequence& keys : {QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                   QKeySequence(Qt::CTRL | Qt::Key_Equal)})
    shortcut(keys, [this] { input_.wheelStep(1, input_.plotCentre()); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus),
           [this] { input_.wheelStep(-1, input_.plotCentre()); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_0), [this] {
    input_.cancel();
    input_.resetView();
  });
  // update() is coalesced: the repaint comes after the running handler.
  model_.onChanged = [this] { requestPaint(); };
  input_.onRectangleChanged = [this] {
    const std::optional<QRectF> now = input_.zoomRectangle();
    updatePart(outlineRegion(zoomRectangle_) | outlineRegion(now));
    zoomRectangle_ = now;
  };
}

ChartWidget::~ChartWidget() {
  model_.onChanged = nullptr;
  input_.onRectangleChanged = nullptr;
  input_.setLayout(nullptr);
}

const ChartLayout& ChartWidget::currentLayout() {
  const QSizeF size(width(), height());
  if (!layout_ || layoutRevision_ != model_.layoutRevision() || layout_->size != size) {
    // Assigned in place, so the pointer handed to the input stays valid.
    if (layout_)
      *layout_ = computeLayout(model_, size);
    else
      layout_.emplace(computeLayout(model_, size));
    layoutRevision_ = model_.layoutRevision();
  }
  return *layout_;
}

QImage::Format ChartWidget::deviceFormat() const {
  // What the backing store holds, so that text in the kept picture is
  // rendered as it would be straight onto the window.
  if (QBackingStore* store = backingStore())
    if (QPaintDevice* target = store->paintDevice(); target && target->devType() == QInternal::Image)
      return static_cast<const QImage*>(target)->format();
  return QImage::Format_RGB32;
}

void ChartWidget::setDescriber(ChartDescriber describer) { describer_ = std::move(describer); }

QString ChartWidget::description() const { return chartDescription(model_, describer_); }

bool ChartWidget::showsFocusFrame() const {
  return hasFocus() && (keyUsed_ || window()->testAttribute(Qt::WA_KeyboardFocusChange));
}

void ChartWidget::announceChanges() {
  // Working out the description costs more than the rest of a small frame.
  if (!accessibilityInUse()) return;
  const QString now = description();
  if (now != announcedDescription_) {
    announcedDescription_ = now;
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    sendAccessibilityEvent(&event);
  }
  const std::vector<const Series*> rows = std::as_const(model_).legendSeries();
  announcedRows_.resize(rows.size(), true);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i]->Active() == announcedRows_[i]) continue;
    announcedRows_[i] = rows[i]->Active();
    QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(this);
    if (QAccessibleInterface* row = chart ? chart->child(static_cast<int>(i)) : nullptr) {
      QAccessible::State changed;
      changed.checked = true;
      QAccessibleStateChangeEvent event(row, changed);
      sendAccessibilityEvent(&event);
    }
  }
}

void ChartWidget::overlayChanged() { updatePart(plotRegion()); }

void ChartWidget::updatePart(const QRegion& region) {
  // At a fractional ratio a logical region reaches the device rounded, and
  // antialiased edges do not fall on it alike: the chart is painted whole.
  const double dpr = devicePixelRatioF();
  if (dpr == std::round(dpr))
    update(region);
  else
    update();
}

QRegion ChartWidget::plotRegion() const {
  return layout_ ? pixelsRound(layout_->plotArea()) : QRegion(rect());
}

QRegion ChartWidget::outlineRegion(const std::optional<QRectF>& rectangle) {
  if (!rectangle) return {};
  // The four sides, each a pixel wide inside the rectangle's pixels.
  const QRectF r = rectangle->normalized();
  return pixelsRound(QRectF(r.left(), r.top(), r.width(), 1.0)) |
         pixelsRound(QRectF(r.left(), r.bottom() - 1.0, r.width(), 1.0)) |
         pixelsRound(QRectF(r.left(), r.top(), 1.0, r.height())) |
         pixelsRound(QRectF(r.right() - 1.0, r.top(), 1.0, r.height()));
}

void ChartWidget::watchWindow() {
  QWidget* now = window();
  if (now == watchedWindow_) return;
  if (watchedWindow_) watchedWindow_->removeEventFilter(this);
  watchedWindow_ = now;
  now->installEventFilter(this);
}

PaintScene ChartWidget::scene(const ChartLayout& layout) const {
  PaintScene scene;
  if (pointer_ && !input_.busy()) scene.hover = hitTestSeries(model_, layout, *pointer_);
  scene.dpr = devicePixelRatioF();
  return scene;
}

void ChartWidget::requestPaint() {
  if (paintRequested_) return;
  paintRequested_ = true;
  watchWindow();
  updatePart(plotRegion());
}

void ChartWidget::paintEvent(QPaintEvent* event) {
  paintRequested_ = false;
  bool painted = false;
  runGuarded([&] {
    const ChartLayout& layout = currentLayout();
    const PaintScene now = scene(layout);
    hover_ = now.hover;

    PaintOverlay overlay;
    overlay.zoomRectangle = input_.zoomRectangle();
    zoomRectangle_ = overlay.zoomRectangle;
    overlay.hover = hover_;
    overlay.items = overlays_;
    overlay.focusFrame = showsFocusFrame();
    focusFrameDrawn_ = overlay.focusFrame;
    {
      QPainter painter(this);
      // Only a paint into the window's own pixels is kept in the record; a
      // grab or a render elsewhere draws the whole chart.
      QBackingStore* store = backingStore();
      const bool intoWindow = store && painter.paintEngine() &&
                              painter.paintEngine()->paintDevice() == store->paintDevice();
      const QRegion region = event->region();
      QRegion changed;
      if (intoWindow) {
        changed = record_.changes(model_, layout, now);
        overlay.within = QRectF(region.boundingRect());
      }
      cache_.paint(painter, model_, layout, overlay, deviceFormat(),
                   intoWindow ? region : QRegion());
      painter.end();
      if (intoWindow) {
        record_.record(model_, layout, now);
        // A change that reaches beyond what this paint covered is painted
        // next.
        const QRegion left = changed - region;
        if (!left.isEmpty()) updatePart(left);
      }
    }

    const QRectF& plot = layout.plot;
    model_.LeftAxis().setPosAxis(static_cast<int>(std::lround(plot.left())));
    model_.TopAxis().setPosAxis(static_cast<int>(std::lround(plot.top())));
    model_.BottomAxis().setPosAxis(static_cast<int>(std::lround(plot.bottom())));
    model_.RightAxis().setPosAxis(static_cast<int>(std::lround(plot.right())));
    input_.setLayout(&*layout_);
    painted = true;
  });
  // After the painter has ended: the handler may move child controls.
  if (painted) runGuarded([&] { model_.raiseAfterDraw(); });
  if (painted) runGuarded([&] { announceChanges(); });
}

void ChartWidget::updateCursor(std::optional<QPointF> position) {
  Qt::CursorShape shape = Qt::ArrowCursor;
  if (input_.panning())
    shape = Qt::ClosedHandCursor;
  else if (input_.busy() || (position && layout_ && layout_->plotArea().contains(*position) &&
                             !layout_->legendRect.contains(*position)))
    shape = Qt::CrossCursor;
  if (cursor().shape() != shape) setCursor(shape);
}

void ChartWidget::updateHover(std::optional<QPointF> position) {
  pointer_ = position;
  updateCursor(position);
  std::optional<SeriesHit> hit;
  if (position && layout_ && !input_.busy()) hit = hitTestSeries(model_, *layout_, *position);
  if (hit != hover_) {
    if (layout_) {
      watchWindow();
      updatePart(record_.hoverChange(model_, *layout_, hit, devicePixelRatioF()));
    } else {
      update();
    }
    hover_ = hit;
  }
}

void ChartWidget::mousePressEvent(QMouseEvent* event) {
  const auto button = toButton(event->button());
  if (!button) return;
  const QPointF position = event->position();
  const ShiftState shift = toShift(event->modifiers());
  if (layout_ && layout_->plotArea().contains(position)) setFocus(Qt::MouseFocusReason);
  runGuarded([&] {
    input_.press(position, *button, shift);
    updateHover(position);
  });
}

void ChartWidget::mouseMoveEvent(QMouseEvent* event) {
  const QPointF position = event->position();
  runGuarded([&] {
    input_.move(position);
    updateHover(position);
  });
}

void ChartWidget::mouseReleaseEvent(QMouseEvent* event) {
  const auto button = toButton(event->button());
  if (!button) return;
  const QPointF position = event->position();
  runGuarded([&] {
    input_.release(position, *button);
    updateHover(position);
  });
}

void ChartWidget::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  const int amount = delta.y() != 0 ? delta.y() : delta.x();
  event->accept();
  if (amount == 0) return;
  const QPointF position = event->position();
  runGuarded([&] { input_.wheelStep(amount > 0 ? 1 : -1, position); });
}

void ChartWidget::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  // Keys a focused control on the chart let pass are not the chart's; nor
  // are Ctrl, Alt and Meta combinations, which belong to the shortcuts.
  if (!hasFocus() || (modifiers & ~Qt::ShiftModifier)) {
    QWidget::keyPressEvent(event);
    return;
  }
  const QSizeF step = layout_ ? layout_->plot.size() / 10.0 : QSizeF();
  std::function<void()> operation;
  switch (event->key()) {
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_3:
    case Qt::Key_4: {
      const int row = event->key() - Qt::Key_1;
      operation = [this, row] { input_.pressLegendRow(row); };
      break;
    }
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      operation = [this] { input_.wheelStep(1, input_.plotCentre()); };
      break;
    case Qt::Key_Minus:
      operation = [this] { input_.wheelStep(-1, input_.plotCentre()); };
      break;
    // The view follows the arrow: the curves move the other way, as under
    // a drag of the pointer against it.
    case Qt::Key_Left:
      operation = [this, step] { input_.panStep(step.width(), 0.0); };
      break;
    case Qt::Key_Right:
      operation = [this, step] { input_.panStep(-step.width(), 0.0); };
      break;
    case Qt::Key_Up:
      operation = [this, step] { input_.panStep(0.0, step.height()); };
      break;
    case Qt::Key_Down:
      operation = [this, step] { input_.panStep(0.0, -step.height()); };
      break;
    case Qt::Key_Home:
      operation = [this] {
        if (!input_.busy()) input_.resetView();
      };
      break;
    case Qt::Key_Escape:
      operation = [this] {
        if (input_.busy())
          input_.cancel();
        else
          input_.resetView();
      };
      break;
    default:
      QWidget::keyPressEvent(event);
      return;
  }
  event->accept();
  keyUsed_ = true;
  focusFrameMayHaveChanged();
  runGuarded([&] {
    operation();
    updateHover(pointer_);
  });
}

void ChartWidget::focusInEvent(QFocusEvent* event) {
  focusFrameMayHaveChanged();
  QWidget::focusInEvent(event);
}

void ChartWidget::focusFrameMayHaveChanged() {
  if (showsFocusFrame() != focusFrameDrawn_) updatePart(plotRegion());
}

void ChartWidget::childEvent(QChildEvent* event) {
  if (event->added() && event->child()->isWidgetType()) event->child()->installEventFilter(this);
  QWidget::childEvent(event);
}

bool ChartWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == watchedWindow_ && event->type() == QEvent::UpdateRequest) {
    // The handlers have returned and the window is about to paint: the
    // rest of what changed joins the region asked for.
    if (paintRequested_ && isVisible())
      runGuarded([&] {
        const ChartLayout& layout = currentLayout();
        const QRegion changed = record_.changes(model_, layout, scene(layout));
        cache_.expectPaint(model_, layout, changed, devicePixelRatioF(), deviceFormat());
        updatePart(changed);
      });
  } else if (watched != this && watched != watchedWindow_ && event->type() == QEvent::Enter) {
    runGuarded([&] { updateHover(std::nullopt); });
  }
  return QWidget::eventFilter(watched, event);
}

void ChartWidget::leaveEvent(QEvent* event) {
  runGuarded([&] { updateHover(std::nullopt); });
  QWidget::leaveEvent(event);
}

void ChartWidget::focusOutEvent(QFocusEvent* event) {
  keyUsed_ = false;
  focusFrameMayHaveChanged();
  runGuarded([&] { input_.cancel(); });
  QWidget::focusOutEvent(event);
}

void ChartWidget::hideEvent(QHideEvent* event) {
  // Hidden, the update is dropped; showing again paints anyway.
  paintRequested_ = false;
  record_.forget();
  runGuarded([&] {
    input_.cancel();
    updateHover(std::nullopt);
  });
  QWidget::hideEvent(event);
}

}  // namespace velmora::chart
