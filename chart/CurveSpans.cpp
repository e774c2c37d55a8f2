#include "chart/CurveSpans.h"

#include <chrono>
#include <cmath>
#include <utility>

#include "chart/ChartLayout.h"
#include "chart/StrokeGeometry.h"

namespace velmora::chart {

namespace {

bool sameTransform(const QTransform& a, const QTransform& b) {
  return a.m11() == b.m11() && a.m12() == b.m12() && a.m13() == b.m13() && a.m21() == b.m21() &&
         a.m22() == b.m22() && a.m23() == b.m23() && a.m31() == b.m31() && a.m32() == b.m32() &&
         a.m33() == b.m33();
}

bool sameJob(const CurveJob& a, const CurveJob& b) {
  if (a.series != b.series || !(a.xMap == b.xMap) || !(a.yMap == b.yMap) ||
      !exactlyEqual(a.plot, b.plot) || a.scale != b.scale || a.width != b.width ||
      a.target.has_value() != b.target.has_value())
    return false;
  return !a.target ||
         (sameTransform(a.target->device, b.target->device) &&
          a.target->clipBounds == b.target->clipBounds);
}

// Far beyond the window the painter cuts an outline before it rasterises;
// the runs are cut well inside that, but an outline that still reaches
// there is left to it.
constexpr double kReach = 30000.0;

}  // namespace

void CurveShaper::shape(const CurveJob& job, std::vector<CurveRun>& runs) {
  seriesPixels(*job.series, job.xMap, job.yMap, pixels_);
  std::size_t used = 0;
  forEachRun(pixels_, cutFrame(job.plot), run_, [&](const QPolygonF& run) {
    flattenSmooth(run, job.scale, lines_, flattened_);
    if (runs.size() <= used) runs.emplace_back();
    CurveRun& out = runs[used++];
    smoothLineOutline(flattened_, job.width, out.outline);
    out.spans.clear();
    out.direct = false;
    // The painter fills four or five corners that make a rectangle its
    // own way; an outline that small is left to it.
    if (!job.target || out.outline.size() <= 5) return;
    device_.resize(out.outline.size());
    for (int i = 0; i < out.outline.size(); ++i) {
      const QPointF p = job.target->device.map(out.outline[i]);
      if (!(std::abs(p.x()) < kReach && std::abs(p.y()) < kReach)) return;
      device_[i] = p;
    }
    const QRect& bounds = job.target->clipBounds;
    // The painter's spans stop at a column of 32767.
    if (!bounds.isEmpty() && bounds.right() >= 32767) return;
    out.direct = true;
    if (!bounds.isEmpty())
      raster_.rasterise(device_.constData(), static_cast<int>(device_.size()), bounds, out.spans);
  });
  runs.resize(used);
}

CurveBatch::CurveBatch(std::vector<CurveJob> jobs) {
  entries_.reserve(jobs.size());
  for (CurveJob& job : jobs) {
    entries_.push_back(std::make_unique<Entry>());
    entries_.back()->job = std::move(job);
  }
}

CurveBatch::~CurveBatch() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return !helperRunning_; });
}

void CurveBatch::start(QThreadPool& pool) {
  if (entries_.empty()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    helperRunning_ = true;
  }
  pool.start([this] { helperLoop(); });
}

bool CurveBatch::claim(Entry& entry) {
  int expected = kPending;
  return entry.state.compare_exchange_strong(expected, kRunning, std::memory_order_acq_rel);
}

void CurveBatch::finish(Entry& entry) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    entry.state.store(kDone, std::memory_order_release);
  }
  done_.notify_all();
}

void CurveBatch::waitUntilDone(const Entry& entry) {
  // The helper is at most one curve from done: watched for a while first,
  // since going to sleep and being woken costs more than most of that wait.
  const auto until = std::chrono::steady_clock::now() + kWatch;
  while (std::chrono::steady_clock::now() < until)
    for (int i = 0; i < 64; ++i)
      if (entry.state.load(std::memory_order_acquire) == kDone) return;
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] { return entry.state.load(std::memory_order_acquire) == kDone; });
}

void CurveBatch::helperLoop() {
  thread_local CurveShaper shaper;
  // From the last curve back: the painting thread takes them from the
  // first, so that the two meet with as little waiting as can be.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    Entry& entry = **it;
    if (!claim(entry)) continue;
    shaper.shape(entry.job, entry.runs);
    finish(entry);
  }
  // Told under the lock: once it is let go, the batch may be gone.
  const std::lock_guard<std::mutex> lock(mutex_);
  helperRunning_ = false;
  done_.notify_all();
}

const std::vector<CurveRun>* CurveBatch::take(const CurveJob& job, CurveShaper& shaper) {
  for (const std::unique_ptr<Entry>& entry : entries_) {
    if (entry->job.series != job.series) continue;
    if (!sameJob(entry->job, job)) return nullptr;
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
