// Paints a chart through a kept picture of its lower part: the frame
// (background, grids, axes) and the leading series that have not changed
// since the last paint, as one image at device resolution. A step that
// refills only the later series then draws just those over a copy of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include <QImage>
#include <QRegion>
#include <QSizeF>

#include "chart/AlikeRows.h"
#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "chart/ChartPainter.h"

class QPainter;

namespace velmora::chart {

class PaintCache {
 public:
  // Paints exactly what ChartPainter::paint would. `deviceFormat` is the
  // pixel format of what the painter finally draws on, so that the kept
  // image is drawn in it and copies one to one; Format_Invalid keeps nothing.
  // `region`, in logical pixels, is the part being painted when not all of
  // it: the kept picture is copied there only.
  void paint(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
             const PaintOverlay& overlay, QImage::Format deviceFormat,
             const QRegion& region = QRegion());

  // Holds the split between the bands of a large paint at device row
  // `row` rather than moving it to where both bands take as long; none lets
  // it move again. Any split paints the same pixels.
  void holdBandSplit(std::optional<int> row) { heldSplit_ = row; }

  // A paint of `region` (logical pixels) at ratio `dpr`, onto pixels of
  // `deviceFormat`, is on its way.
  void expectPaint(const ChartModel& model, const ChartLayout& layout, const QRegion& region,
                   double dpr, QImage::Format deviceFormat);

  // How many series the kept picture holds; 0 while none is kept.
  int keptSeriesCount() const { return layer_.valid ? layer_.seriesCount : 0; }

 private:
  // What the kept frame is drawn from, besides the series. A new layout
  // revision that lays out and styles the frame alike keeps it: showing or
  // hiding a series lays the chart out anew, and mostly moves nothing.
  struct Key {
    const ChartModel* model = nullptr;
    std::uint64_t layoutRevision = 0;
    QSizeF size;
    double dpr = 0.0;
    QImage::Format format = QImage::Format_Invalid;
    ChartStyle style;
    std::array<AxisStyle, kAxisCount> axisStyles;
    QRectF plot;
    std::array<AxisLayout, kAxisCount> axes;

    Key(const ChartModel& model, const ChartLayout& layout, double dpr, QImage::Format format);
    bool operator==(const Key& o) const;
  };
  struct Layer {
    bool valid = false;
    std::optional<Key> key;
    int seriesCount = 0;
    QImage image;
    AlikeRows alike;  // of `image`, as it is now
  };

  // The first series that changed since the last paint (the series count
  // when none did).
  int firstChangedSeries(const ChartModel& model) const;
  // `format` where the kept image can be drawn onto the painter one to one;
  // Format_Invalid otherwise.
  QImage::Format usableFormat(const QPainter& painter, QImage::Format format, double dpr) const;
  // Whether a paint of `region` (all of the chart when empty) covers at
  // least kWideShare of a chart of `size`.
  static bool coversMuch(const QRegion& region, QSizeF size);
  static constexpr double kWideShare = 0.25;
  // Copies the kept picture onto the painter within `region` (all of it
  // when empty).
  void drawLayer(QPainter& painter, const QRegion& region) const;

  // Paints the kept picture and the series from `drawnFrom` in two bands
  // at once, the upper here and the lower on the helper, each through a
  // painter of its own on the same pixels, clipped to its band: every
  // pixel is drawn by the same steps in the same order as by one painter.
  // Only where the painter draws one to one into an image and the paint
  // reaches much of the plot. False where that does not hold, and the
  // caller paints them as one (over anything a band drew).
  bool paintInBands(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
                    const PaintOverlay& overlay, const QRegion& region, int drawnFrom);
  // Device pixels of the plot a paint must reach to be painted in bands:
  // the hand-over costs some tens of microseconds.
  static constexpr double kBandArea = 1.5e5;
  // Moves the split between the bands towards where both end together.
  void balanceBands(double upperTime, double lowerTime);

  ChartPainter painter_;
  ChartPainter bandPainter_;  // the lower band's, on the helper
  LineHelper bandHelper_;
  std::array<QImage, 2> bandViews_;  // the window's pixels, one painter each
  // The upper band's share of the plot's rows: the curves mostly swing
  // through one part of it, and the helper starts a little late.
  double upperShare_ = 0.5;
  std::optional<int> heldSplit_;  // see holdBandSplit
  Layer layer_;
  std::optional<Key> lastKey_;  // the frame's key at the last paint
  const ChartModel* paintedModel_ = nullptr;
  int paintedSeriesCount_ = 0;
  std::uint64_t paintedRevision_ = 0;  // the model's revision at the last paint
};

}  // namespace velmora::chart
