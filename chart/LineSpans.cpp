#include "chart/LineSpans.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "chart/ChartLayout.h"
#include "chart/StrokeGeometry.h"

namespace velmora::chart {

namespace {

bool sameJob(const LineJob& a, const LineJob& b) {
  if (a.series != b.series || !(a.xMap == b.xMap) || !(a.yMap == b.yMap) ||
      !exactlyEqual(a.plot, b.plot) || a.scale != b.scale || a.width != b.width ||
      a.smooth != b.smooth || a.dashPattern != b.dashPattern ||
      a.target.has_value() != b.target.has_value())
    return false;
  return !a.target ||
         (a.target->device == b.target->device && a.target->dashDevice == b.target->dashDevice &&
          a.target->clip == b.target->clip && a.target->hints == b.target->hints);
}

// Far beyond the window the painter cuts an outline before it rasterises;
// the runs are cut well inside that, but an outline that still reaches
// there is left to it.
constexpr double kReach = 30000.0;

}  // namespace

QPen dashPen(const QBrush& brush, double width) {
  return QPen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

void LineShaper::shape(const LineJob& job, std::vector<LineRun>& runs) {
  if (job.dashed() && job.target) {
    runs.resize(1);
    shapeDashes(job, runs.front());
  } else {
    shapeCurve(job, runs);
  }
}

void LineShaper::shapeCurve(const LineJob& job, std::vector<LineRun>& runs) {
  seriesPixels(*job.series, job.xMap, job.yMap, pixels_);
  std::size_t used = 0;
  forEachRun(pixels_, cutFrame(job.plot), run_, [&](const QPolygonF& run) {
    flattenSmooth(run, job.scale, lines_, flattened_);
    if (runs.size() <= used) runs.emplace_back();
    LineRun& out = runs[used++];
    smoothLineOutline(flattened_, job.width, out.outline);
    out.spans.clear();
    out.direct = false;
    out.inDrawingOrder = false;
    // The painter fills four or five corners that make a rectangle its
    // own way; an outline that small is left to it.
    if (!job.target || out.outline.size() <= 5) return;
    device_.resize(out.outline.size());
    for (int i = 0; i < out.outline.size(); ++i) {
      const QPointF p = job.target->device.map(out.outline[i]);
      if (!(std::abs(p.x()) < kReach && std::abs(p.y()) < kReach)) return;
      device_[i] = p;
    }
    const QRect bounds = job.target->clipBounds();
    // The painter's spans stop at a column of 32767.
    if (!bounds.isEmpty() && bounds.right() >= 32767) return;
    out.direct = true;
    if (!bounds.isEmpty())
      raster_.rasterise(device_.constData(), static_cast<int>(device_.size()), bounds, out.spans);
  });
  runs.resize(used);
}

// Each dash is drawn by the painter's own line rasteriser, through the
// painter's mapping and clip, on a blank image, and read back: what the
// painter would blend into the window, to the pixel, as long as each dash
// is blended on its own and in turn, since one dash may cover another.
void LineShaper::shapeDashes(const LineJob& job, LineRun& run) {
  run.direct = true;
  run.inDrawingOrder = true;
  run.spans.clear();
  run.outline.clear();
  const LineTarget& target = *job.target;
  const QRect bounds = target.clipBounds();
  if (bounds.isEmpty()) return;
  seriesPixels(*job.series, job.xMap, job.yMap, pixels_);
  dashes_.clear();
  seriesDashes(pixels_, job.plot, job.smooth, job.scale, job.width, job.dashPattern, dashWork_,
               dashes_);
  if (dashes_.empty()) return;

  const QSize reach(bounds.right() + 1, bounds.bottom() + 1);
  if (scratch_.width() < reach.width() || scratch_.height() < reach.height()) {
    scratch_ = QImage(reach.expandedTo(scratch_.size()), QImage::Format_Alpha8);
    scratch_.fill(0);
  }
  const double width = job.width * job.scale;
  // A dash covers nothing further than half its width from its ends.
  const double margin = width / 2.0 + 2.0;
  QPainter painter(&scratch_);
  painter.setRenderHints(target.hints);
  painter.setClipRegion(target.clip);
  painter.setTransform(target.dashDevice);
  painter.setPen(dashPen(Qt::white, width));
  for (const QLineF& dash : dashes_) {
    painter.drawLine(dash);
    const QRectF reached = QRectF(target.dashDevice.map(dash.p1()), target.dashDevice.map(dash.p2()))
                               .normalized()
                               .adjusted(-margin, -margin, margin, margin);
    takeDash(reached.toAlignedRect() & bounds, run.spans);
  }
}

void LineShaper::takeDash(const QRect& area, std::vector<CoverageSpan>& spans) {
  for (int y = area.top(); y <= area.bottom(); ++y) {
    uchar* row = const_cast<uchar*>(scratch_.constScanLine(y));
    int x = area.left();
    const int end = area.right() + 1;
    while (x < end) {
      // Most of the box is blank: eight pixels at a time past it.
      if (end - x >= 8) {
        std::uint64_t eight;
        std::memcpy(&eight, row + x, sizeof eight);
        if (eight == 0) {
          x += 8;
          continue;
        }
      }
      const int coverage = row[x];
      if (coverage != 0) {
        row[x] = 0;
        CoverageSpan* last = spans.empty() ? nullptr : &spans.back();
        if (last && last->y == y && last->x + last->length == x && last->coverage == coverage)
          ++last->length;
        else
          spans.push_back(CoverageSpan{y, x, 1, coverage});
      }
      ++x;
    }
  }
}

LineBatch::LineBatch(std::vector<LineJob> jobs, std::vector<std::vector<LineRun>> spare) {
  entries_.reserve(jobs.size());
  for (LineJob& job : jobs) {
    entries_.push_back(std::make_unique<Entry>());
    entries_.back()->job = std::move(job);
    if (!spare.empty()) {
      entries_.back()->runs = std::move(spare.back());
      spare.pop_back();
    }
  }
}

LineBatch::~LineBatch() { waitForHelper(); }

void LineBatch::waitForHelper() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return !helperRunning_; });
}

std::vector<std::vector<LineRun>> LineBatch::release() {
  waitForHelper();
  std::vector<std::vector<LineRun>> runs;
  runs.reserve(entries_.size());
  for (const std::unique_ptr<Entry>& entry : entries_) runs.push_back(std::move(entry->runs));
  return runs;
}

void LineBatch::start(QThreadPool& pool, HelperOrder order) {
  if (entries_.empty()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    helperRunning_ = true;
  }
  pool.start([this, order] { helperLoop(order); });
}

bool LineBatch::claim(Entry& entry) {
  int expected = kPending;
  return entry.state.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel);
}

void LineBatch::finish(Entry& entry) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    entry.state.store(kDone, std::memory_order_release);
  }
  done_.notify_all();
}

void LineBatch::waitUntilDone(const Entry& entry) {
  // The helper is at most one curve from done: watched for a while first,
  // since going to sleep and being woken costs more than most of that wait.
  const auto until = std::chrono::steady_clock::now() + kWatch;
  while (std::chrono::steady_clock::now() < until)
    for (int i = 0; i < 64; ++i)
      if (entry.state.load(std::memory_order_acquire) == kDone) return;
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return entry.state.load(std::memory_order_acquire) == kDone; });
}

void LineBatch::helperLoop(HelperOrder order) {
  thread_local LineShaper shaper;
  const auto work = [&](Entry& entry) {
    if (!claim(entry)) return;
    shaper.shape(entry.job, entry.runs);
    finish(entry);
  };
  if (order == HelperOrder::FromFirst) {
    for (const std::unique_ptr<Entry>& entry : entries_)
      if (!entry->job.dashed()) work(*entry);
    // The painting thread draws a dashed line itself once it gets there
    // before the helper is done: the last ones are the likeliest to be
    // ready in time.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
      if ((*it)->job.dashed()) work(**it);
  } else
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) work(**it);
  // Told under the lock: once it is let go, the batch may be gone.
  const std::lock_guard<std::mutex> lock(mutex_);
  helperRunning_ = false;
  done_.notify_all();
}

const std::vector<LineRun>* LineBatch::take(const LineJob& job, LineShaper& shaper) {
  for (const std::unique_ptr<Entry>& entry : entries_) {
    if (entry->job.series != job.series) continue;
    if (!sameJob(entry->job, job)) return nullptr;
    if (entry->job.dashed()) {
      // Dashes not read back yet are drawn straight rather than waited for:
      // reading them back costs more than drawing them. (Those the helper
      // is on it finishes for nothing.)
      if (entry->state.load(std::memory_order_acquire) == kDone) return &entry->runs;
      claim(*entry);
      return nullptr;
    }
    if (claim(*entry)) {
      shaper.shape(entry->job, entry->runs);
      entry->state.store(kDone, std::memory_order_release);
    } else {
      waitUntilDone(*entry);
    }
    return &entry->runs;
  }
  return nullptr;
}

}  // namespace velmora::chart
