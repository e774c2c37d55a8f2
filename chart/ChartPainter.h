// Draws a chart from its model and a layout. Knows nothing of the window: a
// series is drawn from the series, its axes' maps and the plot rectangle.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QLineF>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QRegion>
#include <QTransform>

#include "chart/AxisMap.h"
#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "chart/CoverageRaster.h"
#include "chart/DeviceImage.h"
#include "chart/KeptDrawing.h"
#include "chart/LineSpans.h"
#include "chart/TextRuns.h"
#include "chart/HitTest.h"
#include "chart/OverlayItem.h"

class QPainter;

namespace velmora::chart {

struct Crisp;

// What is drawn over the chart besides the model.
struct PaintOverlay {
  // Drawn in order above the series, below the hover and the legend.
  std::vector<const OverlayItem*> items;
  std::optional<QRectF> zoomRectangle;
  std::optional<SeriesHit> hover;
  // The chart has the keyboard focus: a frame just inside the plot says so.
  bool focusFrame = false;
  // The part of the chart being painted, when not all of it: what lies
  // wholly outside it is not drawn at all (the painter's clip keeps the
  // rest inside).
  std::optional<QRectF> within;
};

// Whether `painter` puts each logical pixel on exactly `dpr` whole device
// pixels, shifted by whole pixels, at a whole ratio: what a copy device
// pixel for device pixel needs.
bool onDeviceGrid(const QPainter& painter, double dpr);

// What the painter draws for `box` framed one logical pixel wide, a pen of
// `frame` on its crisp centres over a brush of `fill`, drawn a cheaper way
// where both are opaque and the painter draws on a window's pixels.
void paintFramedBox(QPainter& painter, const Crisp& crisp, const QRectF& box, Argb frame,
                    Argb fill);

// While it lives, `painter` draws in the device pixels of a device at ratio
// `dpr`: its world transform undoes the ratio.
class DevicePixels {
 public:
  DevicePixels(QPainter& painter, double dpr);
  ~DevicePixels();
  DevicePixels(const DevicePixels&) = delete;
  DevicePixels& operator=(const DevicePixels&) = delete;

 private:
  QPainter& painter_;
};

class ChartPainter;

// Ends a painter's prepared lines when it goes out of scope.
class LinesEnd {
 public:
  explicit LinesEnd(ChartPainter& painter) : painter_(painter) {}
  ~LinesEnd();
  LinesEnd(const LinesEnd&) = delete;
  LinesEnd& operator=(const LinesEnd&) = delete;

 private:
  ChartPainter& painter_;
};

class ChartPainter {
 public:
  ChartPainter();
  ~ChartPainter();

  // The whole chart: the frame, every series in order, then the top.
  void paint(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
             const PaintOverlay& overlay = {});

  // The parts of paint(), in the order it draws them, for a cache that keeps
  // the lower ones; each takes the painter's device-pixel ratio afresh.

  // Sets the painter's render hints and takes its device-pixel ratio.
  void prepare(QPainter& painter);
  // Background, grids and axes: everything below the series.
  void paintFrame(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
                  const std::optional<QRectF>& within = std::nullopt);
  // One series: its line, its markers and its marks. Line and markers are
  // clipped to the plot.
  void paintSeries(QPainter& painter, const Series& series, const AxisMap& xMap,
                   const AxisMap& yMap, const QRectF& plot);
  // Series [from, to) of the model, in order, each on its own axes.
  void paintSeriesRange(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
                        int from, int to, const std::optional<QRectF>& within = std::nullopt);
  // Has a second thread work out the smooth curves and dashed lines among
  // series [from, to) while the painter draws what lies beneath them;
  // paintSeries takes each when it comes to it. `painter` is prepared and
  // draws the series next, after the frame (`frameFirst`: the second
  // thread then starts with the first curve) or a kept picture of it (it
  // starts with the last).
  void prepareLines(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
                    int from, int to, bool frameFirst,
                    const std::optional<QRectF>& within = std::nullopt);
  // Done with the prepared lines: waits for the second thread to let go of
  // them. A paint that prepared lines ends with this.
  void endLines();
  // A paint of `region` (logical pixels) at ratio `dpr` is on its way:
  // where it will hand lines over, the helper is kept ready for them, so
  // that it starts on them as the paint begins rather than up to a sleep
  // later.
  void expectLines(const ChartModel& model, const ChartLayout& layout, const QRegion& region,
                   double dpr);

  // Everything above the series: overlay items, hover, legend, title, focus
  // frame, zoom rectangle.
  void paintTop(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
                const PaintOverlay& overlay);

  // Where paintHover draws for `hit` at device-pixel ratio `dpr`; empty when
  // it draws nothing.
  QRectF hoverBounds(const ChartModel& model, const ChartLayout& layout, const SeriesHit& hit,
                     double dpr);
  // While a band of a paint is painted: the whole paint's clip (device
  // pixels), which every dash is drawn against. None otherwise.
  void setWholeClip(std::optional<QRegion> wholeClip) { wholeClip_ = std::move(wholeClip); }
  // Whether a paint through `painter` draws every pixel alike when painted
  // in bands: its lines can be blended straight in, and no dashed line is
  // see-through (such a line goes the painter's way, clipped to the band).
  static bool paintsAlikeInBands(QPainter& painter, const ChartModel& model,
                                 const ChartLayout& layout);
  // Where the series' marks reach outside the plot area (everything else a
  // series draws is clipped to it); empty when they stay inside.
  static QRectF marksOverhang(const Series& series, const AxisMap& xMap, const AxisMap& yMap,
                              const QRectF& plot, double dpr);

 private:
  struct GlyphKey {
    MarkerShape shape;
    int halfWidth;
    int halfHeight;
    Argb fill;
    Argb outline;
    bool outlineVisible;
    int outlineWidth;
    double dpr;
    bool operator==(const GlyphKey& o) const;
  };
  struct Glyph {
    GlyphKey key;
    QImage image;  // an image, not a pixmap: a band may be painted on another thread
    // The part of `image` its shape reaches, in device pixels at a ratio
    // of 1, and where that part lies in it: drawn on the device grid, the
    // clear margin round the shape would only cost its rows.
    QImage inked;
    QPoint inkedAt;
  };

  // What paintHover draws: `path` with `pen`, then with `line` if the
  // series draws one; the other markers in `highlighted` go over it.
  struct HoverShape {
    QPainterPath path;
    QPen pen;
    std::optional<QPen> line;
    QRectF highlighted;
  };

  std::optional<HoverShape> hoverShape(const ChartModel& model, const ChartLayout& layout,
                                       const SeriesHit& hit);
  // The glyph for `key`, made now or kept; valid until the next is made.
  const Glyph& glyph(const GlyphKey& key);
  // Where a glyph's centre lies within its device pixel: 0.5 when its
  // outline is an odd number of device pixels wide, else 0.
  static double glyphCentreOffset(const GlyphKey& key);
  // `p` moved to the nearest point with that offset on the device grid.
  QPointF glyphCentre(QPointF p, double offset) const;
  void paintBackground(QPainter& painter, const ChartModel& model, const ChartLayout& layout);
  // rowImage_ repeated down the chart's rows from `top` to `bottom`.
  void repeatRow(QPainter& painter, double top, double bottom, double width);
  void paintGrids(QPainter& painter, const ChartModel& model, const ChartLayout& layout);
  // The frame's edges, the ticks, and the labels and titles that reach
  // `within` (all when none is given).
  void paintAxes(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
                 const std::optional<QRectF>& within);
  // The legend's rows that reach `within` (all of them without it).
  void paintLegend(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
                   const std::optional<QRectF>& within);
  void paintLegendSymbol(QPainter& painter, const Series& series, const QRectF& rect);
  // One row of the legend: check box, symbol and title.
  void paintLegendRow(QPainter& painter, const Series& series, const LegendRow& row,
                      const Crisp& crisp);
  void paintTitle(QPainter& painter, const ChartModel& model, const ChartLayout& layout);
  // An axis title turned on its side, in `box`, from the painter's font
  // and pen: kept with the pixels beneath its ink (drawn through the turn,
  // it costs as much as all the axis labels together).
  void paintTurnedTitle(QPainter& painter, AxisId id, const QRectF& box, const QString& text);
  void paintHover(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
                  const SeriesHit& hit);
  void paintLine(QPainter& painter, const Series& series, const QRectF& plot);
  // The line of `job` from its worked-out runs, prepared or worked out now:
  // a smooth line's runs blended or filled as outlines, a dashed line drawn
  // with the helper. False, with nothing drawn, for dashes that were not
  // prepared: those are drawn straight.
  bool paintLineRuns(QPainter& painter, const Series& series, const LineJob& job);
  // The dashes of `job` (dashes the painter need not draw itself: see
  // LineShaper::rasterisesDashes) worked out and blended one by one in
  // `colour`, within `within`, the device pixels the painter may change.
  void blendDashes(const LineJob& job, QRgb colour, const QRegion& within);
  // A dashed line's dashes within the band being painted (see setWholeClip).
  void paintBandDashes(QPainter& painter, const Series& series, const LineJob& job);
  // A dashed line's dashes, worked out and blended (or, where the painter
  // alone can draw them, drawn straight) as far as the helper has not read
  // them back, and what it read blended after them, in turn.
  void paintSharedDashes(QPainter& painter, const Series& series, const LineJob& job,
                         SharedDashes& dashes);
  // Strokes the series' line with `pen`: one polyline or smooth curve per run
  // of drawable points, cut at null points and at the edges of a wide frame
  // around the plot so that far-off coordinates never reach the rasteriser;
  // a dashed line as its dashes.
  void strokeRuns(QPainter& painter, const Series& series, const QRectF& plot, const QPen& pen);
  // One run of a solid line, as a polyline, smooth or straight.
  void strokeRun(QPainter& painter, const QPolygonF& run, bool smooth, const QPen& pen);
  // A dashed line's dashes, all runs of it.
  void strokeDashes(QPainter& painter, const Series& series, const QRectF& plot, const QPen& pen);
  // The image a painter draws on, its clip within `clipArea` there, and
  // its mapping, where a solid fill can be blended straight into the
  // pixels; none where the painter draws elsewhere or otherwise.
  struct DirectTarget {
    QImage* image;
    QRegion clip;
    QRect area;  // the clip asked for, device pixels
    QTransform device;
    QTransform dashDevice;  // the mapping while dashes are drawn in device pixels
    QPainter::RenderHints hints;
  };
  static std::optional<DirectTarget> directTarget(QPainter& painter, const QRectF& clipArea);
  // What the line of `series` is worked out from, `scale` device pixels to
  // a logical one, blended into `target` when it is opaque: a smooth solid
  // line, or a dashed opaque one; none for any other line.
  static std::optional<LineJob> lineJob(const Series& series, const AxisMap& xMap,
                                        const AxisMap& yMap, const QRectF& plot, double scale,
                                        const std::optional<DirectTarget>& target);
  void paintMarkers(QPainter& painter, const Series& series, const QRectF& plot);
  void paintMarks(QPainter& painter, const Series& series, const QRectF& plot);

  double dpr_ = 1.0;
  std::vector<Glyph> glyphs_;
  TextRuns texts_;
  // A legend row's kept drawing and what it was drawn from, as it was
  // last; `state` names it for the kept drawing, anew at each change.
  struct KeptRow {
    LegendRow row;
    QFont font;
    QTransform device;
    QPainter::RenderHints hints;
    bool active = false;
    bool drawsLine = false;
    QPen pen;
    Argb colour = 0;
    MarkerStyle marker;
    std::uint64_t changes = 0;
    QByteArray state;
    KeptDrawing kept;

    // Whether the row is drawn from all of that, to the bit.
    bool drawnLike(const QPainter& painter, const Series& series, const LegendRow& now) const;
    void drawnFrom(const QPainter& painter, const Series& series, const LegendRow& now);
  };
  std::vector<KeptRow> keptRows_;  // the legend's, row by row
  // A turned axis title's kept drawing, and the device pixels its ink
  // reaches, measured for the state it was drawn from.
  struct TurnedTitle {
    // What the title is drawn from, as it was last; `state` names it for
    // the kept drawing, anew at each change.
    QRectF box;
    QString text;
    QFont font;
    QPen pen;
    QTransform device;
    QPainter::RenderHints hints;
    std::uint64_t changes = 0;
    QByteArray state;
    QRect ink;
    KeptDrawing kept;
  };
  std::array<TurnedTitle, 4> turnedTitles_;
  std::vector<QPointF> pixels_;  // the series' points in pixels, reused from paint to paint
  QPolygonF run_;
  QPolygonF flattened_;
  DashWork dashWork_;
  std::optional<DirectTarget> direct_;  // while a series' line is drawn
  LineShaper shaper_;
  std::vector<LineRun> lineRuns_;
  std::optional<QRegion> wholeClip_;  // see setWholeClip
  std::vector<CoverageSpan> dashSpans_;  // one dash's
  LineHelper lineHelper_;             // works out the prepared lines
  std::vector<std::vector<LineRun>> spareRuns_;  // the last batch's storage
  std::unique_ptr<LineBatch> batch_;  // destroyed first: it waits for the helper
  std::vector<QLineF> lines_;
  std::vector<QRectF> rects_;
  QImage rowImage_;  // one device row of the background, repeated down the chart
  QImage rowBlock_;  // rowImage_ repeated over a few rows, copied down the chart
  std::vector<QRgb> rowPixels_;  // rowImage_ opaque, copied straight down the window
};

}  // namespace velmora::chart
