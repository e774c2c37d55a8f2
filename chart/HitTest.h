// What lies under the mouse pointer: the hover side of the chart's input,
// computed from the same layout and pixel mapping the painter draws with.
#pragma once

#include <optional>

#include <QPointF>

#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"

namespace velmora::chart {

// A marker (point >= 0) or a series' line.
struct SeriesHit {
  int series = -1;
  int point = -1;  // the marker's point; -1 when the hit is on the line
  bool operator==(const SeriesHit& o) const { return series == o.series && point == o.point; }
  bool operator!=(const SeriesHit& o) const { return !(*this == o); }
};

// The topmost shown series part under `position`: markers first, then the
// lines of fast-line and curve series (line series answer at their markers only).
std::optional<SeriesHit> hitTestSeries(const ChartModel& model, const ChartLayout& layout,
                                       QPointF position);

}  // namespace velmora::chart
