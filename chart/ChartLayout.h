// Where everything of one paint stands. Computed once per paint from the model
// and the widget's size; the painter draws from it and the mouse handling
// hit-tests against the same rectangles.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <QSizeF>
#include <QString>

#include "chart/AxisMap.h"
#include "chart/ChartModel.h"

namespace velmora::chart {

// The advance of `text` in `font`, as QFontMetricsF gives it, remembered: a
// layout measures the same labels at every frame, and shaping them again
// costs more than the rest of the layout.
double textAdvance(const QFont& font, const QString& text);

// Qt's own comparisons of these allow for rounding; a picture does not.
bool exactlyEqual(const QPointF& a, const QPointF& b);
bool exactlyEqual(const QRectF& a, const QRectF& b);
bool exactlyEqual(const QTransform& a, const QTransform& b);

struct LegendRow {
  int seriesIndex = -1;  // index into the model's series
  QRectF row;            // the whole row: check box, symbol and title
  QRectF checkBox;
  QRectF symbol;
  QRectF text;
  QString title;
};

struct AxisLabel {
  double value = 0.0;
  QString text;
  QRectF rect;
  QPointF baseline;  // where the text is drawn from
  bool operator==(const AxisLabel& o) const;
};

struct AxisLayout {
  bool visible = false;
  AxisMap map;
  std::vector<AxisLabel> labels;     // the labels that are drawn, overlaps dropped
  double labelStep = 0.0;            // distance between labels, drawn or not; 0 without room
  std::vector<double> minorValues;   // minor ticks and minor grid lines
  QRectF titleRect;
  QString titleText;
  QFont labelFont;
  QFont titleFont;
  // Alike to the bit, so that the same values map to the same pixels.
  bool operator==(const AxisLayout& o) const;
};

struct ChartLayout {
  QSizeF size;
  QRectF titleRect;
  QString titleText;
  QPointF titleBaseline;  // the text is centred with its trailing blanks counted
  QRectF legendRect;      // empty when the legend has no rows
  std::vector<LegendRow> legendRows;
  // The plot area, whole pixels. The axis lines and the frame lie on its
  // edges: the pixel columns `left` and `right`, the rows `top` and `bottom`.
  QRectF plot;
  std::array<AxisLayout, kAxisCount> axes;  // indexed by AxisId

  QFont titleFont;
  QFont legendFont;

  const AxisMap& map(AxisId id) const { return axes[static_cast<std::size_t>(id)].map; }
  const AxisLayout& axis(AxisId id) const { return axes[static_cast<std::size_t>(id)]; }

  // The plot with its far edge pixels included: what the series are
  // clipped to and what is filled white.
  QRectF plotArea() const { return QRectF(plot.left(), plot.top(), plot.width() + 1.0, plot.height() + 1.0); }

  // The legend row under a point, if any.
  std::optional<int> legendRowAt(QPointF point) const {
    for (std::size_t i = 0; i < legendRows.size(); ++i)
      if (legendRows[i].row.contains(point)) return static_cast<int>(i);
    return std::nullopt;
  }
};

// Lays out the title, the legend and the axes' room, in that order, shrinking
// the chart's rectangle until the plot is left.
ChartLayout computeLayout(const ChartModel& model, QSizeF size);

// The text of an axis label: whole numbers without decimals, other values
// with as many decimals as the step needs.
QString formatAxisValue(double value, double step);

}  // namespace velmora::chart
