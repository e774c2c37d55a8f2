// What lies under the mouse pointer: the hover side of the chart's input,
// computed from the same layout and pixel mapping the painter draws with.
#pragma once

#include <optional>

#include <QPointF>

#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"

namespace velmora::chart {

// A marker (point >= 0) or one segment of a series' line (segment >= 0: the
// part between points segment and segment + 1).
struct SeriesHit {
  int series = -1;
  int point = -1;
  int segment = -1;
  bool operator==(const SeriesHit& o) const {
    return series == o.series && point == o.point && segment == o.segment;
  }
  bool operator!=(const SeriesHit& o) const { return !(*this == o); }
};

// The shown series part under `position`: a marker first, the topmost
// series' if several; else a segment of the line of a fast-line or curve
// series (line series answer at their markers only).
std::optional<SeriesHit> hitTestSeries(const ChartModel& model, const ChartLayout& layout,
                                       QPointF position);

}  // namespace velmora::chart
