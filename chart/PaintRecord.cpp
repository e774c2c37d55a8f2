/*
 * Works out which logical pixels of a chart can look different from its last paint, so that a
 * repaint can be limited to them. record() keeps the layout, ratio, styles, axis bounds, each
 * series' revision with where its marks overhang the plot, a look per legend row and the hover's
 * bounds. Only record() rewrites them, so it has to follow each paint. changes() returns the whole
 * chart when the frame, ratio, style or series count moved; otherwise it unites the plot, axis
 * bands, title strips, legend rows and hover bounds that a change touches, each rounded out by
 * pixelsRound.
 */
#include "chart/PaintRecord.h"

#include <algorithm>

namespace velmora::chart {

namespace {

// The per-axis arrays are indexed by an axis id's value, so every id must lie below kAxisCount.
std::size_t index(AxisId id) { return static_cast<std::size_t>(id); }

constexpr AxisId kAxes[] = {AxisId::Left, AxisId::Bottom, AxisId::Top, AxisId::Right};

}  // namespace

// Example: QRectF(10.5, 3.2, 4, 2) aligns to QRect(10, 3, 5, 3) and grows to QRect(9, 2, 7, 5).
QRegion pixelsRound(const QRectF& rect) {
  if (rect.isEmpty()) return {};
  return QRegion(rect.toAlignedRect().adjusted(-1, -1, 1, 1));
}

bool PaintRecord::RowLook::operator==(const RowLook& o) const {
  return series == o.series && active == o.active && colour == o.colour &&
         transparency == o.transparency && marker == o.marker && line == o.line;
}

// A series index outside the model gives the default look with just its index set, so such a row
// compares equal to itself from paint to paint.
PaintRecord::RowLook PaintRecord::rowLook(const ChartModel& model, int series) {
  RowLook look;
  look.series = series;
  if (series < 0 || series >= model.seriesCount()) return look;
  const Series& s = model.series(series);
  look.active = s.Active();
  look.colour = s.colour();
  look.transparency = s.Transparency();
  look.marker = s.marker();
  look.line = s.line();
  return look;
}

// Axis title texts are left out here because changes() redraws a new title in its strip alone.
// Equal legend row counts here let changes() index the recorded row looks by the new rows'
// positions.
bool PaintRecord::sameFrame(const ChartLayout& a, const ChartLayout& b) {
  if (a.size != b.size || a.plot != b.plot || a.titleRect != b.titleRect ||
      a.titleText != b.titleText || a.titleBaseline != b.titleBaseline ||
      a.legendRect != b.legendRect || a.legendRows.size() != b.legendRows.size())
    return false;
  for (std::size_t i = 0; i < a.legendRows.size(); ++i) {
    const LegendRow& x = a.legendRows[i];
    const LegendRow& y = b.legendRows[i];
    if (x.seriesIndex != y.seriesIndex || x.row != y.row || x.checkBox != y.checkBox ||
        x.symbol != y.symbol || x.text != y.text || x.title != y.title)
      return false;
  }
  for (AxisId id : kAxes) {
    const AxisLayout& x = a.axis(id);
    const AxisLayout& y = b.axis(id);
    if (x.visible != y.visible || x.titleRect != y.titleRect) return false;
  }
  return true;
}

// Example: tick lengths 5 and 3 give a reach of 7, so a bottom band spans from one pixel left of
// the plot to two pixels right of it and 7 pixels down, joined with each label box grown by 2.
QRectF PaintRecord::axisBand(const AxisStyle& style, const ChartLayout& layout, AxisId id) {
  const AxisLayout& axis = layout.axis(id);
  if (!axis.visible) return {};
  // Ticks stand out of the frame by their length, past the frame's own pixel.
  const double reach = std::max({0, style.tickLength, style.minorTickLength}) + 2.0;
  const QRectF& plot = layout.plot;
  QRectF band;
  switch (id) {
    case AxisId::Bottom:
      band = QRectF(plot.left() - 1.0, plot.bottom(), plot.width() + 3.0, reach);
      break;
    case AxisId::Top:
      band = QRectF(plot.left() - 1.0, plot.top() - reach, plot.width() + 3.0, reach);
      break;
    case AxisId::Left:
      band = QRectF(plot.left() - reach, plot.top() - 1.0, reach, plot.height() + 3.0);
      break;
    case AxisId::Right:
      band = QRectF(plot.right(), plot.top() - 1.0, reach, plot.height() + 3.0);
      break;
  }
  // A glyph may stand a little past the box its font gives the text.
  for (const AxisLabel& label : axis.labels) band |= label.rect.adjusted(-2.0, -2.0, 2.0, 2.0);
  return band;
}

QRectF PaintRecord::titleStrip(const ChartLayout& layout, AxisId id) {
  const AxisLayout& axis = layout.axis(id);
  if (!axis.visible || axis.titleRect.isEmpty()) return {};
  const QRectF& r = axis.titleRect;
  // A glyph may stand a little past the box its font gives the text.
  if (id == AxisId::Bottom || id == AxisId::Top)
    return QRectF(0.0, r.top() - 2.0, layout.size.width(), r.height() + 4.0);
  return QRectF(r.left() - 2.0, 0.0, r.width() + 4.0, layout.size.height());
}

QRectF PaintRecord::hoverBounds(const ChartModel& model, const ChartLayout& layout,
                                const std::optional<SeriesHit>& hover, double dpr) {
  return hover ? geometry_.hoverBounds(model, layout, *hover, dpr) : QRectF();
}

void PaintRecord::record(const ChartModel& model, const ChartLayout& layout,
                         const PaintScene& scene) {
  // Read before the stores below overwrite bounds_ and layout_. A new range or plot rectangle
  // moves every series' marks, so each overhang is then worked out again.
  const bool sameAxes = recorded_ && bounds_ == model.currentBounds() && layout_.plot == layout.plot;
  const std::size_t count = static_cast<std::size_t>(model.seriesCount());
  if (series_.size() != count) {
    series_.assign(count, SeriesLook{});
    // All ones rather than the default 0, so that a new look for a series at revision 0 does not
    // pass the test below with no overhang computed.
    for (SeriesLook& look : series_) look.revision = ~std::uint64_t{0};
  }
  const AxisMap& yMap = layout.map(AxisId::Left);
  for (std::size_t s = 0; s < count; ++s) {
    const Series& series = model.series(static_cast<int>(s));
    SeriesLook& look = series_[s];
    if (sameAxes && dpr_ == scene.dpr && look.revision == series.revision()) continue;
    look.revision = series.revision();
    look.overhang = ChartPainter::marksOverhang(series, layout.map(series.horizontalAxis()), yMap,
                                                layout.plot, scene.dpr);
  }
  rows_.clear();
  for (const LegendRow& row : layout.legendRows) rows_.push_back(rowLook(model, row.seriesIndex));

  layout_ = layout;
  dpr_ = scene.dpr;
  chartStyle_ = model.style();
  for (AxisId id : kAxes) axisStyles_[index(id)] = model.axis(id).style();
  bounds_ = model.currentBounds();
  hover_ = scene.hover;
  hoverBounds_ = hoverBounds(model, layout, scene.hover, scene.dpr);
  recorded_ = true;
}

QRegion PaintRecord::hoverChange(const ChartModel& model, const ChartLayout& layout,
                                 const std::optional<SeriesHit>& hover, double dpr) {
  if (!recorded_) return QRegion(QRectF(QPointF(0.0, 0.0), layout.size).toAlignedRect());
  return pixelsRound(hoverBounds_) | pixelsRound(hoverBounds(model, layout, hover, dpr));
}

QRegion PaintRecord::changes(const ChartModel& model, const ChartLayout& layout,
                             const PaintScene& scene) {
  const QRegion whole(QRectF(QPointF(0.0, 0.0), layout.size).toAlignedRect());
  // The checks below assume all of these are unchanged; a new series count would also leave
  // series_ out of step with the model.
  if (!recorded_ || dpr_ != scene.dpr || chartStyle_ != model.style() ||
      series_.size() != static_cast<std::size_t>(model.seriesCount()) ||
      !sameFrame(layout_, layout))
    return whole;
  QRegion region;
  const QRegion plot = pixelsRound(layout.plotArea());
  // A new range of an axis moves every series and grid line on it and
  // changes its labels; a new look redraws its grid lines, ticks, labels and
  // title; a new title only the title.
  std::array<bool, kAxisCount> moved{};
  for (AxisId id : kAxes) {
    moved[index(id)] = !(bounds_[index(id)] == model.axis(id).bounds());
    const bool restyled = axisStyles_[index(id)] != model.axis(id).style();
    if (moved[index(id)] || restyled) {
      region |= plot;
      // The old band, from the recorded style and layout, and the new one are both taken, since
      // longer ticks or new labels can reach past either.
      region |= pixelsRound(axisBand(axisStyles_[index(id)], layout_, id));
      region |= pixelsRound(axisBand(model.axis(id).style(), layout, id));
    }
    // sameFrame kept the title box in place, so the strip from the new layout covers the old title
    // too.
    if (restyled || layout_.axis(id).titleText != layout.axis(id).titleText)
      region |= pixelsRound(titleStrip(layout, id));
  }

  const AxisMap& yMap = layout.map(AxisId::Left);
  for (int s = 0; s < model.seriesCount(); ++s) {
    const Series& series = model.series(s);
    const SeriesLook& look = series_[static_cast<std::size_t>(s)];
    // A series at the same revision still moves when its horizontal axis took a new range, or when
    // the left axis did, since every series is placed against the left axis vertically.
    if (look.revision == series.revision() && !moved[index(series.horizontalAxis())] &&
        !moved[index(AxisId::Left)])
      continue;
    region |= plot;
    // The old overhang clears marks that stood outside the plot before; the new one takes in where
    // they stand now.
    region |= pixelsRound(look.overhang);
    region |= pixelsRound(ChartPainter::marksOverhang(series, layout.map(series.horizontalAxis()),
                                                      yMap, layout.plot, scene.dpr));
  }

  // A legend row whose series changed its activity, colour, transparency, marker or line redraws
  // only its own rectangle.
  for (std::size_t i = 0; i < layout.legendRows.size(); ++i)
    if (!(rows_[i] == rowLook(model, layout.legendRows[i].seriesIndex)))
      region |= pixelsRound(layout.legendRows[i].row);

  // The highlight follows its series, so it is drawn again wherever the
  // plot is.
  if (scene.hover != hover_ || !region.isEmpty()) {
    region |= pixelsRound(hoverBounds_);
    region |= pixelsRound(hoverBounds(model, layout, scene.hover, scene.dpr));
  }
  return region;
}

}  // namespace velmora::chart
