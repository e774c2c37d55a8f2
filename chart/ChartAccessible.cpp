/*
 * Exposes the chart widget to assistive technology as a tree rebuilt from the host's model on each
 * query. The chart node lists one check-box part per legend row, then one list per legend series
 * with drawn points, each holding one item per drawn point, then the widget's own child controls.
 * Parts keep only indices and ask the host for the current model and layout. The chart creates
 * parts on first request, registers them with QAccessible, caches their ids and deletes them when
 * it is destroyed. A factory installed once serves every widget that also implements
 * AccessibleChartHost, and free helpers track activation, route events and format numbers.
 */
#include "chart/ChartAccessible.h"

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

#include "chart/ChartLayout.h"
#include "chart/StrokeGeometry.h"
#include "guard/EventGuard.h"

namespace velmora::chart {

namespace {

// The indices of a series' drawn points: its null points are left out.
std::vector<int> drawnPoints(const Series& series) {
  std::vector<int> indices;
  const auto& points = series.points();
  // Indices point into points(), so ordinals and indices differ after a null point: null, a, b
  // gives {1, 2}.
  for (std::size_t i = 0; i < points.size(); ++i)
    if (!points[i].isNull) indices.push_back(static_cast<int>(i));
  return indices;
}

// Lists the titles of the active legend series and both axis ranges, for example "Shown: nothing.
// Bottom axis 0 to 100, left axis -10 to 40."
QString defaultDescription(const ChartModel& model) {
  QStringList shown;
  for (const Series* series : model.legendSeries())
    if (series->Active()) shown << QString::fromStdString(series->title());
  const auto range = [&](AxisId id) {
    return readableNumber(model.axis(id).Minimum()) + QStringLiteral(" to ") +
           readableNumber(model.axis(id).Maximum());
  };
  return QStringLiteral("Shown: %1. Bottom axis %2, left axis %3.")
      .arg(shown.isEmpty() ? QStringLiteral("nothing") : shown.join(QStringLiteral(", ")),
           range(AxisId::Bottom), range(AxisId::Left));
}

// `index` picks the point in the series. `number` is its 1-based place among the drawn points and
// `total` is their count.
QString defaultPointText(const Series& series, int index, int number, int total) {
  const ChartPoint& point = series.point(index);
  return QStringLiteral("point %1 of %2: %3, %4")
      .arg(number)
      .arg(total)
      .arg(readableNumber(point.x), readableNumber(point.y));
}

class AccessibleChart;

// A part of the chart that is no widget of its own: it asks the chart for
// everything afresh, so it never reads stale state.
class ChartPart : public QAccessibleInterface {
 public:
  // Neither pointer is owned. The parent is the chart for rows and lists, and a point list for
  // points.
  ChartPart(AccessibleChart* chart, QAccessibleInterface* parent) : chart_(chart), parent_(parent) {}

  // A part has no QObject of its own, so its window comes from the parent and hit testing finds
  // nothing.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return parent_->window(); }
  QAccessibleInterface* parent() const override { return parent_; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  void setText(QAccessible::Text, const QString&) override {}

 protected:
  QWidget* widget() const;
  AccessibleChartHost& host() const;
  AccessibleChart* chart_;
  QAccessibleInterface* parent_;
};

// A row of the legend: a check box, checked while its series is shown.
class LegendRowPart : public ChartPart, public QAccessibleActionInterface {
 public:
  LegendRowPart(AccessibleChart* chart, QAccessibleInterface* parent, int row)
      : ChartPart(chart, parent), row_(row) {}

  // Only the action interface is offered, so the row can be toggled through it.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ActionInterface) return static_cast<QAccessibleActionInterface*>(this);
    return nullptr;
  }
  // A row past the legend's current length turns invalid rather than reporting another series.
  bool isValid() const override { return series() != nullptr; }
  QAccessible::Role role() const override { return QAccessible::CheckBox; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.checkable = true;
    if (const Series* s = series()) state.checked = s->Active();
    if (!widget()->isEnabled()) state.disabled = true;
    return state;
  }
  QString text(QAccessible::Text which) const override {
    const Series* s = series();
    if (!s) return {};
    if (which == QAccessible::Name) return QString::fromStdString(s->title());
    if (which == QAccessible::Description)
      return s->Active() ? QStringLiteral("shown") : QStringLiteral("hidden");
    return {};
  }
  QRect rect() const override;
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

  QStringList actionNames() const override { return {toggleAction()}; }
  QStringList keyBindingsForAction(const QString& action) const override {
    // The binding reported is the 1-based row number: row 0 gives "1".
    if (action == toggleAction()) return {QString::number(row_ + 1)};
    return {};
  }
  // The mouse's path: the series is toggled, then OnClickLegend is raised.
  void doAction(const QString& action) override {
    // Nothing happens while the widget is disabled. The host call runs inside runGuarded, like the
    // program's other entry points.
    if (action != toggleAction() || !widget()->isEnabled()) return;
    runGuarded([&] { host().pressLegendRow(row_); });
  }

 private:
  // The series is looked up in the current legend on every call, so the part keeps only its row
  // number.
  const Series* series() const {
    const std::vector<const Series*> rows = host().accessibleModel().legendSeries();
    return row_ < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(row_)] : nullptr;
  }
  int row_;
};

class PointListPart;

// One drawn point of a listed series.
class PointPart : public ChartPart {
 public:
  PointPart(AccessibleChart* chart, QAccessibleInterface* parent, int seriesIndex, int ordinal)
      : ChartPart(chart, parent), seriesIndex_(seriesIndex), ordinal_(ordinal) {}

  bool isValid() const override { return pointIndex() >= 0; }
  QAccessible::Role role() const override { return QAccessible::ListItem; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.readOnly = true;
    return state;
  }
  QString text(QAccessible::Text which) const override;
  QRect rect() const override;
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }

 private:
  // Gives the series index of the point at this ordinal among the drawn points, or -1 once the
  // series or the ordinal is out of range.
  int pointIndex() const {
    const ChartModel& model = host().accessibleModel();
    if (seriesIndex_ >= model.seriesCount()) return -1;
    const std::vector<int> drawn = drawnPoints(model.series(seriesIndex_));
    return ordinal_ < static_cast<int>(drawn.size()) ? drawn[static_cast<std::size_t>(ordinal_)]
                                                     : -1;
  }
  int seriesIndex_;
  int ordinal_;
};

// The list of a series' drawn points, named by the series' title.
class PointListPart : public ChartPart {
 public:
  PointListPart(AccessibleChart* chart, QAccessibleInterface* parent, int seriesIndex)
      : ChartPart(chart, parent), seriesIndex_(seriesIndex) {}

  bool isValid() const override { return seriesIndex_ < model().seriesCount(); }
  QAccessible::Role role() const override { return QAccessible::List; }
  QAccessible::State state() const override {
    QAccessible::State state;
    state.readOnly = true;
    // A hidden series keeps its list in the tree, marked invisible.
    if (isValid() && !model().series(seriesIndex_).Active()) state.invisible = true;
    return state;
  }
  QString text(QAccessible::Text which) const override {
    if (!isValid()) return {};
    if (which == QAccessible::Name)
      return QString::fromStdString(model().series(seriesIndex_).title());
    return {};
  }
  QRect rect() const override;
  int childCount() const override {
    return isValid() ? static_cast<int>(drawnPoints(model().series(seriesIndex_)).size()) : 0;
  }
  QAccessibleInterface* child(int index) const override;
  // child() hands back the cached interface for each index, so comparing pointers finds the same
  // part.
  int indexOfChild(const QAccessibleInterface* child) const override {
    for (int i = 0; i < childCount(); ++i)
      if (this->child(i) == child) return i;
    return -1;
  }

 private:
  const ChartModel& model() const { return host().accessibleModel(); }
  int seriesIndex_;
};

// The chart itself. Its children: the legend's rows, the point lists, then
// the controls placed on the chart.
class AccessibleChart : public QAccessibleWidget {
 public:
  // The factory passes the same object as both widget and host. Neither is owned.
  AccessibleChart(QWidget* chart, AccessibleChartHost* host)
      : QAccessibleWidget(chart, QAccessible::Chart), host_(host) {}
  // Deletes every part this chart registered, so pointers to them held elsewhere stop being valid.
  ~AccessibleChart() override {
    for (const auto& [key, id] : parts_) QAccessible::deleteAccessibleInterface(id);
  }

  QWidget* chart() const { return widget(); }
  AccessibleChartHost& host() const { return *host_; }

  QString text(QAccessible::Text which) const override {
    const ChartModel& model = host().accessibleModel();
    if (which == QAccessible::Name) {
      // An accessible name set on the widget wins over the model's trimmed title.
      if (!chart()->accessibleName().isEmpty()) return chart()->accessibleName();
      return QString::fromStdString(model.style().title).trimmed();
    }
    if (which == QAccessible::Description) return chartDescription(model, host().describer());
    return QAccessibleWidget::text(which);
  }

  int childCount() const override {
    return legendRowCount() + static_cast<int>(listedSeries().size()) +
           QAccessibleWidget::childCount();
  }
  // Example with 3 legend rows, 2 listed series and 1 control: indices 0 to 2 are rows, 3 and 4
  // are lists keyed by series index, and 5 is the control.
  QAccessibleInterface* child(int index) const override {
    if (index < 0) return nullptr;
    const int rows = legendRowCount();
    if (index < rows) return part(Kind::LegendRow, index, 0);
    const std::vector<int> lists = listedSeries();
    const int listIndex = index - rows;
    if (listIndex < static_cast<int>(lists.size()))
      return part(Kind::PointList, lists[static_cast<std::size_t>(listIndex)], 0);
    return QAccessibleWidget::child(listIndex - static_cast<int>(lists.size()));
  }
  // Own parts are searched first. A widget child's index is shifted past them.
  int indexOfChild(const QAccessibleInterface* child) const override {
    const int own = legendRowCount() + static_cast<int>(listedSeries().size());
    for (int i = 0; i < own; ++i)
      if (this->child(i) == child) return i;
    const int widgetIndex = QAccessibleWidget::indexOfChild(child);
    return widgetIndex < 0 ? -1 : own + widgetIndex;
  }

  enum class Kind { LegendRow, PointList, Point };

  // The one interface of a part, made the first time it is asked for.
  QAccessibleInterface* part(Kind kind, int a, int b) const {
    const auto key = std::make_tuple(kind, a, b);
    // A cache hit is resolved through QAccessible by its registered id.
    if (const auto found = parts_.find(key); found != parts_.end())
      return QAccessible::accessibleInterface(found->second);
    // The cache is mutable, but parts need a non-const chart pointer even when looked up in a
    // const call.
    auto* self = const_cast<AccessibleChart*>(this);
    QAccessibleInterface* made = nullptr;
    switch (kind) {
      case Kind::LegendRow: made = new LegendRowPart(self, self, a); break;
      case Kind::PointList: made = new PointListPart(self, self, a); break;
      case Kind::Point:
        // A point's parent is its series' list, which is made first if needed, so parent links
        // match what child() returns.
        made = new PointPart(self, part(Kind::PointList, a, 0), a, b);
        break;
    }
    // Registration gives the id that the destructor later deletes.
    parts_[key] = QAccessible::registerAccessibleInterface(made);
    return made;
  }

 private:
  int legendRowCount() const {
    return static_cast<int>(host().accessibleModel().legendSeries().size());
  }
  // The legend's series that hold a drawn point, by series index.
  std::vector<int> listedSeries() const {
    const ChartModel& model = host().accessibleModel();
    std::vector<int> listed;
    for (int i = 0; i < model.seriesCount(); ++i) {
      const Series& series = model.series(i);
      // Only legend series with at least one drawn point get a list, so a list's position and its
      // series index can differ.
      if (series.showInLegend() && !drawnPoints(series).empty()) listed.push_back(i);
    }
    return listed;
  }

  AccessibleChartHost* host_;
  // Keys: for rows `a` is the row; for lists `a` is the series index; for points `a` is the series
  // and `b` the ordinal. Unused slots are 0.
  mutable std::map<std::tuple<Kind, int, int>, QAccessible::Id> parts_;
};

QWidget* ChartPart::widget() const { return chart_->chart(); }
AccessibleChartHost& ChartPart::host() const { return chart_->host(); }

// Moves a widget-local rectangle to global coordinates with its corner rounded to whole pixels. An
// empty rectangle gives an empty QRect.
QRect toScreen(const QWidget* widget, const QRectF& rect) {
  if (rect.isEmpty()) return {};
  return QRect(widget->mapToGlobal(rect.topLeft().toPoint()), rect.size().toSize());
}

QRect LegendRowPart::rect() const {
  const ChartLayout* layout = host().accessibleLayout();
  // Without a layout, or for a row the last layout did not place, the rectangle is empty.
  if (!layout || row_ >= static_cast<int>(layout->legendRows.size())) return {};
  return toScreen(widget(), layout->legendRows[static_cast<std::size_t>(row_)].row);
}

QRect PointListPart::rect() const {
  const ChartLayout* layout = host().accessibleLayout();
  // Every point list reports the whole plot area as its bounds.
  return layout ? toScreen(widget(), layout->plotArea()) : QRect();
}

QAccessibleInterface* PointListPart::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return chart_->part(AccessibleChart::Kind::Point, seriesIndex_, index);
}

QString PointPart::text(QAccessible::Text which) const {
  if (which != QAccessible::Name) return {};
  const int index = pointIndex();
  if (index < 0) return {};
  const Series& series = host().accessibleModel().series(seriesIndex_);
  const int total = static_cast<int>(drawnPoints(series).size());
  const auto& describe = host().describer().pointText;
  // A describer's pointText, when set, replaces the default wording.
  return describe ? describe(series, index, ordinal_ + 1, total)
                  : defaultPointText(series, index, ordinal_ + 1, total);
}

QRect PointPart::rect() const {
  const int index = pointIndex();
  const ChartLayout* layout = host().accessibleLayout();
  if (index < 0 || !layout) return {};
  const Series& series = host().accessibleModel().series(seriesIndex_);
  // The series' own horizontal axis is used, but the vertical axis is always the left one.
  const QPointF p = pointPixel(series.point(index), layout->map(series.horizontalAxis()),
                               layout->map(AxisId::Left));
  if (!drawable(p)) return {};
  // A 9 x 9 box starting 4 pixels left of and above the point: (100, 50) gives a box from (96,
  // 46).
  return toScreen(widget(), QRectF(p.x() - 4.0, p.y() - 4.0, 9.0, 9.0));
}

// Returns nullptr for objects that are not widgets or lack AccessibleChartHost, so other factories
// can handle them.
QAccessibleInterface* chartFactory(const QString&, QObject* object) {
  if (!object || !object->isWidgetType()) return nullptr;
  auto* host = dynamic_cast<AccessibleChartHost*>(object);
  return host ? new AccessibleChart(static_cast<QWidget*>(object), host) : nullptr;
}

}  // namespace

namespace {

class ActivationWatch : public QAccessible::ActivationObserver {
 public:
  void accessibilityActiveChanged(bool active) override { active_ = active; }
  bool active_ = false;
};

ActivationWatch& activationWatch() {
  // Made and installed on the first call and never deleted, so the observer stays registered for
  // the whole process.
  static ActivationWatch* watch = [] {
    auto* made = new ActivationWatch;
    QAccessible::installActivationObserver(made);
    return made;
  }();
  return *watch;
}

}  // namespace

// True when QAccessible reports itself active or when the observer last saw activation switched
// on.
bool accessibilityInUse() { return QAccessible::isActive() || activationWatch().active_; }

namespace {
AccessibilityEventReceiver eventReceiver = nullptr;
}  // namespace

// With a receiver set, sendAccessibilityEvent hands every event to it instead of QAccessible.
// Passing nullptr restores the default.
void setAccessibilityEventReceiver(AccessibilityEventReceiver receiver) { eventReceiver = receiver; }

void sendAccessibilityEvent(QAccessibleEvent* event) {
  if (eventReceiver)
    eventReceiver(event);
  else
    QAccessible::updateAccessibility(event);
}

// Two decimals with trailing zeros and the point dropped: 2.50 gives "2.5", 3.00 gives "3", and
// -0.001 becomes "-0.00", then "-0", then "0".
QString readableNumber(double value) {
  QString text = QString::number(value, 'f', 2);
  if (text.contains(QLatin1Char('.'))) {
    while (text.endsWith(QLatin1Char('0'))) text.chop(1);
    if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  }
  if (text == QLatin1String("-0")) text = QStringLiteral("0");
  return text;
}

void installChartAccessibility() {
  // The function-local static runs this once per process, so the factory is never added twice. The
  // activation observer is installed before the factory.
  static const bool installed = [] {
    activationWatch();
    QAccessible::installFactory(chartFactory);
    return true;
  }();
  (void)installed;
}

// A describer's description, when set, replaces the default summary.
QString chartDescription(const ChartModel& model, const ChartDescriber& describer) {
  return describer.description ? describer.description() : defaultDescription(model);
}

}  // namespace velmora::chart
