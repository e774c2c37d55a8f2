// Something drawn over the chart besides its series: an annotation that
// reads the model and draws through the axis maps, after the series and
// before the legend and the title, clipped to the plot. The series stay the
// chart's own; an overlay never adds to them.
#pragma once

class QPainter;

namespace velmora::chart {

class ChartModel;
struct ChartLayout;

class OverlayItem {
 public:
  virtual ~OverlayItem() = default;
  // Whether there is anything to draw now.
  virtual bool visible() const = 0;
  virtual void draw(QPainter& painter, const ChartModel& model, const ChartLayout& layout) const = 0;
};

}  // namespace velmora::chart
