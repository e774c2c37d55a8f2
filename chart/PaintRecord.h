// What the last paint of a chart showed, kept so that the next paint can be
// limited to the part of the chart that a change reaches: the plot for
// refilled series, the plot and an axis' labels for a new range, one legend
// row for a series shown or hidden, the old and new highlight for a hover.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <QRectF>
#include <QRegion>

#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "chart/ChartPainter.h"
#include "chart/HitTest.h"

namespace velmora::chart {

// The whole logical pixels round `rect` and one more on every side, where
// smoothing reaches; empty for an empty rectangle.
QRegion pixelsRound(const QRectF& rect);

// What a picture is drawn from besides the model and its layout, as far as
// a change of it moves pixels outside the plot or needs telling apart.
struct PaintScene {
  std::optional<SeriesHit> hover;
  double dpr = 1.0;
};

class PaintRecord {
 public:
  // Keeps what a paint of `model` laid out as `layout` showed.
  void record(const ChartModel& model, const ChartLayout& layout, const PaintScene& scene);
  // After this, changes() answers with the whole chart.
  void forget() { recorded_ = false; }

  // The part of the chart, in whole logical pixels, where the picture of
  // `model`, `layout` and `scene` can differ from the recorded one: the whole
  // chart when nothing is recorded, or when its frame, size, ratio or style
  // changed. Marks out every series whose picture changed, so it must be
  // asked before the paint that draws them.
  QRegion changes(const ChartModel& model, const ChartLayout& layout, const PaintScene& scene);
  // Where a hover that moves to `hover` is drawn again: where the recorded
  // highlight was and where the new one goes.
  QRegion hoverChange(const ChartModel& model, const ChartLayout& layout,
                      const std::optional<SeriesHit>& hover, double dpr);

 private:
  struct SeriesLook {
    std::uint64_t revision = 0;
    QRectF overhang;  // where its marks reached outside the plot area
  };
  // What a legend row shows of its series.
  struct RowLook {
    int series = -1;
    bool active = false;
    Argb colour = 0;
    int transparency = 0;
    MarkerStyle marker;
    LineStyle line;
    bool operator==(const RowLook& o) const;
  };

  static RowLook rowLook(const ChartModel& model, int series);
  // Whether the frame (everything but the axes' ranges, titles and looks)
  // is laid out alike.
  static bool sameFrame(const ChartLayout& a, const ChartLayout& b);
  // An axis' ticks and labels: what a new range of it redraws outside the plot.
  static QRectF axisBand(const AxisStyle& style, const ChartLayout& layout, AxisId id);
  // The strip an axis' title is drawn in, across the whole chart: a title
  // may be wider than the plot.
  static QRectF titleStrip(const ChartLayout& layout, AxisId id);
  QRectF hoverBounds(const ChartModel& model, const ChartLayout& layout,
                     const std::optional<SeriesHit>& hover, double dpr);

  bool recorded_ = false;
  ChartLayout layout_;
  double dpr_ = 1.0;
  ChartStyle chartStyle_;
  std::array<AxisStyle, kAxisCount> axisStyles_;
  AllBounds bounds_{};
  std::vector<SeriesLook> series_;
  std::vector<RowLook> rows_;
  std::optional<SeriesHit> hover_;
  QRectF hoverBounds_;
  ChartPainter geometry_;  // answers where a hover and marks draw
};

}  // namespace velmora::chart
