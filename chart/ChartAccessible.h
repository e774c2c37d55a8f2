// The chart as screen readers see it, through Qt's accessibility interfaces:
// a chart named by its title and described in words by its owner, with the
// legend's rows as check boxes whose toggle is a legend press, and, for each
// legend series that holds points, a list that reads its points. Built from
// the same legend rows and series the painter draws, so what is read is
// what is shown.
#pragma once

#include <functional>

#include <QString>

class QAccessibleEvent;

namespace velmora::chart {

class Series;

// What the chart's owner says about it, in its own terms.
struct ChartDescriber {
  // One or two sentences on what the chart shows now.
  std::function<QString()> description;
  // A point of a listed series: `number` counts the series' drawn points
  // from 1, `total` is how many it has.
  std::function<QString(const Series& series, int pointIndex, int number, int total)> pointText;
};

class ChartModel;
struct ChartLayout;

// What the chart's accessible interface reads and does through the chart
// control, which implements it: this side needs nothing else of the control.
class AccessibleChartHost {
 public:
  virtual const ChartModel& accessibleModel() const = 0;
  // The layout of the last paint; null before the first.
  virtual const ChartLayout* accessibleLayout() const = 0;
  virtual const ChartDescriber& describer() const = 0;
  // A press on legend row `row`, on the mouse's path.
  virtual void pressLegendRow(int row) = 0;

 protected:
  ~AccessibleChartHost() = default;
};

// Installs the factory that gives every widget that is an
// AccessibleChartHost (the chart control) its interface; safe to call more
// than once.
void installChartAccessibility();

// Whether anyone listens for accessibility events: a screen reader reached
// through the platform, or whoever switched accessibility on.
bool accessibilityInUse();

// Where the chart's accessibility events go: QAccessible::updateAccessibility
// unless another receiver is set (nullptr puts it back). Qt hands events to
// its clients only while a platform bridge is active, which a headless
// platform never is; a receiver of one's own sees them regardless.
using AccessibilityEventReceiver = void (*)(QAccessibleEvent* event);
void setAccessibilityEventReceiver(AccessibilityEventReceiver receiver);
void sendAccessibilityEvent(QAccessibleEvent* event);

// A number as read aloud: at most two decimals, no trailing zeros
// (18.97, 31.6, 4, -1.2).
QString readableNumber(double value);

// The chart's description: the owner's words, or, without them, which
// series are shown and the bounds of the bottom and left axes.
QString chartDescription(const ChartModel& model, const ChartDescriber& describer);

}  // namespace velmora::chart
