// The coverage of a series' line, worked out apart from the painter that
// blends it: a smooth line's runs flattened in device pixels, outlined and
// rasterised; a dashed line's dashes rasterised one by one, as the
// painter's own line rasteriser does (or, where only the painter can, drawn
// on an image of its own and read back). A paint hands the lines it is
// about to draw to a second thread before it draws the frame beneath them,
// and takes each line when its turn comes: a curve worked out by then,
// being worked out, or not started, in which case the painting thread works
// it out itself; a dashed line's dashes worked out and blended (or drawn
// straight) by the painting thread from the first on while the helper
// works them out from the last (the first few by the painting thread too,
// while it waits for a curve). The coverage is
// the same on either thread; only the order of the blends decides the
// pixels, and that stays the painting thread's.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRegion>
#include <QRect>
#include <QRectF>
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
// outline (logical pixels) for the painter to fill. A run worked out again
// from the same storage keeps its spans, moved, when its outline in device
// pixels is the last one moved by whole pixels, as while the plot is
// panned: the raster would give the very same spans, moved as far.
struct LineRun {
  bool direct = false;
  std::vector<CoverageSpan> spans;
  QPolygonF outline;
  QPolygonF device;    // a direct run's outline in device pixels
  QRect spansBounds;   // the spans are device's coverage within it; empty when not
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
  // A smooth solid line's runs, in the storage of `runs`, whose spans are
  // moved rather than worked out where they allow it.
  void shape(const LineJob& job, std::vector<LineRun>& runs);
  // How many runs the last shape() moved.
  int movedRuns() const { return movedRuns_; }
  // Device pixels round the target's clip that a run being moved has its
  // spans worked out for too where its outline reaches them, so that they
  // can still be moved that far.
  static constexpr int kMoveReach = 64;

  // A dashed line's dashes, in the order they are drawn: device pixels,
  // for the target's dash mapping.
  void listDashes(const LineJob& job, std::vector<QLineF>& dashes);
  // Reading dashes back: each dash's coverage through the painter's
  // mapping and clip (the target's) in `spans`; what the painter would
  // blend into the window, to the pixel, as long as each dash is blended
  // on its own and in turn, since one dash may cover another. Worked out
  // by rasteriseWideLine where it stands for the painter (see
  // rasterisesDashes), else drawn by the painter on a blank image and read
  // from there. False when the target's clip is empty: nothing to read.
  bool beginReading(const LineJob& job);
  // Whether the dashes of `job` are worked out without the painter.
  static bool rasterisesDashes(const LineJob& job);
  void readDash(const QLineF& dash, std::vector<CoverageSpan>& spans);
  void endReading();

 private:
  // The dash just drawn on scratch_ within `area`, read into `spans` and
  // wiped, so that the scratch is blank again.
  void takeDash(const QRect& area, std::vector<CoverageSpan>& spans);

  std::vector<QPointF> pixels_;
  QPolygonF run_;
  std::vector<QLineF> lines_;
  QPolygonF flattened_;
  QPolygonF device_;  // a run's outline in device pixels at its last shape
  CoverageRaster raster_;
  int movedRuns_ = 0;
  DashWork dashWork_;
  QImage scratch_;  // blank between dashes; the dash's coverage after one
  std::optional<QPainter> reader_;  // none while the raster reads
  QTransform readMapping_;
  QRect readBounds_;
  double readWidth_ = 0.0;  // device pixels
  double readMargin_ = 0.0;
  std::optional<QRegion> readClip_;  // a clip of more than one rectangle
};

// Items [0, count) handed out to two threads from either end, a few at a
// time, until the two meet; each item to exactly one of them.
class EndClaims {
 public:
  void reset(std::uint32_t count);
  // Up to `most` unclaimed items, [first, last), from the front or the
  // back; false once every item is claimed.
  bool claim(bool fromFront, std::uint32_t most, std::uint32_t& first, std::uint32_t& last);
  // The first item claimed from the back (`count` while none is).
  std::uint32_t backStart() const;

 private:
  // The front's index in the high half, one past the back's in the low.
  static constexpr std::uint64_t pack(std::uint32_t front, std::uint32_t back) {
    return (static_cast<std::uint64_t>(front) << 32) | back;
  }
  std::atomic<std::uint64_t> unclaimed_{0};
};

// A dashed line drawn by both threads at once: the painting thread draws
// its dashes from the first on, the helper reads them back from the last,
// and once the two meet the painting thread blends what the helper read,
// dash after dash, over what it drew. Either thread may be
// the one to list the dashes; the other joins it.
class SharedDashes {
 public:
  const std::vector<QLineF>& dashes() const { return dashes_; }
  // The dashes the painting thread read back itself, from the first on,
  // while it waited for the helper: [0, frontRead()).
  int frontRead() const { return frontRead_; }
  const CoverageSpan* frontSpansBegin(int i) const {
    return frontSpans_.data() + spanBegins_[static_cast<std::size_t>(i)];
  }
  const CoverageSpan* frontSpansEnd(int i) const {
    return frontSpans_.data() + spanEnds_[static_cast<std::size_t>(i)];
  }
  // Up to `most` dashes from the front, [from, to), for the painting
  // thread to draw; false once every dash is claimed.
  bool claimFront(int most, int& from, int& to);
  // The painting thread's part while it waits for a curve: reads the next
  // dash from the front back, as the helper reads its own, before it draws
  // any; false once none is left. `shaper` (the painting thread's) reads
  // until endFrontReading().
  bool readFromFront(LineShaper& shaper, const LineJob& job);
  void endFrontReading(LineShaper& shaper);
  // Once every dash is claimed, waits for the helper to finish reading
  // its dashes; the first of them (the number of dashes when none).
  int awaitBack() const;
  // The spans read back for dash `i`, one of the helper's.
  const CoverageSpan* spansBegin(int i) const {
    return spans_->data() + spanBegins_[static_cast<std::size_t>(i)];
  }
  const CoverageSpan* spansEnd(int i) const {
    return spans_->data() + spanEnds_[static_cast<std::size_t>(i)];
  }

 private:
  friend class LineBatch;
  // Lists the dashes and lets either thread claim them; `spans` is where
  // the helper reads its dashes to.
  void open(LineShaper& shaper, const LineJob& job, std::vector<CoverageSpan>& spans);
  void awaitListed() const;
  // Dash `dash` read back into `spans` (nothing when `reading` is false:
  // the clip is empty), its place there kept.
  void readInto(LineShaper& shaper, std::uint32_t dash, std::vector<CoverageSpan>& spans,
                bool reading);
  // The helper's part: claims dashes from the back and reads each.
  void readFromBack(LineShaper& shaper, const LineJob& job);

  std::atomic<bool> listed_{false};
  std::vector<QLineF> dashes_;
  EndClaims claims_;
  // The helper's dashes from here on are read back.
  std::atomic<int> readFrom_{0};
  // A dash's spans, in frontSpans_ for the first frontRead_ dashes and in
  // *spans_ for the helper's.
  std::vector<std::uint32_t> spanBegins_;
  std::vector<std::uint32_t> spanEnds_;
  std::vector<CoverageSpan>* spans_ = nullptr;
  // The painting thread's own.
  int frontRead_ = 0;
  std::vector<CoverageSpan> frontSpans_;
  bool frontReading_ = false;   // its shaper's reader is open
  bool frontReadable_ = false;  // and the clip not empty
};

// The rows of a frame's background, all alike, copied into the window by
// both threads at once: the painting thread from the top, the helper from
// the bottom, a band at a time, until they meet. Writing a row that is not
// in the cache waits on memory line by line; two threads wait side by side
// and take half the time.
class SharedRows {
 public:
  // Opens rows [top, bottom) of `image` within `parts` (device pixels) to
  // be copied: pixel x of each from `row`'s pixel x - `originX`. False
  // when they were opened before: one set a paint.
  bool open(QImage& image, const QRegion& parts, int top, int bottom, const QRgb* row,
            int rowLength, int originX);
  // The painting thread's part: copies bands from the top while there are
  // any, then waits for the helper's last one.
  void copyFromTop();
  // The helper's part, if any rows are open.
  void copyFromBottom();

 private:
  static constexpr std::uint32_t kBand = 16;
  // Up to a band of unclaimed rows, [from, to), from the top or the bottom.
  bool claim(bool fromTop, int& from, int& to);
  void copy(int from, int to) const;

  std::atomic<bool> open_{false};
  QImage* image_ = nullptr;
  std::vector<QRect> parts_;
  std::vector<QRgb> row_;
  int originX_ = 0;
  int top_ = 0;
  EndClaims claims_;  // the rows, counted from top_
  // The helper is claiming or copying a band.
  std::atomic<int> helping_{0};
};

// Whether there is a second core for a helper thread to work on.
bool twoCores();

// The thread the lines of a paint are handed to. Waking a thread that sleeps
// costs the waking thread 15 to 60 µs on a virtual machine, and the
// sleeper as long again before it runs; while a person drags, the paints
// come a few milliseconds apart. So for a while after its work the helper
// looks for more every few microseconds, and a paint hands its lines over
// without waking anyone; after that it sleeps until it is woken.
class LineHelper {
 public:
  LineHelper() = default;
  ~LineHelper();
  LineHelper(const LineHelper&) = delete;
  LineHelper& operator=(const LineHelper&) = delete;

  // Has the helper do `work` after what it was given before; the calling
  // thread does it itself if no thread can be started. Destroying the
  // helper waits for all of it to be done.
  void run(std::function<void()> work);
  // Work is on its way: until it comes, for at most kExpectFor, the helper
  // looks for it without a pause, woken now if it sleeps, so that it
  // starts on the work as soon as it is given. Nothing until the helper
  // has had work once.
  void expect();

  static constexpr std::chrono::microseconds kExpectFor{2000};

  static constexpr std::chrono::milliseconds kWatchAfterWork{20};
  static constexpr std::chrono::microseconds kLookEvery{10};

 private:
  void loop();
  // Until when work is expected (see expect()).
  std::chrono::steady_clock::time_point expectedUntil() const {
    return std::chrono::steady_clock::time_point(
        std::chrono::steady_clock::duration(expectUntil_.load(std::memory_order_acquire)));
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> work_;
  std::atomic<bool> pending_{false};          // work_ holds something
  std::atomic<std::int64_t> expectUntil_{0};  // steady clock, its ticks
  std::atomic<bool> stopping_{false};
  std::thread thread_;  // started with the first work
};

// The lines of one paint, shared between the painting thread and one
// helper. Destroying it waits for the helper to be done with them.
class LineBatch {
 public:
  // `spare` is what an earlier batch let go of (see release()): its lines'
  // storage, grown to a frame's spans, is filled again rather than grown
  // anew at every frame, each line's by the line at its place, so that a
  // curve that only moved keeps its spans.
  explicit LineBatch(std::vector<LineJob> jobs, std::vector<std::vector<LineRun>> spare = {});
  ~LineBatch();
  LineBatch(const LineBatch&) = delete;
  LineBatch& operator=(const LineBatch&) = delete;

  // Where the helper starts. From the first line when the painting thread
  // has a frame to draw before it needs any: the helper is then ahead of
  // it with the curves, and takes the dashed lines after them from the
  // last, the one the painting thread reaches latest. From the last when
  // it needs them at once (over a kept picture): the painting thread then
  // works out the first curves itself, and the two meet in between. A
  // painting thread that finds the helper still on the curve it needs
  // works out the next one meanwhile, or with none left, reads back the
  // first dashes of the next dashed line.
  enum class HelperOrder { FromFirst, FromLast };
  // Has `helper` work the lines out, as far as the painting thread has not
  // taken them.
  void start(LineHelper& helper, HelperOrder order);
  // The curve of `job`'s series with its target and mapping, worked out by
  // whichever thread got to it first (`shaper` is the calling thread's).
  // Null when the batch has none such.
  const std::vector<LineRun>* take(const LineJob& job, LineShaper& shaper);
  // The dashed line of `job`'s series with its target and mapping, for the
  // painting thread to draw its part of; null when the batch has none such.
  SharedDashes* shareDashes(const LineJob& job, LineShaper& shaper);
  // Once the helper is done, hands the lines' storage over for a later
  // batch; what was taken is gone.
  std::vector<std::vector<LineRun>> release();
  // The background rows the frame beneath the lines may share with the
  // helper, which copies its part before it starts on a line.
  SharedRows& rows() { return rows_; }

 private:
  enum State : int { kPending, kRunning, kDone };
  struct Entry {
    LineJob job;
    std::atomic<int> state{kPending};
    std::vector<LineRun> runs;
    SharedDashes dashes;  // a dashed line's
  };
  // Claims a pending entry for the calling thread.
  static bool claim(Entry& entry);
  void finish(Entry& entry);
  // Until the helper has finished `entry`; meanwhile the calling thread
  // reads back dashes of the first dashed line after it, from the first.
  void waitUntilDone(const Entry& entry, LineShaper& shaper);
  // Has the calling thread work out the first curve after `awaited` that
  // no one has started: it needs it next, and would only wait otherwise.
  void shapeAhead(const Entry& awaited, LineShaper& shaper);
  void waitForHelper();
  static constexpr std::chrono::microseconds kWatch{300};
  void helperLoop(HelperOrder order);
  // The entry of `job`'s series, if it is `job` itself.
  Entry* find(const LineJob& job);
  // A dashed entry's dashes, listed by the calling thread if it is the
  // first to get to them.
  SharedDashes& openDashes(Entry& entry, LineShaper& shaper);

  std::vector<std::unique_ptr<Entry>> entries_;
  SharedRows rows_;
  std::mutex mutex_;
  std::condition_variable done_;
  bool helperRunning_ = false;
};

}  // namespace velmora::chart
