#include "chart/ChartPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QTransform>

#include "chart/StrokeGeometry.h"

namespace velmora::chart {

namespace {


constexpr Argb kPlotBackground = 0xFFFFFFFF;
constexpr Argb kFrameColour = 0xFF808080;
constexpr Argb kLegendFrame = 0xFFA0A0A0;
constexpr Argb kCheckBoxFrame = 0xFF707070;
constexpr Argb kTextColour = 0xFF000000;
constexpr Argb kZoomOutline = 0xFFC0C0C0;
constexpr Argb kFocusFrame = 0xFF1A5FBA;
constexpr int kMarksFontSize = 12;
constexpr double kHoverWidth = 3.0;
constexpr std::size_t kMaxGlyphs = 64;
// Device pixels of the plot a paint must reach for a second thread to work
// out its lines: a hover's few hundred do not pay for the hand-over, a
// plot of 400 x 250 does.
constexpr double kSharedLineArea = 1.0e5;
// Device pixels of background rows worth sharing with the helper, which
// joins a paint 40 to 90 µs after it begins: a smaller fill is mostly done
// by then, and the rows the helper still finds cost its curves more than
// they save the painting thread.
constexpr double kSharedRowArea = 1.5e6;

QColor colourOf(Argb argb) { return QColor::fromRgba(argb); }

// Device pixels to a logical pixel, as the painter maps them.
double deviceScale(const QPainter& painter) {
  const double scale = painter.deviceTransform().m11();
  return scale > 0.0 ? scale : 1.0;
}

std::size_t index(AxisId id) { return static_cast<std::size_t>(id); }

QColor hoverColour() { return QColor(255, 0, 0, 128); }

// A pen for lines one logical pixel wide on the device grid.
QPen crispPen(const Crisp& crisp, Argb colour) {
  QPen pen(colourOf(colour), crisp.width());
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

// Opaque rectangles on whole device pixels, filled straight into the
// image the painter draws on where it has no clip of its own: the
// painter's way costs some thousand steps a rectangle, a tick's few pixels
// included. False, with nothing filled, where any of that does not hold.
bool fillRectsInPlace(QPainter& painter, const std::vector<QRectF>& rects, Argb colour) {
  if (qAlpha(colour) != 255 || painter.hasClipping()) return false;
  const std::optional<DeviceImage> target = deviceImage(painter);
  if (!target) return false;
  thread_local std::vector<QRect> whole;
  whole.clear();
  const auto exact = [](double v) { return std::abs(v) < 1e9 && v == std::floor(v); };
  for (const QRectF& rect : rects) {
    const QRectF device = target->device.mapRect(rect);
    if (!exact(device.left()) || !exact(device.top()) || !exact(device.width()) ||
        !exact(device.height()))
      return false;
    whole.emplace_back(static_cast<int>(device.left()), static_cast<int>(device.top()),
                       static_cast<int>(device.width()), static_cast<int>(device.height()));
  }
  const QRect* const end = target->clip.end();
  for (const QRect& r : whole)
    for (const QRect* clip = firstReachingRow(target->clip, r.top());
         clip != end && clip->top() <= r.bottom(); ++clip) {
      const QRect area = r.intersected(*clip);
      for (int y = area.top(); y <= area.bottom(); ++y) {
        QRgb* row = pixelRow(*target->image, y);
        std::fill(row + area.left(), row + area.right() + 1, QRgb{colour});
      }
    }
  return true;
}

void fillRects(QPainter& painter, const std::vector<QRectF>& rects, Argb colour) {
  if (rects.empty() || fillRectsInPlace(painter, rects, colour)) return;
  const bool antialiased = painter.testRenderHint(QPainter::Antialiasing);
  // Every rectangle lies on whole device pixels: no smoothing needed.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colourOf(colour));
  painter.drawRects(rects.data(), static_cast<int>(rects.size()));
  painter.setBrush(Qt::NoBrush);
  painter.setRenderHint(QPainter::Antialiasing, antialiased);
}

QColor lineColour(const Series& series) {
  QColor colour = colourOf(series.colour());
  colour.setAlphaF(colour.alphaF() * (100 - series.Transparency()) / 100.0);
  return colour;
}

QPen linePen(const Series& series) {
  const QColor colour = lineColour(series);
  QPen pen(colour, std::max(1, series.line().width));
  pen.setJoinStyle(Qt::RoundJoin);
  if (series.line().dashed) {
    pen.setStyle(Qt::DashLine);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
  } else {
    pen.setCapStyle(Qt::RoundCap);
  }
  return pen;
}

}  // namespace

// The frame runs along the box's edge pixels and the fill takes those
// within. Where both are opaque the painter's stroke covers the fill's part
// pixels whole, so the box is two sets of whole device pixels, filled as
// such: that stroke costs more than the rest of a mark. A frame more than
// one device pixel wide covers its corners whole too. One a device pixel
// wide goes the painter's thin-line way: at a ratio of 1 each corner pixel
// is a quarter of the fill under two line ends, each covering 127 of 255,
// blended here as the painter blends them, from the pixel that was there;
// at other such ratios the painter draws the box.
void paintFramedBox(QPainter& painter, const Crisp& crisp, const QRectF& box, Argb frame,
                    Argb fill) {
  struct Corner {
    QPoint at;
    QRgb under;
  };
  std::array<Corner, 4> corners{};
  std::optional<DeviceImage> target;
  const bool opaque = qAlpha(frame) == 255 && qAlpha(fill) == 255;
  // Two device pixels or more each way, so that the corners are apart.
  const bool roomy = box.width() * crisp.dpr >= 2.0 && box.height() * crisp.dpr >= 2.0;
  bool thinCorners = opaque && roomy && crisp.dpr == 1.0 && !painter.hasClipping() &&
                     (target = deviceImage(painter)).has_value();
  if (thinCorners) {
    const double xs[2] = {box.left(), box.right()};
    const double ys[2] = {box.top(), box.bottom()};
    for (int i = 0; i < 4; ++i) {
      const QPointF device =
          target->device.map(QPointF(crisp.snap(xs[i % 2]), crisp.snap(ys[i / 2])));
      const QPoint at(static_cast<int>(std::lround(device.x())),
                      static_cast<int>(std::lround(device.y())));
      // Corners the paint does not reach, or not on whole pixels: the
      // painter's way.
      if (!target->clip.contains(at) || std::abs(device.x() - at.x()) > 1e-6 ||
          std::abs(device.y() - at.y()) > 1e-6) {
        thinCorners = false;
        break;
      }
      corners[static_cast<std::size_t>(i)] = {at, pixelRow(*target->image, at.y())[at.x()]};
    }
  }
  if (!opaque || (crisp.deviceWidth < 2 && !thinCorners)) {
    painter.setPen(crispPen(crisp, frame));
    painter.setBrush(colourOf(fill));
    painter.drawRect(QRectF(QPointF(crisp.centre(box.left()), crisp.centre(box.top())),
                            QPointF(crisp.centre(box.right()), crisp.centre(box.bottom()))));
    return;
  }
  std::vector<QRectF> rects{insideOutline(crisp, box)};
  fillRects(painter, rects, fill);
  rects.clear();
  outlineRects(crisp, box, rects);
  fillRects(painter, rects, frame);
  if (!thinCorners) return;
  constexpr int kQuarter = 63;
  constexpr int kLineEnd = 127;
  for (const Corner& corner : corners) {
    const QRgb filled = blendPixel(corner.under, fill, kQuarter);
    pixelRow(*target->image, corner.at.y())[corner.at.x()] =
        blendPixel(blendPixel(filled, frame, kLineEnd), frame, kLineEnd);
  }
}

// --- Device pixels -----------------------------------------------------------------

bool onDeviceGrid(const QPainter& painter, double dpr) {
  const auto whole = [](double v) { return v == std::round(v); };
  const QTransform t = painter.deviceTransform();
  return whole(dpr) && t.type() <= QTransform::TxScale && t.m11() == dpr && t.m22() == dpr &&
         whole(t.dx()) && whole(t.dy());
}

DevicePixels::DevicePixels(QPainter& painter, double dpr) : painter_(painter) {
  painter_.save();
  painter_.setWorldTransform(QTransform::fromScale(1.0 / dpr, 1.0 / dpr));
}

DevicePixels::~DevicePixels() { painter_.restore(); }

// --- ChartPainter ------------------------------------------------------------------

bool ChartPainter::GlyphKey::operator==(const GlyphKey& o) const {
  return shape == o.shape && halfWidth == o.halfWidth && halfHeight == o.halfHeight &&
         fill == o.fill && outline == o.outline && outlineVisible == o.outlineVisible &&
         outlineWidth == o.outlineWidth && dpr == o.dpr;
}

ChartPainter::ChartPainter() = default;
ChartPainter::~ChartPainter() = default;

LinesEnd::~LinesEnd() { painter_.endLines(); }

void ChartPainter::paint(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
                         const PaintOverlay& overlay) {
  const LinesEnd linesEnd(*this);
  prepare(painter);
  prepareLines(painter, model, layout, 0, model.seriesCount(), true);
  paintFrame(painter, model, layout);
  paintSeriesRange(painter, model, layout, 0, model.seriesCount());
  endLines();
  paintTop(painter, model, layout, overlay);
}

void ChartPainter::paintSeriesRange(QPainter& painter, const ChartModel& model,
                                    const ChartLayout& layout, int from, int to,
                                    const std::optional<QRectF>& within) {
  const AxisMap& yMap = layout.map(AxisId::Left);
  // A series draws inside the plot area, its marks perhaps beyond: one
  // that reaches nowhere near the part being painted is not drawn at all.
  const auto reaches = [&](const QRectF& rect) {
    return !rect.isEmpty() && within->intersects(rect.adjusted(-2.0, -2.0, 2.0, 2.0));
  };
  const bool plotReached = !within || reaches(layout.plotArea());
  for (int s = from; s < to; ++s) {
    const Series& series = model.series(s);
    const AxisMap& xMap = layout.map(series.horizontalAxis());
    if (!plotReached && !reaches(marksOverhang(series, xMap, yMap, layout.plot, dpr_))) continue;
    paintSeries(painter, series, xMap, yMap, layout.plot);
  }
}

void ChartPainter::prepare(QPainter& painter) {
  dpr_ = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  if (!(dpr_ > 0.0)) dpr_ = 1.0;
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
}

void ChartPainter::paintFrame(QPainter& painter, const ChartModel& model,
                              const ChartLayout& layout, const std::optional<QRectF>& within) {
  prepare(painter);
  paintBackground(painter, model, layout);
  paintGrids(painter, model, layout);
  paintAxes(painter, model, layout, within);
}

void ChartPainter::paintTop(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
                            const PaintOverlay& overlay) {
  prepare(painter);
  const auto reaches = [&](const QRectF& rect) {
    return !overlay.within || overlay.within->intersects(rect.adjusted(-2.0, -2.0, 2.0, 2.0));
  };
  for (const OverlayItem* item : overlay.items) {
    if (!item->visible() || !reaches(layout.plotArea())) continue;
    painter.save();
    painter.setClipRect(layout.plotArea());
    item->draw(painter, model, layout);
    painter.restore();
  }
  if (overlay.hover && reaches(layout.plotArea())) paintHover(painter, model, layout, *overlay.hover);
  if (reaches(layout.legendRect)) paintLegend(painter, model, layout, overlay.within);
  // The title may run past its rectangle's sides in a narrow chart.
  if (reaches(QRectF(0.0, layout.titleRect.top(), layout.size.width(), layout.titleRect.height())))
    paintTitle(painter, model, layout);
  if (overlay.focusFrame) {
    // Two pixels wide just inside the plot's frame, dark enough to stand
    // out 5:1 against the chart's background and the plot's white.
    const Crisp crisp(dpr_);
    const QRectF& plot = layout.plot;
    rects_.clear();
    for (double inset : {1.0, 2.0})
      outlineRects(crisp, plot.adjusted(inset, inset, -inset, -inset), rects_);
    fillRects(painter, rects_, kFocusFrame);
  }
  if (overlay.zoomRectangle) {
    const Crisp crisp(dpr_);
    rects_.clear();
    outlineRects(crisp, overlay.zoomRectangle->normalized(), rects_);
    fillRects(painter, rects_, kZoomOutline);
  }
}

void ChartPainter::paintBackground(QPainter& painter, const ChartModel& model,
                                   const ChartLayout& layout) {
  const double w = layout.size.width();
  const double h = layout.size.height();
  const int deviceWidth = static_cast<int>(std::lround(w * dpr_));
  if (deviceWidth <= 0 || h <= 0.0) return;
  const Crisp crisp(dpr_);
  const QRectF area = layout.plotArea();
  const QRgb background = model.Color();

  // Each pixel is written once. The rows across the plot are all alike:
  // background, frame, white with the vertical grid lines, frame,
  // background. One such device row is built and repeated down the plot,
  // which is far cheaper than filling each grid line on its own.
  if (rowImage_.width() != deviceWidth) rowImage_ = QImage(deviceWidth, 1, QImage::Format_RGB32);
  QRgb* row = reinterpret_cast<QRgb*>(rowImage_.scanLine(0));
  const auto column = [&](double x) {
    return std::clamp(static_cast<int>(std::floor(x * dpr_ + 1e-6)), 0, deviceWidth);
  };
  const auto paintColumns = [&](int from, int to, QRgb colour) {
    std::fill(row + std::clamp(from, 0, deviceWidth), row + std::clamp(to, 0, deviceWidth), colour);
  };
  const auto line = [&](double x, QRgb colour) {
    const int c = column(x);
    paintColumns(c, c + crisp.deviceWidth, colour);
  };
  paintColumns(0, deviceWidth, background);
  paintColumns(column(area.left()), column(area.right()), kPlotBackground);
  const auto verticalGrid = [&](bool minor) {
    for (AxisId id : {AxisId::Bottom, AxisId::Top}) {
      const AxisLayout& out = layout.axes[index(id)];
      const Axis& axis = model.axis(id);
      if (!out.visible || !(minor ? axis.style().minorGrid : axis.style().grid)) continue;
      const QRgb colour = minor ? axis.style().minorGridColour : axis.style().gridColour;
      const auto add = [&](double value) {
        const double pixel = out.map.toPixel(value);
        if (std::isfinite(pixel) && pixel >= layout.plot.left() && pixel <= layout.plot.right())
          line(pixel, colour);
      };
      if (minor)
        for (double v : out.minorValues) add(v);
      else
        for (const AxisLabel& label : out.labels) add(label.value);
    }
  };
  verticalGrid(true);
  verticalGrid(false);
  line(layout.plot.left(), kFrameColour);
  line(layout.plot.right(), kFrameColour);

  repeatRow(painter, area.top(), area.bottom(), w);

  // Above and below the plot: background only.
  paintColumns(0, deviceWidth, background);
  repeatRow(painter, 0.0, area.top(), w);
  repeatRow(painter, area.bottom(), std::max(area.bottom(), h), w);
}

void ChartPainter::repeatRow(QPainter& painter, double top, double bottom, double width) {
  if (!(bottom > top)) return;
  // In device pixels, where the rows lie on whole pixels, a block of the
  // row is copied straight down: a pixmap tiled through a scaled painter
  // goes the general transformed way and is converted at every paint.
  const auto whole = [](double v) { return v == std::round(v); };
  if (onDeviceGrid(painter, dpr_) && whole(top * dpr_) && whole(bottom * dpr_) &&
      whole(width * dpr_)) {
    const int first = static_cast<int>(top * dpr_);
    const int last = static_cast<int>(bottom * dpr_);
    // The row opaque, as both pixel formats hold it alike.
    rowPixels_.resize(static_cast<std::size_t>(rowImage_.width()));
    const QRgb* row = reinterpret_cast<const QRgb*>(rowImage_.constScanLine(0));
    for (int x = 0; x < rowImage_.width(); ++x) rowPixels_[static_cast<std::size_t>(x)] = row[x] | 0xFF000000u;
    // Straight into the window's pixels where the painter draws one to one
    // with nothing but its system clip.
    if (std::optional<DeviceImage> target = deviceImage(painter); target && !painter.hasClipping()) {
      const QPoint origin = target->origin();
      const QRegion parts =
          target->clip & QRect(origin.x(), origin.y() + first, rowImage_.width(), last - first);
      // With the helper when it has lines to work out and the rows are
      // many: the first rows a paint fills, the plot's, are most of its
      // background.
      const QRect reach = parts.boundingRect();
      const bool large = static_cast<double>(reach.width()) * reach.height() >= kSharedRowArea;
      if (batch_ && large &&
          batch_->rows().open(*target->image, parts, origin.y() + first, origin.y() + last,
                              rowPixels_.data(), static_cast<int>(rowPixels_.size()),
                              origin.x())) {
        batch_->rows().copyFromTop();
        return;
      }
      copyRows(*target, parts, origin, [&](int) { return rowPixels_.data(); });
      return;
    }
    // In the target's own format, so that the copy is a plain one.
    const QPaintDevice* device = painter.device();
    const QImage::Format format =
        device && device->devType() == QInternal::Image &&
                static_cast<const QImage*>(device)->format() == QImage::Format_ARGB32_Premultiplied
            ? QImage::Format_ARGB32_Premultiplied
            : QImage::Format_RGB32;
    constexpr int kBlockRows = 32;
    if (rowBlock_.size() != QSize(rowImage_.width(), kBlockRows) || rowBlock_.format() != format)
      rowBlock_ = QImage(rowImage_.width(), kBlockRows, format);
    for (int y = 0; y < kBlockRows; ++y)
      std::memcpy(rowBlock_.scanLine(y), rowPixels_.data(),
                  static_cast<std::size_t>(rowImage_.width()) * sizeof(QRgb));
    const DevicePixels inDevicePixels(painter, dpr_);
    for (int y = first; y < last; y += kBlockRows)
      painter.drawImage(QPoint(0, y), rowBlock_,
                        QRect(0, 0, rowBlock_.width(), std::min(kBlockRows, last - y)));
    return;
  }
  QPixmap row = QPixmap::fromImage(rowImage_);
  row.setDevicePixelRatio(dpr_);
  painter.drawTiledPixmap(QRectF(0.0, top, width, bottom - top), row);
}

void ChartPainter::paintGrids(QPainter& painter, const ChartModel& model,
                              const ChartLayout& layout) {
  // The vertical grid lines are part of the background; here the grid lines
  // of the vertical axes, between the frame's sides.
  const Crisp crisp(dpr_);
  const QRectF& plot = layout.plot;
  const auto drawSet = [&](const Axis& axis, const AxisLayout& out, bool minor) {
    rects_.clear();
    const auto add = [&](double value) {
      const double pixel = out.map.toPixel(value);
      if (!std::isfinite(pixel) || pixel < plot.top() || pixel > plot.bottom()) return;
      rects_.push_back(crisp.horizontal(pixel, plot.left() + crisp.width(), plot.right()));
    };
    if (minor)
      for (double v : out.minorValues) add(v);
    else
      for (const AxisLabel& label : out.labels) add(label.value);
    fillRects(painter, rects_, minor ? axis.style().minorGridColour : axis.style().gridColour);
  };
  for (bool minor : {true, false}) {
    for (AxisId id : {AxisId::Left, AxisId::Right}) {
      const AxisLayout& out = layout.axes[index(id)];
      const Axis& axis = model.axis(id);
      if (out.visible && (minor ? axis.style().minorGrid : axis.style().grid)) drawSet(axis, out, minor);
    }
  }
}

void ChartPainter::paintAxes(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
                             const std::optional<QRectF>& within) {
  const Crisp crisp(dpr_);
  // A glyph may stand a little past the box its font gives the text.
  const auto reaches = [&](const QRectF& rect) {
    return !within || within->intersects(rect.adjusted(-2.0, -2.0, 2.0, 2.0));
  };
  const QRectF& plot = layout.plot;

  // The frame: the axis lines on the plot's edges; its sides are part of
  // the background.
  rects_.clear();
  const double frameRight = plot.right() + crisp.width();
  rects_.push_back(crisp.horizontal(plot.top(), plot.left(), frameRight));
  rects_.push_back(crisp.horizontal(plot.bottom(), plot.left(), frameRight));
  fillRects(painter, rects_, kFrameColour);

  for (AxisId id : {AxisId::Left, AxisId::Bottom, AxisId::Top, AxisId::Right}) {
    const AxisLayout& out = layout.axes[index(id)];
    if (!out.visible) continue;
    const Axis& axis = model.axis(id);

    // Ticks point outwards from the frame.
    rects_.clear();
    const auto addTick = [&](double value, int length) {
      if (length <= 0) return;
      const double pixel = out.map.toPixel(value);
      if (!std::isfinite(pixel)) return;
      switch (id) {
        case AxisId::Bottom: {
          const double y0 = plot.bottom() + crisp.width();
          rects_.push_back(crisp.vertical(pixel, y0, y0 + length));
          break;
        }
        case AxisId::Top:
          rects_.push_back(crisp.vertical(pixel, plot.top() - length, plot.top()));
          break;
        case AxisId::Left:
          rects_.push_back(crisp.horizontal(pixel, plot.left() - length, plot.left()));
          break;
        case AxisId::Right: {
          const double x0 = plot.right() + crisp.width();
          rects_.push_back(crisp.horizontal(pixel, x0, x0 + length));
          break;
        }
      }
    };
    for (const AxisLabel& label : out.labels) addTick(label.value, axis.style().tickLength);
    for (double v : out.minorValues) addTick(v, axis.style().minorTickLength);
    fillRects(painter, rects_, axis.style().tickColour);

    // Labels keep their place whatever their colour.
    painter.setFont(out.labelFont);
    painter.setPen(colourOf(axis.style().labelColour));
    for (const AxisLabel& label : out.labels)
      if (reaches(label.rect)) texts_.draw(painter, label.baseline, label.text);

    if (!out.titleText.isEmpty() && !out.titleRect.isEmpty() && reaches(out.titleRect)) {
      painter.setFont(out.titleFont);
      painter.setPen(colourOf(kTextColour));
      if (axis.style().titleRotated) {
        paintTurnedTitle(painter, id, out.titleRect, out.titleText);
      } else {
        texts_.drawInBox(painter, out.titleRect, Qt::AlignCenter, out.titleText);
      }
    }
  }
}

void ChartPainter::paintSeries(QPainter& painter, const Series& series, const AxisMap& xMap,
                               const AxisMap& yMap, const QRectF& plot) {
  if (!series.Active() || series.count() == 0) return;
  if (painter.device()) dpr_ = painter.device()->devicePixelRatio();
  if (!(dpr_ > 0.0)) dpr_ = 1.0;
  seriesPixels(series, xMap, yMap, pixels_);

  const QRectF area(plot.left(), plot.top(), plot.width() + 1.0, plot.height() + 1.0);
  painter.save();
  painter.setClipRect(area);
  direct_ = directTarget(painter, area);
  const std::optional<LineJob> job =
      lineJob(series, xMap, yMap, plot, deviceScale(painter), direct_);
  if (!job || !paintLineRuns(painter, series, *job)) paintLine(painter, series, plot);
  direct_.reset();
  paintMarkers(painter, series, plot);
  painter.restore();
  paintMarks(painter, series, plot);
}

void ChartPainter::paintLine(QPainter& painter, const Series& series, const QRectF& plot) {
  if (!series.drawsLine()) return;
  strokeRuns(painter, series, plot, linePen(series));
}

// A run is drawn whole, so that a line keeps its weight through every bend,
// with no gap and no overlap, and a translucent line is as even as an opaque
// one. A smooth run is flattened in device pixels within kFlatness of the
// curve (a solid one is filled as its own outline, in paintLineRuns). A
// straight run is stroked as one polyline with round joins.
void ChartPainter::strokeRun(QPainter& painter, const QPolygonF& run, bool smooth,
                             const QPen& pen) {
  const QPolygonF* polyline = &run;
  if (smooth) {
    flattenSmooth(run, deviceScale(painter), lines_, flattened_);
    polyline = &flattened_;
  }
  painter.setPen(pen);
  painter.drawPolyline(*polyline);
}

// The dashes, walked out along the whole line, go to the rasteriser as plain
// lines in device pixels: Qt's dash stroker costs ten times more, and a dash
// has no joins to need it.
void ChartPainter::strokeDashes(QPainter& painter, const Series& series, const QRectF& plot,
                                const QPen& pen) {
  const double scale = deviceScale(painter);
  lines_.clear();
  seriesDashes(pixels_, plot, series.kind() == SeriesKind::Curve, scale, pen.widthF(),
               pen.dashPattern(), dashWork_, lines_);
  const DevicePixels inDevicePixels(painter, scale);
  // Dashes that cannot reach the part being painted are left out: the
  // painter would find no pixel of theirs there, after a cost for each.
  if (const std::optional<QRectF> bounds = paintableBounds(painter)) {
    const double reach = pen.widthF() * scale / 2.0 + 2.0;
    const QRectF within = bounds->adjusted(-reach, -reach, reach, reach);
    lines_.erase(std::remove_if(lines_.begin(), lines_.end(),
                                [&](const QLineF& dash) {
                                  return std::max(dash.y1(), dash.y2()) < within.top() ||
                                         std::min(dash.y1(), dash.y2()) > within.bottom() ||
                                         std::max(dash.x1(), dash.x2()) < within.left() ||
                                         std::min(dash.x1(), dash.x2()) > within.right();
                                }),
                 lines_.end());
  }
  painter.setPen(dashPen(pen.brush(), pen.widthF() * scale));
  painter.drawLines(lines_.data(), static_cast<int>(lines_.size()));
}

std::optional<ChartPainter::DirectTarget> ChartPainter::directTarget(QPainter& painter,
                                                                   const QRectF& clipArea) {
  std::optional<DeviceImage> target = deviceImage(painter);
  if (!target || !painter.testRenderHint(QPainter::Antialiasing)) return std::nullopt;
  // The painter's clip, on whole device pixels, so that it is known to the
  // pixel however the engine rounds it.
  const QRectF area = target->device.mapRect(clipArea);
  const auto whole = [](double v) { return v == std::round(v) && std::abs(v) < 1e9; };
  if (!whole(area.left()) || !whole(area.top()) || !whole(area.right()) || !whole(area.bottom()))
    return std::nullopt;
  const QRect deviceArea(static_cast<int>(area.left()), static_cast<int>(area.top()),
                         static_cast<int>(area.width()), static_cast<int>(area.height()));
  DirectTarget direct{target->image, target->clip & deviceArea, deviceArea, target->device,
                      QTransform(), painter.renderHints()};
  const DevicePixels inDevicePixels(painter, deviceScale(painter));
  direct.dashDevice = painter.deviceTransform();
  return direct;
}

std::optional<LineJob> ChartPainter::lineJob(const Series& series, const AxisMap& xMap,
                                               const AxisMap& yMap, const QRectF& plot,
                                               double scale,
                                               const std::optional<DirectTarget>& target) {
  if (!series.drawsLine()) return std::nullopt;
  const QPen pen = linePen(series);
  // Only an opaque line is blended straight into the pixels.
  const bool opaque = target && pen.color().alpha() == 255;
  const bool dashed = pen.style() != Qt::SolidLine;
  if (dashed ? !opaque : series.kind() != SeriesKind::Curve) return std::nullopt;
  LineJob job;
  job.series = &series;
  job.xMap = xMap;
  job.yMap = yMap;
  job.plot = plot;
  job.scale = scale;
  job.width = pen.widthF();
  job.smooth = series.kind() == SeriesKind::Curve;
  if (dashed) job.dashPattern = pen.dashPattern();
  if (opaque)
    job.target = LineTarget{target->device, target->dashDevice, target->clip, target->hints};
  return job;
}

void ChartPainter::prepareLines(QPainter& painter, const ChartModel& model,
                                const ChartLayout& layout, int from, int to, bool frameFirst,
                                const std::optional<QRectF>& within) {
  endLines();
  // The lines are drawn only where the paint reaches the plot.
  if (within && !within->intersects(layout.plotArea().adjusted(-2.0, -2.0, 2.0, 2.0))) return;
  const AxisMap& yMap = layout.map(AxisId::Left);
  const double scale = deviceScale(painter);
  const std::optional<DirectTarget> target = directTarget(painter, layout.plotArea());
  std::vector<LineJob> jobs;
  for (int s = from; s < to; ++s) {
    const Series& series = model.series(s);
    if (!series.Active() || series.count() == 0) continue;
    std::optional<LineJob> job =
        lineJob(series, layout.map(series.horizontalAxis()), yMap, layout.plot, scale, target);
    if (job) jobs.push_back(std::move(*job));
  }
  // Handing lines over costs a thread's wake-up, which a small paint does
  // not win back; on a single core there is no one to hand them to.
  if (!twoCores() || jobs.empty() || !jobs.front().target) return;
  const QRect reached = jobs.front().target->clipBounds();
  if (static_cast<double>(reached.width()) * reached.height() < kSharedLineArea) return;
  batch_ = std::make_unique<LineBatch>(std::move(jobs), std::move(spareRuns_));
  batch_->start(lineHelper_, frameFirst ? LineBatch::HelperOrder::FromFirst
                                         : LineBatch::HelperOrder::FromLast);
}

void ChartPainter::expectLines(const ChartModel& model, const ChartLayout& layout,
                               const QRegion& region, double dpr) {
  if (!twoCores()) return;
  const QRectF reached = QRectF(region.boundingRect()) & layout.plotArea();
  if (reached.width() * reached.height() * dpr * dpr < kSharedLineArea) return;
  for (int s = 0; s < model.seriesCount(); ++s) {
    const Series& series = model.series(s);
    if (series.Active() && series.count() > 0 && series.drawsLine()) {
      lineHelper_.expect();
      return;
    }
  }
}

void ChartPainter::endLines() {
  if (!batch_) return;
  spareRuns_ = batch_->release();
  batch_.reset();
}

bool ChartPainter::paintLineRuns(QPainter& painter, const Series& series, const LineJob& job) {
  if (job.dashed()) {
    if (SharedDashes* dashes = batch_ ? batch_->shareDashes(job, shaper_) : nullptr) {
      paintSharedDashes(painter, series, job, *dashes);
      return true;
    }
    if (wholeClip_) {
      paintBandDashes(painter, series, job);
      return true;
    }
    if (!LineShaper::rasterisesDashes(job)) return false;
    blendDashes(job, linePen(series).color().rgba(), direct_->clip);
    return true;
  }
  const std::vector<LineRun>* runs = batch_ ? batch_->take(job, shaper_) : nullptr;
  if (!runs) {
    shaper_.shape(job, lineRuns_);
    runs = &lineRuns_;
  }
  const QColor colour = lineColour(series);
  for (const LineRun& run : *runs) {
    if (run.direct) {
      blendSpans(*direct_->image, run.spans, colour.rgba(), direct_->clip);
      continue;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(run.outline, Qt::WindingFill);
    painter.setBrush(Qt::NoBrush);
  }
  return true;
}

void ChartPainter::paintSharedDashes(QPainter& painter, const Series& series,
                                     const LineJob& job, SharedDashes& dashes) {
  const QPen pen = linePen(series);
  const QRgb colour = pen.color().rgba();
  // Those the painting thread read back while it waited come first.
  for (int dash = 0; dash < dashes.frontRead(); ++dash)
    blendClippedSpans(*direct_->image, dashes.frontSpansBegin(dash), dashes.frontSpansEnd(dash),
                      colour);
  // A few at a time: the helper reads the others back meanwhile.
  constexpr int kDashesAtATime = 16;
  int from = 0, to = 0;
  if (LineShaper::rasterisesDashes(job)) {
    // Worked out and blended one by one, as the painter would draw them.
    if (shaper_.beginReading(job)) {
      while (dashes.claimFront(kDashesAtATime, from, to))
        for (int dash = from; dash < to; ++dash) {
          dashSpans_.clear();
          shaper_.readDash(dashes.dashes()[static_cast<std::size_t>(dash)], dashSpans_);
          blendClippedSpans(*direct_->image, dashSpans_.data(),
                            dashSpans_.data() + dashSpans_.size(), colour);
        }
      shaper_.endReading();
    }
  } else {
    const double scale = deviceScale(painter);
    const DevicePixels inDevicePixels(painter, scale);
    painter.setPen(dashPen(pen.brush(), pen.widthF() * scale));
    while (dashes.claimFront(kDashesAtATime, from, to))
      painter.drawLines(dashes.dashes().data() + from, to - from);
  }
  const int count = static_cast<int>(dashes.dashes().size());
  for (int dash = dashes.awaitBack(); dash < count; ++dash)
    blendClippedSpans(*direct_->image, dashes.spansBegin(dash), dashes.spansEnd(dash), colour);
}

namespace {

// The device pixels a dash of `job` can cover: no further than half the
// pen's width, and a pixel's smoothing, from its ends.
QRectF dashReach(const LineJob& job, const QLineF& dash) {
  const double reach = job.width * job.scale / 2.0 + 2.0;
  return QRectF(job.target->dashDevice.map(dash.p1()), job.target->dashDevice.map(dash.p2()))
      .normalized()
      .adjusted(-reach, -reach, reach, reach);
}

}  // namespace

void ChartPainter::blendDashes(const LineJob& job, QRgb colour, const QRegion& within) {
  shaper_.listDashes(job, lines_);
  if (lines_.empty() || !shaper_.beginReading(job)) return;
  const QRectF bounds(within.boundingRect());
  for (const QLineF& dash : lines_) {
    if (!dashReach(job, dash).intersects(bounds)) continue;
    dashSpans_.clear();
    shaper_.readDash(dash, dashSpans_);
    blendSpans(*direct_->image, dashSpans_, colour, within);
  }
  shaper_.endReading();
}

// The painter moves a dash's ends to the edge of its clip where the dash
// runs past it, which changes its pixels by a step of smoothing here and
// there. In a band every dash is therefore worked out against the whole
// paint's clip and blended within the band. Where only the painter can
// draw the dashes, a dash that comes near the band's edges is drawn alone
// against the whole clip and read back, and the others, which no clip
// moves, are drawn by the painter, in the same order.
void ChartPainter::paintBandDashes(QPainter& painter, const Series& series, const LineJob& job) {
  LineJob whole = job;
  whole.target->clip = *wholeClip_ & direct_->area;
  const QPen pen = linePen(series);
  const QRgb colour = pen.color().rgba();
  if (LineShaper::rasterisesDashes(whole)) {
    blendDashes(whole, colour, direct_->clip);
    return;
  }
  shaper_.listDashes(whole, lines_);
  if (lines_.empty()) return;
  const QRectF band(direct_->clip.boundingRect());
  const DevicePixels inDevicePixels(painter, job.scale);
  painter.setPen(dashPen(pen.brush(), pen.widthF() * job.scale));
  bool reading = false;
  std::size_t from = 0;  // the first dash not yet drawn
  for (std::size_t i = 0; i <= lines_.size(); ++i) {
    QRectF reached;
    if (i < lines_.size()) {
      reached = dashReach(whole, lines_[i]);
      if (band.contains(reached)) continue;
    }
    if (i > from) painter.drawLines(lines_.data() + from, static_cast<int>(i - from));
    from = i + 1;
    if (i == lines_.size() || !reached.intersects(band)) continue;
    if (!reading && !(reading = shaper_.beginReading(whole))) continue;
    dashSpans_.clear();
    shaper_.readDash(lines_[i], dashSpans_);
    blendSpans(*direct_->image, dashSpans_, colour, direct_->clip);
  }
  if (reading) shaper_.endReading();
}

bool ChartPainter::paintsAlikeInBands(QPainter& painter, const ChartModel& model,
                                      const ChartLayout& layout) {
  if (!directTarget(painter, layout.plotArea())) return false;
  for (int s = 0; s < model.seriesCount(); ++s) {
    const Series& series = model.series(s);
    if (series.Active() && series.drawsLine() && series.line().dashed &&
        lineColour(series).alpha() != 255)
      return false;
  }
  return true;
}

void ChartPainter::strokeRuns(QPainter& painter, const Series& series, const QRectF& plot,
                              const QPen& pen) {
  painter.setBrush(Qt::NoBrush);
  if (pen.style() != Qt::SolidLine) {
    strokeDashes(painter, series, plot, pen);
    return;
  }
  const bool smooth = series.kind() == SeriesKind::Curve;
  forEachRun(pixels_, cutFrame(plot), run_,
             [&](const QPolygonF& run) { strokeRun(painter, run, smooth, pen); });
}

// An outline of w logical pixels is round(w × ratio) device pixels wide. Its
// centre line lies on a device pixel's centre when that width is odd and on
// a pixel corner when it is even, so the outline covers whole pixels where
// the shape runs along the grid (a circle's left, right, top and bottom),
// and only its curved parts are smoothed. The glyph is drawn about that
// point, and the marker's centre is put on one like it.
double ChartPainter::glyphCentreOffset(const GlyphKey& key) {
  if (!key.outlineVisible) return 0.0;
  const int device = std::max(1, static_cast<int>(std::lround(std::max(1, key.outlineWidth) * key.dpr)));
  return device % 2 == 1 ? 0.5 : 0.0;
}

const ChartPainter::Glyph& ChartPainter::glyph(const GlyphKey& key) {
  for (const Glyph& g : glyphs_)
    if (g.key == key) return g;
  if (glyphs_.size() >= kMaxGlyphs) glyphs_.clear();

  const double offset = glyphCentreOffset(key);
  const double pad = (key.outlineVisible ? key.outlineWidth : 0) + 2.0;
  // Even sizes put the centre on a pixel corner, odd ones on a pixel centre.
  const auto deviceSize = [&](double logical) {
    int device = static_cast<int>(std::ceil(logical * key.dpr));
    device += device % 2;
    return offset > 0.0 ? device + 1 : device;
  };
  const int deviceWidth = deviceSize(2.0 * (key.halfWidth + pad));
  const int deviceHeight = deviceSize(2.0 * (key.halfHeight + pad));
  QImage image(deviceWidth, deviceHeight, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(key.dpr);
  image.fill(Qt::transparent);
  {
    QPainter gp(&image);
    gp.setRenderHint(QPainter::Antialiasing, true);
    gp.translate(deviceWidth / 2.0 / key.dpr, deviceHeight / 2.0 / key.dpr);
    gp.setPen(Qt::NoPen);
    if (key.outlineVisible) {
      // The outline as a filled band between the shape grown and shrunk by
      // half its width: its area is covered exactly, where a stroke of one
      // pixel goes down a hairline path that spreads it over two.
      const int device = std::max(1, static_cast<int>(std::lround(std::max(1, key.outlineWidth) * key.dpr)));
      const double half = device / key.dpr / 2.0;
      const QPainterPath inner = markerPath(key.shape, std::max(0.0, key.halfWidth - half),
                                            std::max(0.0, key.halfHeight - half));
      QPainterPath band = markerPath(key.shape, key.halfWidth + half, key.halfHeight + half);
      band.addPath(inner);
      band.setFillRule(Qt::OddEvenFill);
      gp.fillPath(inner, colourOf(key.fill));
      gp.fillPath(band, colourOf(key.outline));
    } else {
      gp.fillPath(markerPath(key.shape, key.halfWidth, key.halfHeight), colourOf(key.fill));
    }
  }
  // The shape's bounds: rows and columns wholly clear blend to nothing.
  int left = image.width(), top = image.height(), right = -1, bottom = -1;
  for (int y = 0; y < image.height(); ++y) {
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < image.width(); ++x)
      if (row[x] != 0) {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  }
  const QRect ink = right < 0 ? QRect(0, 0, 1, 1) : QRect(QPoint(left, top), QPoint(right, bottom));
  QImage inked = image.copy(ink);
  inked.setDevicePixelRatio(1.0);
  glyphs_.push_back(Glyph{key, image, inked, ink.topLeft()});
  return glyphs_.back();
}

QPointF ChartPainter::glyphCentre(QPointF p, double offset) const {
  return QPointF((std::round(p.x() * dpr_ - offset) + offset) / dpr_,
                 (std::round(p.y() * dpr_ - offset) + offset) / dpr_);
}

void ChartPainter::paintMarkers(QPainter& painter, const Series& series, const QRectF& plot) {
  const MarkerStyle& marker = series.marker();
  if (!marker.visible) return;
  const double hw = std::max(0, marker.halfWidth);
  const double hh = std::max(0, marker.halfHeight);
  const QRectF reach = plot.adjusted(-hw - 4.0, -hh - 4.0, hw + 5.0, hh + 5.0);

  GlyphKey key{marker.shape, marker.halfWidth, marker.halfHeight, 0, 0,
               marker.outlineVisible, marker.outlineWidth, dpr_};
  bool haveGlyph = false;
  QImage image;
  QPoint inkedAt;
  double halfW = 0.0, halfH = 0.0, deviceHalfW = 0.0, deviceHalfH = 0.0;
  const double offset = glyphCentreOffset(key);
  // A glyph wholly outside what is being painted is not drawn.
  const std::optional<QRectF> paintable = paintableBounds(painter);
  const double glyphReach =
      std::max(hw, hh) + (marker.outlineVisible ? marker.outlineWidth : 0) + 4.0;
  // On the device grid the glyphs go as the part their shapes reach, at
  // whole device pixels, moved as the painter's world moves them.
  std::optional<DevicePixels> inDevicePixels;
  QPoint worldShift;
  if (const QTransform world = painter.worldTransform();
      onDeviceGrid(painter, dpr_) && world.type() <= QTransform::TxTranslate) {
    worldShift = QPoint(static_cast<int>(std::lround(world.dx() * dpr_)),
                        static_cast<int>(std::lround(world.dy() * dpr_)));
    inDevicePixels.emplace(painter, dpr_);
  }

  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    const QPointF& p = pixels_[i];
    if (!drawable(p) || !reach.contains(p)) continue;
    if (paintable &&
        (p.x() + glyphReach < paintable->left() || p.x() - glyphReach > paintable->right() ||
         p.y() + glyphReach < paintable->top() || p.y() - glyphReach > paintable->bottom()))
      continue;
    const Argb colour = series.pointColour(static_cast<int>(i));
    const Argb fill = marker.fill.value_or(colour);
    const Argb outline = marker.outline.value_or(colour);
    if (!haveGlyph || fill != key.fill || outline != key.outline) {
      key.fill = fill;
      key.outline = outline;
      const Glyph& made = glyph(key);
      image = inDevicePixels ? made.inked : made.image;
      inkedAt = made.inkedAt;
      deviceHalfW = made.image.width() / 2.0;
      deviceHalfH = made.image.height() / 2.0;
      halfW = deviceHalfW / dpr_;
      halfH = deviceHalfH / dpr_;
      haveGlyph = true;
    }
    if (inDevicePixels) {
      // Half the glyph's size has the same fraction as its centre: its
      // corner is a whole device pixel.
      const double left = std::round(p.x() * dpr_ - offset) + offset - deviceHalfW;
      const double top = std::round(p.y() * dpr_ - offset) + offset - deviceHalfH;
      painter.drawImage(QPoint(static_cast<int>(std::lround(left)),
                               static_cast<int>(std::lround(top))) +
                            worldShift + inkedAt,
                        image);
      continue;
    }
    // The glyph on whole device pixels, its centre where the glyph has it.
    const QPointF centre = glyphCentre(p, offset);
    painter.drawImage(QPointF(centre.x() - halfW, centre.y() - halfH), image);
  }
}

namespace {

// Where a mark stands over its point: its callout's x and its box.
struct MarkPlace {
  double x;
  QRectF box;
};

MarkPlace markPlace(QPointF p, double advance, const QFontMetricsF& fm, const MarksStyle& marks,
                    const Crisp& crisp) {
  const double width = std::ceil(advance) + 6.0;
  const double height = std::ceil(fm.height()) + 2.0;
  const double x = crisp.centre(p.x());
  const double boxBottom = std::round(p.y()) - std::max(0, marks.calloutLength);
  return {x, QRectF(std::round(x - width / 2.0), boxBottom - height, width, height)};
}

QFont marksFont() {
  QFont font;
  font.setPixelSize(kMarksFontSize);
  return font;
}

}  // namespace

void ChartPainter::paintMarks(QPainter& painter, const Series& series, const QRectF& plot) {
  const MarksStyle& marks = series.marks();
  if (!marks.visible) return;
  const QRectF area(plot.left(), plot.top(), plot.width() + 1.0, plot.height() + 1.0);
  const QFont font = marksFont();
  const QFontMetricsF fm(font);
  const Crisp crisp(dpr_);
  painter.setFont(font);
  for (std::size_t i = 0; i < pixels_.size(); ++i) {
    const QPointF& p = pixels_[i];
    if (!drawable(p) || !area.contains(p)) continue;
    const std::string& label = series.points()[i].label;
    if (label.empty()) continue;
    const QString text = QString::fromStdString(label);
    const auto [x, box] = markPlace(p, textAdvance(font, text), fm, marks, crisp);

    painter.setPen(crispPen(crisp, marks.callout));
    painter.drawLine(QPointF(x, p.y()), QPointF(x, box.bottom()));
    paintFramedBox(painter, crisp, box, marks.frame, marks.fill);
    painter.setPen(colourOf(kTextColour));
    texts_.drawInBox(painter, box, Qt::AlignCenter, text);
  }
  painter.setBrush(Qt::NoBrush);
}

QRectF ChartPainter::marksOverhang(const Series& series, const AxisMap& xMap, const AxisMap& yMap,
                                   const QRectF& plot, double dpr) {
  const MarksStyle& marks = series.marks();
  if (!series.Active() || !marks.visible || series.count() == 0) return {};
  const QRectF area(plot.left(), plot.top(), plot.width() + 1.0, plot.height() + 1.0);
  const QFont font = marksFont();
  const QFontMetricsF fm(font);
  const Crisp crisp(dpr);
  // A box is centred on its point and stands above it: only points near
  // the plot's top or sides can put one outside. The width of a label is
  // asked only of those, and of labels longer than the bound assumes.
  constexpr int kShortLabel = 8;
  const double reachUp = std::max(0, marks.calloutLength) + std::ceil(fm.height()) + 4.0;
  const double reachAside = kShortLabel * fm.maxWidth() / 2.0 + 6.0;
  QRectF overhang;
  for (const ChartPoint& point : series.points()) {
    const QPointF p = pointPixel(point, xMap, yMap);
    if (!drawable(p) || !area.contains(p) || point.label.empty()) continue;
    const QString text = QString::fromStdString(point.label);
    const bool nearTop = p.y() - reachUp < area.top();
    const bool nearSide = p.x() - reachAside < area.left() || p.x() + reachAside > area.right();
    if (!nearTop && !nearSide && text.size() <= kShortLabel) continue;
    // The frame's pen reaches a device pixel past the box.
    const QRectF box =
        markPlace(p, textAdvance(font, text), fm, marks, crisp).box.adjusted(-1.0, -1.0, 1.0, 1.0);
    if (!area.contains(box)) overhang |= box;
  }
  return overhang;
}

std::optional<ChartPainter::HoverShape> ChartPainter::hoverShape(const ChartModel& model,
                                                                 const ChartLayout& layout,
                                                                 const SeriesHit& hit) {
  if (hit.series < 0 || hit.series >= model.seriesCount()) return std::nullopt;
  const Series& series = model.series(hit.series);
  if (!series.Active()) return std::nullopt;
  const AxisMap& xMap = layout.map(series.horizontalAxis());
  const AxisMap& yMap = layout.map(AxisId::Left);
  QPen pen(hoverColour(), kHoverWidth);
  pen.setJoinStyle(Qt::RoundJoin);
  pen.setCapStyle(Qt::RoundCap);

  if (hit.point >= 0 && hit.point < series.count()) {
    // A ring round the point's marker.
    const QPointF p = pointPixel(series.point(hit.point), xMap, yMap);
    if (!drawable(p)) return std::nullopt;
    const MarkerStyle& marker = series.marker();
    const GlyphKey key{marker.shape, marker.halfWidth, marker.halfHeight, 0, 0,
                       marker.outlineVisible, marker.outlineWidth, dpr_};
    const QPointF centre = glyphCentre(p, glyphCentreOffset(key));
    HoverShape shape;
    shape.path =
        markerPath(marker.shape, marker.halfWidth + 1.0, marker.halfHeight + 1.0).translated(centre);
    shape.pen = pen;
    shape.highlighted = shape.path.boundingRect();
    return shape;
  }
  if (hit.segment >= 0 && hit.segment + 1 < series.count()) {
    // A band of the hover width on either side of the one segment, with the
    // segment's line drawn again on top of it.
    seriesPixels(series, xMap, yMap, pixels_);
    const int n = static_cast<int>(pixels_.size());
    run_.clear();
    for (int i = std::max(0, hit.segment - 1); i <= std::min(n - 1, hit.segment + 2); ++i)
      run_ << pixels_[static_cast<std::size_t>(i)];
    const int from = hit.segment - std::max(0, hit.segment - 1);
    if (!std::all_of(run_.begin(), run_.end(), drawable)) return std::nullopt;
    HoverShape shape;
    shape.path = series.kind() == SeriesKind::Curve ? smoothPiece(run_, from, from + 1)
                                                    : QPainterPath(run_[from]);
    if (series.kind() != SeriesKind::Curve) shape.path.lineTo(run_[from + 1]);
    shape.pen = pen;
    shape.pen.setWidthF(std::max(1, series.line().width) + 2.0 * kHoverWidth);
    if (series.drawsLine()) shape.line = linePen(series);
    const double w = shape.pen.widthF();
    shape.highlighted = shape.path.boundingRect().adjusted(-w, -w, w, w);
    return shape;
  }
  return std::nullopt;
}

QRectF ChartPainter::hoverBounds(const ChartModel& model, const ChartLayout& layout,
                                 const SeriesHit& hit, double dpr) {
  dpr_ = dpr > 0.0 ? dpr : 1.0;
  const std::optional<HoverShape> shape = hoverShape(model, layout, hit);
  if (!shape || shape->highlighted.isEmpty()) return {};
  // The pen's half width and a pixel of smoothing round the path, within
  // the plot; the markers painted again may reach a pixel past it.
  const double reach = shape->pen.widthF() / 2.0 + 1.0;
  const QRectF area = layout.plotArea();
  const QRectF stroke = shape->path.boundingRect().adjusted(-reach, -reach, reach, reach);
  return stroke.intersected(area) | shape->highlighted.intersected(area).adjusted(-1, -1, 1, 1);
}

void ChartPainter::paintHover(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
                              const SeriesHit& hit) {
  const std::optional<HoverShape> shape = hoverShape(model, layout, hit);
  if (!shape) return;
  painter.save();
  painter.setClipRect(layout.plotArea());
  painter.setBrush(Qt::NoBrush);
  painter.setPen(shape->pen);
  painter.drawPath(shape->path);
  if (shape->line) {
    painter.setPen(*shape->line);
    painter.drawPath(shape->path);
  }
  painter.restore();
  // The highlight stays beneath every other series' markers.
  const QRectF& highlighted = shape->highlighted;
  if (highlighted.isEmpty()) return;
  const AxisMap& yMap = layout.map(AxisId::Left);
  painter.save();
  painter.setClipRect(highlighted.intersected(layout.plotArea()).adjusted(-1, -1, 1, 1));
  for (int s = 0; s < model.seriesCount(); ++s) {
    const Series& other = model.series(s);
    if (s == hit.series || !other.Active() || !other.marker().visible) continue;
    seriesPixels(other, layout.map(other.horizontalAxis()), yMap, pixels_);
    paintMarkers(painter, other, layout.plot);
  }
  painter.restore();
}

void ChartPainter::paintTurnedTitle(QPainter& painter, AxisId id, const QRectF& box,
                                    const QString& text) {
  const auto draw = [&](QPainter& on) {
    on.save();
    on.translate(box.center());
    on.rotate(id == AxisId::Right ? 90.0 : -90.0);
    on.drawText(QRectF(-box.height() / 2.0, -box.width() / 2.0, box.height(), box.width()),
                Qt::AlignCenter, text);
    on.restore();
  };
  TurnedTitle& title = turnedTitles_[index(id)];
  // To the bit: Qt's own comparisons of rectangles allow for rounding.
  const QTransform device = painter.deviceTransform();
  const bool same = !title.state.isEmpty() && exactlyEqual(title.box, box) &&
                    title.text == text && title.font == painter.font() &&
                    title.pen == painter.pen() && exactlyEqual(title.device, device) &&
                    title.hints == painter.renderHints();
  if (!same) {
    title.state = QByteArray::number(++title.changes);
    title.box = box;
    title.text = text;
    title.font = painter.font();
    title.pen = painter.pen();
    title.device = device;
    title.hints = painter.renderHints();

    // Where the ink falls, from the title drawn alone onto clear pixels in
    // the same place on the device grid; a pixel round it for safety. The
    // box itself reaches into the widest axis labels, which move in a pan.
    const QRect reach = device.mapRect(box).toAlignedRect().adjusted(-2, -2, 2, 2);
    QImage alone(reach.size(), QImage::Format_ARGB32_Premultiplied);
    alone.fill(Qt::transparent);
    {
      QPainter on(&alone);
      on.setRenderHints(painter.renderHints());
      on.setTransform(device * QTransform::fromTranslate(-reach.left(), -reach.top()));
      on.setFont(painter.font());
      on.setPen(painter.pen());
      draw(on);
    }
    QRect ink;
    for (int y = 0; y < alone.height(); ++y) {
      const auto* row = reinterpret_cast<const QRgb*>(alone.constScanLine(y));
      for (int x = 0; x < alone.width(); ++x)
        if (qAlpha(row[x]) != 0) ink |= QRect(x, y, 1, 1);
    }
    title.ink = ink.isEmpty() ? QRect() : ink.translated(reach.topLeft()).adjusted(-1, -1, 1, 1);
  }
  if (title.ink.isEmpty()) return;
  title.kept.paint(painter, title.ink, title.state, [&] { draw(painter); });
}

void ChartPainter::paintLegend(QPainter& painter, const ChartModel& model,
                               const ChartLayout& layout, const std::optional<QRectF>& within) {
  if (layout.legendRows.empty() || layout.legendRect.isEmpty()) return;
  const Crisp crisp(dpr_);
  const QRectF& r = layout.legendRect;
  paintFramedBox(painter, crisp, QRectF(r.topLeft(), QPointF(r.right() - 1.0, r.bottom() - 1.0)),
                 kLegendFrame, kPlotBackground);

  painter.setFont(layout.legendFont);
  if (keptRows_.size() != layout.legendRows.size()) keptRows_.assign(layout.legendRows.size(), {});
  for (std::size_t i = 0; i < layout.legendRows.size(); ++i) {
    const LegendRow& row = layout.legendRows[i];
    if (row.seriesIndex < 0 || row.seriesIndex >= model.seriesCount()) continue;
    // A row toggled on its own is all a paint of it reaches.
    if (within && !within->intersects(row.row.adjusted(-2.0, -2.0, 2.0, 2.0))) continue;
    const Series& series = model.series(row.seriesIndex);
    // A row is drawn over the legend's own background: drawn as it was, it
    // is put back as it was.
    const QRectF reach = row.row.adjusted(-2.0, -2.0, 2.0, 2.0);
    KeptRow& kept = keptRows_[i];
    if (!kept.drawnLike(painter, series, row)) kept.drawnFrom(painter, series, row);
    kept.kept.paint(painter, painter.deviceTransform().mapRect(reach).toAlignedRect(), kept.state,
                    [&] { paintLegendRow(painter, series, row, crisp); });
  }
  // As a row drawn leaves the painter.
  painter.setPen(colourOf(kTextColour));
  painter.setBrush(Qt::NoBrush);
}

bool ChartPainter::KeptRow::drawnLike(const QPainter& painter, const Series& series,
                                     const LegendRow& now) const {
  return !state.isEmpty() && exactlyEqual(row.row, now.row) &&
         exactlyEqual(row.checkBox, now.checkBox) && exactlyEqual(row.symbol, now.symbol) &&
         exactlyEqual(row.text, now.text) && row.title == now.title &&
         font == painter.font() && exactlyEqual(device, painter.deviceTransform()) &&
         hints == painter.renderHints() && active == series.Active() &&
         drawsLine == series.drawsLine() && pen == linePen(series) &&
         colour == series.colour() && marker == series.marker();
}

void ChartPainter::KeptRow::drawnFrom(const QPainter& painter, const Series& series,
                                      const LegendRow& now) {
  state = QByteArray::number(++changes);
  row = now;
  font = painter.font();
  device = painter.deviceTransform();
  hints = painter.renderHints();
  active = series.Active();
  drawsLine = series.drawsLine();
  pen = linePen(series);
  colour = series.colour();
  marker = series.marker();
}

void ChartPainter::paintLegendRow(QPainter& painter, const Series& series, const LegendRow& row,
                                  const Crisp& crisp) {
  // The check box, ticked exactly while the series is shown.
  const QRectF& box = row.checkBox;
  const double bl = crisp.centre(std::round(box.left()));
  const double bt = crisp.centre(std::round(box.top()));
  const QRectF frame(QPointF(bl, bt), QPointF(bl + box.width() - 1.0, bt + box.height() - 1.0));
  painter.setPen(crispPen(crisp, kCheckBoxFrame));
  painter.setBrush(colourOf(kPlotBackground));
  painter.drawRect(frame);
  if (series.Active()) {
    QPen tick(colourOf(kTextColour), 2.0);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    painter.setPen(tick);
    painter.setBrush(Qt::NoBrush);
    const QPointF o = frame.topLeft();
    const double s = frame.width();
    const QPointF check[3] = {o + QPointF(0.22 * s, 0.52 * s), o + QPointF(0.42 * s, 0.72 * s),
                              o + QPointF(0.78 * s, 0.28 * s)};
    painter.drawPolyline(check, 3);
  }

  paintLegendSymbol(painter, series, row.symbol);

  painter.setPen(colourOf(kTextColour));
  texts_.drawInBox(painter, row.text, Qt::AlignLeft | Qt::AlignVCenter, row.title);
}

void ChartPainter::paintLegendSymbol(QPainter& painter, const Series& series, const QRectF& rect) {
  const double cy = rect.center().y();
  if (series.drawsLine()) {
    QPen pen = linePen(series);
    if (series.line().dashed) pen.setDashPattern({3.0, 1.5});
    painter.setPen(pen);
    painter.drawLine(QPointF(rect.left() + 1.0, cy), QPointF(rect.right() - 1.0, cy));
  }
  const MarkerStyle& marker = series.marker();
  if (!marker.visible) return;
  // Scaled down where the marker is taller or wider than the row.
  const double hw = std::max(1, marker.halfWidth);
  const double hh = std::max(1, marker.halfHeight);
  const double scale = std::min({1.0, (rect.height() / 2.0 - 1.0) / hh, (rect.width() / 2.0 - 1.0) / hw});
  if (!(scale > 0.0)) return;
  const Argb colour = series.colour();
  if (scale >= 1.0) {
    // At full size the symbol is the marker's own glyph, crisp on the grid.
    const GlyphKey key{marker.shape, marker.halfWidth, marker.halfHeight,
                       marker.fill.value_or(colour), marker.outline.value_or(colour),
                       marker.outlineVisible, marker.outlineWidth, dpr_};
    const QImage image = glyph(key).image;
    const QPointF centre = glyphCentre(rect.center(), glyphCentreOffset(key));
    painter.drawImage(QPointF(centre.x() - image.width() / 2.0 / dpr_,
                              centre.y() - image.height() / 2.0 / dpr_),
                      image);
    return;
  }
  if (marker.outlineVisible) {
    QPen pen(colourOf(marker.outline.value_or(colour)), std::max(1, marker.outlineWidth));
    painter.setPen(pen);
  } else {
    painter.setPen(Qt::NoPen);
  }
  painter.setBrush(colourOf(marker.fill.value_or(colour)));
  painter.drawPath(markerPath(marker.shape, hw * scale, hh * scale).translated(rect.center()));
  painter.setBrush(Qt::NoBrush);
}

void ChartPainter::paintTitle(QPainter& painter, const ChartModel& model,
                              const ChartLayout& layout) {
  if (layout.titleText.isEmpty()) return;
  painter.setFont(layout.titleFont);
  painter.setPen(colourOf(model.style().titleColour));
  texts_.draw(painter, layout.titleBaseline, layout.titleText);
}

}  // namespace velmora::chart
