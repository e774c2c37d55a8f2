// The coverage of a smooth series' line, worked out apart from any painter:
// its runs flattened in device pixels, outlined and rasterised, ready to be
// blended. A paint hands the curves it is about to draw to a second thread
// before it draws the frame beneath them, and takes each curve when its turn
// comes: worked out by then, being worked out, or not started, in which case
// the painting thread works it out itself. The coverage is the same on
// either thread; only the order of the blends decides the pixels, and that
// stays the painting thread's.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QThreadPool>
#include <QTransform>

#include "chart/AxisMap.h"
#include "chart/ChartModel.h"
#include "chart/CoverageRaster.h"

namespace velmora::chart {

// Where a curve's coverage goes: the mapping from logical to device pixels
// and the bounds of the clip there. Without one, or for a line that is not
// opaque, each run is left to the painter as its outline.
struct CurveTarget {
  QTransform device;
  QRect clipBounds;
};

// One run of a smooth line: its spans when they were worked out, else its
// outline (logical pixels) for the painter to fill.
struct CurveRun {
  bool direct = false;
  std::vector<CoverageSpan> spans;
  QPolygonF outline;
};

// What one curve is drawn from, copied, so that the thread working it out
// reads nothing the painting thread writes; the series' points stay as they
// are until the paint is over.
struct CurveJob {
  const Series* series = nullptr;
  AxisMap xMap;
  AxisMap yMap;
  QRectF plot;
  double scale = 1.0;  // device pixels per logical pixel
  double width = 1.0;  // the pen's, logical pixels
  std::optional<CurveTarget> target;
};

// Works out curves; holds the buffers one thread reuses from curve to curve.
class CurveShaper {
 public:
  void shape(const CurveJob& job, std::vector<CurveRun>& runs);

 private:
  std::vector<QPointF> pixels_;
  QPolygonF run_;
  std::vector<QLineF> lines_;
  QPolygonF flattened_;
  QPolygonF device_;
  CoverageRaster raster_;
};

// The curves of one paint, shared between the painting thread and one
// helper. Destroying it waits for the helper to be done with them.
class CurveBatch {
 public:
  explicit CurveBatch(std::vector<CurveJob> jobs);
  ~CurveBatch();
  CurveBatch(const CurveBatch&) = delete;
  CurveBatch& operator=(const CurveBatch&) = delete;

  // Has `pool` work the curves out in order, as far as the painting thread
  // has not taken them.
  void start(QThreadPool& pool);
  // The curve of `job`'s series with its target and mapping, worked out by
  // whichever thread got to it first (`shaper` is the calling thread's);
  // null when the batch has none such.
  const std::vector<CurveRun>* take(const CurveJob& job, CurveShaper& shaper);

 private:
  enum State : int { kPending, kRunning, kDone };
  struct Entry {
    CurveJob job;
    std::atomic<int> state{kPending};
    std::vector<CurveRun> runs;
  };
  // Claims a pending entry for the calling thread.
  static bool claim(Entry& entry);
  void finish(Entry& entry);
  // Until the helper has finished `entry`.
  void waitUntilDone(const Entry& entry);
  static constexpr std::chrono::microseconds kWatch{300};
  void helperLoop();

  std::vector<std::unique_ptr<Entry>> entries_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool helperRunning_ = false;
};

}  // namespace velmora::chart
