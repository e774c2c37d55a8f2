// The coverage of a series' line, worked out apart from the painter that
// blends it: a smooth line's runs flattened in device pixels, outlined and
// rasterised; a dashed line's dashes rasterised one by one on an image of
// its own and read back. A paint hands the lines it is about to draw to a
// second thread before it draws the frame beneath them, and takes each line
// when its turn comes: worked out by then, being worked out, or not
// started, in which case the painting thread works a curve out itself and
// draws dashes straight. The coverage is the same on either thread; only
// the order of the blends decides the pixels, and that stays the painting
// thread's.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRegion>
#include <QRect>
#include <QRectF>
#include <QThreadPool>
#include <QTransform>

#include "chart/AxisMap.h"
#include "chart/ChartModel.h"
#include "chart/CoverageRaster.h"
#include "chart/StrokeGeometry.h"

namespace velmora::chart {

// Where a line's coverage goes: the mapping from logical to device pixels,
// the one the dashes are drawn through (device pixels in, device pixels
// out, as the painter composes it), the clip there, and the painter's
// render hints. Without one, or for a line that is not opaque, a
// curve's runs are left to the painter as outlines and dashes are drawn
// straight.
struct LineTarget {
  QTransform device;
  QTransform dashDevice;
  QRegion clip;
  QPainter::RenderHints hints;

  QRect clipBounds() const { return clip.boundingRect(); }
};

// One run of a smooth line: its spans when they were worked out, else its
// outline (logical pixels) for the painter to fill. A dashed line is one
// run of spans in the order they are blended, each dash's after the one
// before, already inside the clip.
struct LineRun {
  bool direct = false;
  bool inDrawingOrder = false;
  std::vector<CoverageSpan> spans;
  QPolygonF outline;
};

// What one line is drawn from, copied, so that the thread working it out
// reads nothing the painting thread writes; the series' points stay as they
// are until the paint is over.
struct LineJob {
  const Series* series = nullptr;
  AxisMap xMap;
  AxisMap yMap;
  QRectF plot;
  double scale = 1.0;  // device pixels per logical pixel
  double width = 1.0;  // the pen's, logical pixels
  bool smooth = false;
  QVector<qreal> dashPattern;  // in pen widths; empty for a solid line
  std::optional<LineTarget> target;

  bool dashed() const { return !dashPattern.isEmpty(); }
};

// The pen a dash is drawn with, `width` device pixels wide, through a
// mapping in device pixels.
QPen dashPen(const QBrush& brush, double width);

// Works out lines; holds the buffers one thread reuses from line to line.
class LineShaper {
 public:
  // A smooth solid line's runs, or a dashed line's spans (which needs a
  // target).
  void shape(const LineJob& job, std::vector<LineRun>& runs);

 private:
  void shapeCurve(const LineJob& job, std::vector<LineRun>& runs);
  void shapeDashes(const LineJob& job, LineRun& run);
  // The dash just drawn on scratch_ within `area`, read into `spans` and
  // wiped, so that the scratch is blank again.
  void takeDash(const QRect& area, std::vector<CoverageSpan>& spans);

  std::vector<QPointF> pixels_;
  QPolygonF run_;
  std::vector<QLineF> lines_;
  QPolygonF flattened_;
  QPolygonF device_;
  CoverageRaster raster_;
  DashWork dashWork_;
  std::vector<QLineF> dashes_;
  QImage scratch_;  // blank between dashes; the dash's coverage after one
};

// The lines of one paint, shared between the painting thread and one
// helper. Destroying it waits for the helper to be done with them.
class LineBatch {
 public:
  // `spare` is what an earlier batch let go of (see release()): its lines'
  // storage, grown to a frame's spans, is filled again rather than grown
  // anew at every frame.
  explicit LineBatch(std::vector<LineJob> jobs, std::vector<std::vector<LineRun>> spare = {});
  ~LineBatch();
  LineBatch(const LineBatch&) = delete;
  LineBatch& operator=(const LineBatch&) = delete;

  // Where the helper starts. From the first line when the painting thread
  // has a frame to draw before it needs any: the helper is then ahead of
  // it with the curves, and takes the dashed lines after them from the
  // last, the one the painting thread reaches latest. From the last when
  // it needs them at once (over a kept picture): the painting thread then
  // works out the first curves itself, and the two meet in between.
  enum class HelperOrder { FromFirst, FromLast };
  // Has `pool` work the lines out, as far as the painting thread has not
  // taken them.
  void start(QThreadPool& pool, HelperOrder order);
  // The line of `job`'s series with its target and mapping, worked out by
  // whichever thread got to it first (`shaper` is the calling thread's).
  // Null when the batch has none such, and for dashes the helper has not
  // finished: the painter draws those itself, straight, sooner than it
  // could have them read back.
  const std::vector<LineRun>* take(const LineJob& job, LineShaper& shaper);
  // Once the helper is done, hands the lines' storage over for a later
  // batch; what was taken is gone.
  std::vector<std::vector<LineRun>> release();

 private:
  enum State : int { kPending, kRunning, kDone };
  struct Entry {
    LineJob job;
    std::atomic<int> state{kPending};
    std::vector<LineRun> runs;
  };
  // Claims a pending entry for the calling thread.
  static bool claim(Entry& entry);
  void finish(Entry& entry);
  // Until the helper has finished `entry`.
  void waitUntilDone(const Entry& entry);
  void waitForHelper();
  static constexpr std::chrono::microseconds kWatch{300};
  void helperLoop(HelperOrder order);

  std::vector<std::unique_ptr<Entry>> entries_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool helperRunning_ = false;
};

}  // namespace velmora::chart
