/*
 * Holds the state a chart is drawn from: series with their points and styles, four axes with their
 * bounds and styles, and the model's zoom memory and events. Each change reaches the owning model,
 * which hands out revisions from one counter and calls onChanged so the widget repaints. Series
 * changes stamp the series; axis, style and visibility changes stamp the model's layout revision.
 * Clearing a series and adding points back is checked point by point against what was cleared, so
 * an identical refill keeps its old revision. Zoom and pan remember the bounds in force before the
 * first of them, and UndoZoom puts those back.
 */
#include "chart/ChartModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>

namespace velmora::chart {

namespace {

// Colours handed to series that bring none of their own, by series index.
constexpr std::array<Argb, 8> kPalette = {
    0xFFFF0000, 0xFF008000, 0xFFFFFF00, 0xFF0000FF,
    0xFFFFFFFF, 0xFF808080, 0xFFFF00FF, 0xFF008080,
};

// The span is checked as well: a minimum of -1e308 and a maximum of 1e308 are each finite, but
// their difference overflows to infinity, so the pair is refused.
bool finite(const AxisBounds& bounds) {
  return std::isfinite(bounds.minimum) && std::isfinite(bounds.maximum) &&
         std::isfinite(bounds.maximum - bounds.minimum);
}

// A narrowing zoom is taken only while a tenth of the new span still moves
// the bounds, so that the opposite wheel step can always undo it.
bool resolvable(const AxisBounds& now, const AxisBounds& next) {
  // Order does not matter here, as both spans use fabs. A span as wide as the current one or wider
  // always passes.
  const double span = std::fabs(next.maximum - next.minimum);
  if (span >= std::fabs(now.maximum - now.minimum)) return true;
  const double magnitude = std::max(std::fabs(next.minimum), std::fabs(next.maximum));
  // For example, near 1e6 the smallest span taken is about 64 × 2.2e-16 × 1e6 ≈ 1.4e-8.
  return span >= 64.0 * std::numeric_limits<double>::epsilon() * magnitude;
}

// Because of memcmp, 0.0 and -0.0 differ here, while two NaNs with the same bits are equal.
bool samePoint(const ChartPoint& a, const ChartPoint& b) {
  // As bits: a NaN that stays NaN draws the same.
  return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
         a.colour == b.colour && a.isNull == b.isNull && a.label == b.label;
}

// Gives "1 point" but "0 points" and "3 points".
std::string pointCountText(int count) {
  return std::to_string(count) + (count == 1 ? " point" : " points");
}

}  // namespace

// --- Styles ---------------------------------------------------------------------

bool MarkerStyle::operator==(const MarkerStyle& o) const {
  // Every field is compared, so a setter given an equal style returns early and takes no revision.
  return visible == o.visible && shape == o.shape && halfWidth == o.halfWidth &&
         halfHeight == o.halfHeight && fill == o.fill && outline == o.outline &&
         outlineVisible == o.outlineVisible && outlineWidth == o.outlineWidth;
}

bool LineStyle::operator==(const LineStyle& o) const {
  return visible == o.visible && dashed == o.dashed && width == o.width;
}

bool MarksStyle::operator==(const MarksStyle& o) const {
  return visible == o.visible && calloutLength == o.calloutLength && fill == o.fill &&
         frame == o.frame && callout == o.callout;
}

bool AxisStyle::operator==(const AxisStyle& o) const {
  return increment == o.increment && labelFontSize == o.labelFontSize &&
         labelsSize == o.labelsSize && labelsSeparation == o.labelsSeparation &&
         labelColour == o.labelColour && title == o.title && titleFontSize == o.titleFontSize &&
         titleRotated == o.titleRotated && titleSize == o.titleSize && grid == o.grid &&
         gridColour == o.gridColour && minorGrid == o.minorGrid &&
         minorGridColour == o.minorGridColour && minorTickCount == o.minorTickCount &&
         tickColour == o.tickColour && tickLength == o.tickLength &&
         minorTickLength == o.minorTickLength;
}

bool ChartStyle::operator==(const ChartStyle& o) const {
  return title == o.title && titleFontSize == o.titleFontSize && titleBold == o.titleBold &&
         titleColour == o.titleColour && Color == o.Color && legendFontSize == o.legendFontSize &&
         legendVertSpacing == o.legendVertSpacing && legendMinWidth == o.legendMinWidth &&
         leftMargin == o.leftMargin;
}

// --- Series -------------------------------------------------------------------

Series::Series(std::string name, std::string title, SeriesKind kind, AxisId horizontalAxis,
               std::optional<Argb> colour)
    : name_(std::move(name)),
      title_(std::move(title)),
      kind_(kind),
      horizontalAxis_(horizontalAxis),
      colour_(colour) {
  // A bad axis throws from the constructor, so no Series is made and addSeries adds nothing.
  if (horizontalAxis != AxisId::Bottom && horizontalAxis != AxisId::Top)
    throw std::invalid_argument("a series' horizontal axis is the bottom or the top axis");
}

// paletteColour_ is set by addSeries; it stays 0xFF000000 for a series the model did not create.
Argb Series::colour() const { return colour_.value_or(paletteColour_); }

const ChartPoint& Series::point(int index) const {
  if (index < 0 || index >= count())
    throw std::out_of_range(name_ + " has no point " + std::to_string(index) + ": it holds " +
                            pointCountText(count()));
  return points_[static_cast<std::size_t>(index)];
}

// While a refill is running, the point just added at index i is compared with replaced_[i]. If it
// differs, or lies past the end of replaced_, the refill ends and a new revision is taken. For
// example, clearing A,B,C and adding A,B,C back takes no revision, while adding A,X takes one at
// X.
void Series::appendPoint(ChartPoint point) {
  points_.push_back(std::move(point));
  const std::size_t index = points_.size() - 1;
  if (refilling_ && index < replaced_.size() && samePoint(points_[index], replaced_[index])) {
    // Still the picture it had; a paint is asked for all the same, as for
    // any change, and finds nothing to redraw.
    if (owner_) owner_->changed();
    // Returning here skips changed(), so revision_ keeps the value it had before the clear.
    return;
  }
  // Cleared first, so every later append is an ordinary change and is no longer compared.
  refilling_ = false;
  changed();
}

void Series::add(double x, double y, std::string label, Argb colour) {
  appendPoint(ChartPoint{x, y, std::move(label), colour, false});
}

void Series::addY(double y, std::string label, Argb colour) {
  add(static_cast<double>(points_.size()), y, std::move(label), colour);
}

void Series::addNull() {
  appendPoint(ChartPoint{static_cast<double>(points_.size()), 0.0, {}, kSeriesColour, true});
}

// Only the first clear of a refill swaps. A second clear keeps the original points as the baseline
// and empties only the partial refill.
void Series::clear() {
  if (points_.empty()) return;
  if (!refilling_) {
    // The points as last drawn stay for comparison; swapped, not copied.
    replaced_.swap(points_);
    refilling_ = true;
    // The revision is reserved at clear time. revision() hands it out later if the refill turns
    // out shorter.
    refillRevision_ = owner_ ? owner_->nextRevision() : revision_ + 1;
  }
  points_.clear();
  if (owner_) owner_->changed();
}

// Any mismatch or extra point already ended the refill in appendPoint, so only a size difference
// is left to check. For example, 5 points cleared and 3 matching ones added back gives
// refillRevision_. std::max keeps a later revision if one was taken.
std::uint64_t Series::revision() const {
  if (refilling_) {
    // Whoever asks ends the comparison: a refill that came out shorter or
    // has not come back yet is a change.
    if (points_.size() != replaced_.size()) revision_ = std::max(revision_, refillRevision_);
    refilling_ = false;
  }
  return revision_;
}

Argb Series::pointColour(int index) const {
  const Argb own = point(index).colour;
  // An index outside the series throws std::out_of_range through point().
  return own == kSeriesColour ? colour() : own;
}

void Series::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  // Which series are shown decides which axes take room.
  layoutChanged();
}

void Series::setTransparency(int percent) {
  // 150 becomes 100 and -5 becomes 0. A value that clamps to the current one changes nothing.
  percent = std::clamp(percent, 0, 100);
  if (percent == transparency_) return;
  transparency_ = percent;
  changed();
}

void Series::setShowInLegend(bool shown) {
  if (shown == showInLegend_) return;
  showInLegend_ = shown;
  layoutChanged();
}

void Series::setMarker(const MarkerStyle& marker) {
  if (marker == marker_) return;
  marker_ = marker;
  changed();
}

void Series::setLine(const LineStyle& line) {
  if (line == line_) return;
  line_ = line;
  changed();
}

void Series::setMarks(const MarksStyle& marks) {
  if (marks == marks_) return;
  marks_ = marks;
  changed();
}

bool Series::drawsLine() const {
  // A Point series never draws a line, whatever its LineStyle says.
  return kind_ != SeriesKind::Point && line_.visible && transparency_ < 100;
}

void Series::changed() {
  // The owner's counter is used, so series revisions and the model's layout revision can be
  // compared.
  revision_ = owner_ ? owner_->nextRevision() : revision_ + 1;
  if (owner_) owner_->changed();
}

void Series::layoutChanged() {
  if (owner_) {
    // The series takes the same revision the model just stored as its layout revision.
    owner_->layoutChanged();
    revision_ = owner_->revision();
  } else {
    ++revision_;
  }
}

// --- Axis ---------------------------------------------------------------------

void Axis::SetMinimum(double value) {
  // Written so that NaN fails the test as well.
  if (!(std::isfinite(value) && value <= bounds_.maximum)) throw AxisRangeError(kMinimumRefused);
  // An equal value is accepted by the check above but takes no revision. A minimum equal to the
  // maximum is allowed.
  if (value == bounds_.minimum) return;
  bounds_.minimum = value;
  changed();
}

void Axis::SetMaximum(double value) {
  if (!(std::isfinite(value) && value >= bounds_.minimum)) throw AxisRangeError(kMaximumRefused);
  if (value == bounds_.maximum) return;
  bounds_.maximum = value;
  changed();
}

void Axis::setBoundsOrdered(double a, double b) {
  // For example, (5, 2) becomes {2, 5}.
  const AxisBounds ordered{std::min(a, b), std::max(a, b)};
  if (!finite(ordered) || ordered == bounds_) return;
  bounds_ = ordered;
  changed();
}

void Axis::setStyle(const AxisStyle& style) {
  if (style == style_) return;
  style_ = style;
  changed();
}

void Axis::setLabelColour(Argb colour) {
  // Going through setStyle keeps the equality check, so setting the same colour again changes
  // nothing.
  AxisStyle style = style_;
  style.labelColour = colour;
  setStyle(style);
}

void Axis::setTitle(std::string text) {
  AxisStyle style = style_;
  style.title = std::move(text);
  setStyle(style);
}

void Axis::setMinorGridColour(Argb colour) {
  AxisStyle style = style_;
  style.minorGridColour = colour;
  setStyle(style);
}

// Every axis property reaches the layout or the frame drawn from it.
void Axis::changed() {
  // An axis keeps no revision of its own; any change to it moves the model's layout revision.
  if (owner_) owner_->layoutChanged();
}

// --- ChartModel ---------------------------------------------------------------

ChartModel::ChartModel() {
  for (AxisId id : {AxisId::Left, AxisId::Bottom, AxisId::Top, AxisId::Right}) {
    auto& slot = axes_[static_cast<std::size_t>(id)];
    slot = std::make_unique<Axis>(id);
    slot->owner_ = this;
  }
}

Series& ChartModel::addSeries(std::string name, std::string title, SeriesKind kind,
                              AxisId horizontalAxis, std::optional<Argb> colour) {
  auto series = std::make_unique<Series>(std::move(name), std::move(title), kind, horizontalAxis,
                                         colour);
  // The palette repeats every eight series: the ninth series added gets the first colour again.
  series->paletteColour_ = kPalette[series_.size() % kPalette.size()];
  series->owner_ = this;
  series_.push_back(std::move(series));
  layoutChanged();
  return *series_.back();
}

Series& ChartModel::series(int index) {
  // Delegates to the const overload so the range check lives in one place.
  return const_cast<Series&>(std::as_const(*this).series(index));
}

const Series& ChartModel::series(int index) const {
  if (index < 0 || index >= seriesCount())
    throw std::out_of_range("The chart has no series " + std::to_string(index) + ": it holds " +
                            std::to_string(seriesCount()));
  return *series_[static_cast<std::size_t>(index)];
}

void ChartModel::setStyle(const ChartStyle& style) {
  if (style == style_) return;
  style_ = style;
  layoutChanged();
}

Series* ChartModel::findSeries(const std::string& name) {
  for (auto& series : series_)
    if (series->name() == name) return series.get();
  return nullptr;
}

const Series* ChartModel::findSeries(const std::string& name) const {
  for (const auto& series : series_)
    if (series->name() == name) return series.get();
  return nullptr;
}

std::vector<Series*> ChartModel::legendSeries() {
  std::vector<Series*> rows;
  for (auto& series : series_)
    if (series->showInLegend()) rows.push_back(series.get());
  return rows;
}

std::vector<const Series*> ChartModel::legendSeries() const {
  std::vector<const Series*> rows;
  for (const auto& series : series_)
    if (series->showInLegend()) rows.push_back(series.get());
  return rows;
}

// While any series is active, the left axis is shown and a horizontal axis only if an active
// series uses it. The right axis is then never shown, since horizontalAxis is only Bottom or Top.
// With no active series, all four axes are shown.
bool ChartModel::axisVisible(AxisId id) const {
  bool anyShown = false;
  for (const auto& series : series_) {
    if (!series->Active()) continue;
    anyShown = true;
    if (id == AxisId::Left || series->horizontalAxis() == id) return true;
  }
  return !anyShown;
}

AllBounds ChartModel::currentBounds() const {
  AllBounds bounds;
  for (std::size_t i = 0; i < axes_.size(); ++i) bounds[i] = axes_[i]->bounds();
  return bounds;
}

void ChartModel::zoomTo(const AllBounds& bounds) {
  // Every axis is checked before any is set, so a refused zoom leaves all bounds as they were.
  if (!std::all_of(bounds.begin(), bounds.end(), finite)) return;
  for (std::size_t i = 0; i < axes_.size(); ++i)
    if (!resolvable(axes_[i]->bounds(), bounds[i])) return;
  // Only the first zoom or pan of a run is remembered, so UndoZoom returns to the view before all
  // of them.
  if (!remembered_) remembered_ = currentBounds();
  for (std::size_t i = 0; i < axes_.size(); ++i)
    axes_[i]->setBoundsOrdered(bounds[i].minimum, bounds[i].maximum);
  zoomed_ = true;
  changed();
  // A copy, so that a handler may rebind the event while it runs.
  if (auto handler = OnZoom) handler();
}

// There is no resolvable check: a pan keeps each span unchanged, so the opposite pan can always
// undo it.
void ChartModel::panBy(const std::array<double, kAxisCount>& valueOffsets) {
  AllBounds shifted = currentBounds();
  for (std::size_t i = 0; i < shifted.size(); ++i) {
    shifted[i].minimum += valueOffsets[i];
    shifted[i].maximum += valueOffsets[i];
  }
  if (!std::all_of(shifted.begin(), shifted.end(), finite)) return;
  if (!remembered_) remembered_ = currentBounds();
  for (std::size_t i = 0; i < axes_.size(); ++i)
    axes_[i]->setBoundsOrdered(shifted[i].minimum, shifted[i].maximum);
}

void ChartModel::UndoZoom() {
  // The remembered view goes back before the handler runs, so the handler
  // starts from bounds it can always set its own over.
  if (remembered_) {
    const AllBounds bounds = *remembered_;
    remembered_.reset();
    for (std::size_t i = 0; i < axes_.size(); ++i)
      axes_[i]->setBoundsOrdered(bounds[i].minimum, bounds[i].maximum);
  }
  // Runs even with nothing remembered, so OnUndoZoom is raised on every call.
  zoomed_ = false;
  changed();
  if (auto handler = OnUndoZoom) handler();
}

void ChartModel::pressLegendRow(int row, MouseButton button, ShiftState shift, int x, int y) {
  const std::vector<Series*> rows = legendSeries();
  // row counts legend rows, not series. If series 0 is hidden from the legend, row 0 is series 1.
  // A row out of range toggles nothing and raises no event.
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  Series& series = *rows[static_cast<std::size_t>(row)];
  series.setActive(!series.Active());
  if (auto handler = OnClickLegend) handler(button, shift, x, y);
}

void ChartModel::raiseAfterDraw() {
  if (auto handler = OnAfterDraw) handler();
}

void ChartModel::changed() {
  if (onChanged) onChanged();
}

void ChartModel::layoutChanged() {
  // After this, layoutRevision_ equals revision_.
  layoutRevision_ = nextRevision();
  changed();
}

}  // namespace velmora::chart
