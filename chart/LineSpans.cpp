#include "chart/LineSpans.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include <QThread>

#include "chart/ChartLayout.h"
#include "chart/StrokeGeometry.h"
#include "chart/WideLineRaster.h"

namespace velmora::chart {

namespace {

// A moment's pause in a loop that waits for another thread.
inline void spinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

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

bool twoCores() {
  static const bool two = QThread::idealThreadCount() > 1;
  return two;
}

QPen dashPen(const QBrush& brush, double width) {
  return QPen(brush, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

namespace {

// The pixels a polygon in device pixels can cover.
QRect reachOf(const QPolygonF& polygon) { return polygon.boundingRect().toAlignedRect(); }

// Whether the spans of `run`'s last outline, moved by `move`, stand for
// its new outline within `clip`: every pixel the new outline can cover
// there must lie, moved back, where they were worked out.
bool spansReach(const LineRun& run, const QPolygonF& last, QPoint move, const QRect& clip) {
  const QRect needed = clip.translated(-move) & reachOf(last);
  return needed.isEmpty() || run.spansBounds.contains(needed);
}

}  // namespace

void LineShaper::shape(const LineJob& job, std::vector<LineRun>& runs) {
  movedRuns_ = 0;
  seriesPixels(*job.series, job.xMap, job.yMap, pixels_);
  std::size_t used = 0;
  forEachRun(pixels_, cutFrame(job.plot), run_, [&](const QPolygonF& run) {
    flattenSmooth(run, job.scale, lines_, flattened_);
    if (runs.size() <= used) runs.emplace_back();
    LineRun& out = runs[used++];
    smoothLineOutline(flattened_, job.width, out.outline);
    out.direct = false;
    // The run's last outline, for its spans to be moved.
    std::swap(device_, out.device);
    const auto noSpans = [&] {
      out.spans.clear();
      out.spansBounds = QRect();
    };
    // The painter fills four or five corners that make a rectangle its
    // own way; an outline that small is left to it.
    if (!job.target || out.outline.size() <= 5) return noSpans();
    out.device.resize(out.outline.size());
    for (int i = 0; i < out.outline.size(); ++i) {
      const QPointF p = job.target->device.map(out.outline[i]);
      if (!(std::abs(p.x()) < kReach && std::abs(p.y()) < kReach)) return noSpans();
      out.device[i] = p;
    }
    const QRect bounds = job.target->clipBounds();
    // The painter's spans stop at a column of 32767.
    if (!bounds.isEmpty() && bounds.right() >= 32767) return noSpans();
    out.direct = true;
    if (bounds.isEmpty()) return noSpans();
    std::optional<QPoint> move;
    if (!out.spansBounds.isEmpty()) move = wholePixelMove(device_, out.device);
    if (move && spansReach(out, device_, *move, bounds)) {
      for (CoverageSpan& span : out.spans) {
        span.x += move->x();
        span.y += move->y();
      }
      out.spansBounds.translate(*move);
      ++movedRuns_;
      return;
    }
    // While the run is being moved, its spans are worked out a little
    // beyond the clip where it reaches, so that the next moves keep them.
    const QRect around = bounds.adjusted(-kMoveReach, -kMoveReach, kMoveReach, kMoveReach);
    out.spansBounds = move ? bounds.united(reachOf(out.device) & around) : bounds;
    raster_.rasterise(out.device.constData(), static_cast<int>(out.device.size()),
                      out.spansBounds, out.spans);
  });
  runs.resize(used);
}

void LineShaper::listDashes(const LineJob& job, std::vector<QLineF>& dashes) {
  dashes.clear();
  if (job.target && job.target->clipBounds().isEmpty()) return;
  seriesPixels(*job.series, job.xMap, job.yMap, pixels_);
  seriesDashes(pixels_, job.plot, job.smooth, job.scale, job.width, job.dashPattern, dashWork_,
               dashes);
}

bool LineShaper::rasterisesDashes(const LineJob& job) {
  // The painter's own line rasteriser takes a flat-capped pen wider than a
  // pixel, antialiased, through a mapping that does not scale.
  return job.target && job.target->hints.testFlag(QPainter::Antialiasing) &&
         job.target->dashDevice.type() <= QTransform::TxTranslate && job.width * job.scale > 1.0;
}

bool LineShaper::beginReading(const LineJob& job) {
  const LineTarget& target = *job.target;
  readBounds_ = target.clipBounds();
  if (readBounds_.isEmpty()) return false;
  const double width = job.width * job.scale;
  readMapping_ = target.dashDevice;
  readWidth_ = width;
  if (rasterisesDashes(job)) {
    readClip_ = target.clip.rectCount() > 1 ? std::optional<QRegion>(target.clip) : std::nullopt;
    return true;
  }
  const QSize reach(readBounds_.right() + 1, readBounds_.bottom() + 1);
  if (scratch_.width() < reach.width() || scratch_.height() < reach.height()) {
    scratch_ = QImage(reach.expandedTo(scratch_.size()), QImage::Format_Alpha8);
    scratch_.fill(0);
  }
  // A dash covers nothing further than half its width from its ends.
  readMargin_ = width / 2.0 + 2.0;
  reader_.emplace(&scratch_);
  reader_->setRenderHints(target.hints);
  reader_->setClipRegion(target.clip);
  reader_->setTransform(target.dashDevice);
  reader_->setPen(dashPen(Qt::white, width));
  return true;
}

void LineShaper::readDash(const QLineF& dash, std::vector<CoverageSpan>& spans) {
  if (!reader_) {
    const std::size_t first = spans.size();
    const QLineF device = readMapping_.map(dash);
    rasteriseWideLine(device.p1(), device.p2(), readWidth_, readBounds_, spans);
    // Within a clip of one rectangle the raster keeps to it already.
    if (readClip_) cutSpansTo(spans, first, *readClip_);
    return;
  }
  reader_->drawLine(dash);
  const QRectF reached = QRectF(readMapping_.map(dash.p1()), readMapping_.map(dash.p2()))
                             .normalized()
                             .adjusted(-readMargin_, -readMargin_, readMargin_, readMargin_);
  takeDash(reached.toAlignedRect() & readBounds_, spans);
}

void LineShaper::endReading() {
  reader_.reset();
  readClip_.reset();
}

void LineShaper::takeDash(const QRect& area, std::vector<CoverageSpan>& spans) {
  if (area.isEmpty()) return;
  uchar* const bits = const_cast<uchar*>(scratch_.constBits());
  const qsizetype stride = scratch_.bytesPerLine();
  const int end = area.right() + 1;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    uchar* const row = bits + y * stride;
    int x = area.left();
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
      if (coverage == 0) {
        ++x;
        continue;
      }
      int runEnd = x + 1;
      while (runEnd < end && row[runEnd] == coverage) ++runEnd;
      std::memset(row + x, 0, static_cast<std::size_t>(runEnd - x));
      appendSpan(spans, y, x, runEnd - x, coverage);
      x = runEnd;
    }
  }
}

void SharedDashes::open(LineShaper& shaper, const LineJob& job, std::vector<CoverageSpan>& spans) {
  shaper.listDashes(job, dashes_);
  const std::size_t count = dashes_.size();
  spanBegins_.assign(count, 0);
  spanEnds_.assign(count, 0);
  spans_ = &spans;
  spans.clear();
  frontRead_ = 0;
  frontSpans_.clear();
  readFrom_.store(static_cast<int>(count), std::memory_order_relaxed);
  claims_.reset(static_cast<std::uint32_t>(count));
  listed_.store(true, std::memory_order_release);
}

void SharedDashes::awaitListed() const {
  // Listing takes a few microseconds: not worth a sleep.
  while (!listed_.load(std::memory_order_acquire)) std::this_thread::yield();
}

bool SharedDashes::claimFront(int most, int& from, int& to) {
  std::uint32_t first = 0, last = 0;
  if (!claims_.claim(true, static_cast<std::uint32_t>(most), first, last)) return false;
  from = static_cast<int>(first);
  to = static_cast<int>(last);
  return true;
}

int SharedDashes::awaitBack() const {
  const auto back = static_cast<int>(claims_.backStart());
  // The helper is at most one dash from done.
  while (readFrom_.load(std::memory_order_acquire) > back) std::this_thread::yield();
  return back;
}

void EndClaims::reset(std::uint32_t count) {
  unclaimed_.store(pack(0, count), std::memory_order_relaxed);
}

bool EndClaims::claim(bool fromFront, std::uint32_t most, std::uint32_t& first,
                      std::uint32_t& last) {
  std::uint64_t now = unclaimed_.load(std::memory_order_acquire);
  for (;;) {
    const auto front = static_cast<std::uint32_t>(now >> 32);
    const auto back = static_cast<std::uint32_t>(now);
    if (front >= back) return false;
    first = fromFront ? front : back - std::min(back - front, most);
    last = fromFront ? front + std::min(back - front, most) : back;
    const std::uint64_t left = fromFront ? pack(last, back) : pack(front, first);
    if (unclaimed_.compare_exchange_weak(now, left, std::memory_order_acq_rel)) return true;
  }
}

std::uint32_t EndClaims::backStart() const {
  return static_cast<std::uint32_t>(unclaimed_.load(std::memory_order_acquire));
}

void SharedDashes::readInto(LineShaper& shaper, std::uint32_t dash,
                            std::vector<CoverageSpan>& spans, bool reading) {
  spanBegins_[dash] = static_cast<std::uint32_t>(spans.size());
  if (reading) shaper.readDash(dashes_[dash], spans);
  spanEnds_[dash] = static_cast<std::uint32_t>(spans.size());
}

void SharedDashes::readFromBack(LineShaper& shaper, const LineJob& job) {
  std::uint32_t dash = 0, end = 0;
  if (!claims_.claim(false, 1, dash, end)) return;
  const bool reading = shaper.beginReading(job);
  do {
    readInto(shaper, dash, *spans_, reading);
    readFrom_.store(static_cast<int>(dash), std::memory_order_release);
  } while (claims_.claim(false, 1, dash, end));
  if (reading) shaper.endReading();
}

bool SharedDashes::readFromFront(LineShaper& shaper, const LineJob& job) {
  std::uint32_t dash = 0, end = 0;
  if (!claims_.claim(true, 1, dash, end)) return false;
  if (!frontReading_) {
    frontReadable_ = shaper.beginReading(job);
    frontReading_ = true;
  }
  readInto(shaper, dash, frontSpans_, frontReadable_);
  frontRead_ = static_cast<int>(dash) + 1;
  return true;
}

void SharedDashes::endFrontReading(LineShaper& shaper) {
  if (frontReading_ && frontReadable_) shaper.endReading();
  frontReading_ = false;
}

bool SharedRows::open(QImage& image, const QRegion& parts, int top, int bottom,
                      const QRgb* row, int rowLength, int originX) {
  if (open_.load(std::memory_order_relaxed) || bottom <= top) return false;
  image_ = &image;
  parts_.assign(parts.begin(), parts.end());
  row_.assign(row, row + rowLength);
  originX_ = originX;
  top_ = top;
  claims_.reset(static_cast<std::uint32_t>(bottom - top));
  open_.store(true, std::memory_order_release);
  return true;
}

bool SharedRows::claim(bool fromTop, int& from, int& to) {
  std::uint32_t first = 0, last = 0;
  if (!claims_.claim(fromTop, kBand, first, last)) return false;
  from = top_ + static_cast<int>(first);
  to = top_ + static_cast<int>(last);
  return true;
}

void SharedRows::copy(int from, int to) const {
  for (const QRect& part : parts_) {
    const int last = std::min(to, part.bottom() + 1);
    const QRgb* source = row_.data() + (part.left() - originX_);
    const auto bytes = static_cast<std::size_t>(part.width()) * sizeof(QRgb);
    for (int y = std::max(from, part.top()); y < last; ++y)
      std::memcpy(pixelRow(*image_, y) + part.left(), source, bytes);
  }
}

void SharedRows::copyFromTop() {
  int from = 0, to = 0;
  while (claim(true, from, to)) copy(from, to);
  // The helper is at most a band from done.
  while (helping_.load(std::memory_order_acquire) != 0) std::this_thread::yield();
}

void SharedRows::copyFromBottom() {
  if (!open_.load(std::memory_order_acquire)) return;
  int from = 0, to = 0;
  // Counted before the claim, so that the painting thread, once it finds
  // every band claimed, also finds this one being copied.
  helping_.fetch_add(1, std::memory_order_acq_rel);
  while (claim(false, from, to)) copy(from, to);
  helping_.fetch_sub(1, std::memory_order_acq_rel);
}

LineBatch::LineBatch(std::vector<LineJob> jobs, std::vector<std::vector<LineRun>> spare) {
  entries_.reserve(jobs.size());
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    entries_.push_back(std::make_unique<Entry>());
    entries_.back()->job = std::move(jobs[i]);
    if (i < spare.size()) entries_.back()->runs = std::move(spare[i]);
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

LineHelper::~LineHelper() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void LineHelper::run(std::function<void()> work) {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { loop(); });
      } catch (const std::system_error&) {
        lock.unlock();
        work();
        return;
      }
    }
    work_.push_back(std::move(work));
    pending_.store(true, std::memory_order_release);
  }
  // Only a sleeping helper is woken; one that is looking finds the work.
  wake_.notify_one();
}

void LineHelper::loop() {
  using Clock = std::chrono::steady_clock;
  std::unique_lock<std::mutex> lock(mutex_);
  auto watchUntil = Clock::time_point::min();
  for (;;) {
    // Work given before it was told to stop is done first: a batch waits
    // for it.
    if (!work_.empty()) {
      const std::function<void()> work = std::move(work_.front());
      work_.pop_front();
      pending_.store(!work_.empty(), std::memory_order_relaxed);
      lock.unlock();
      work();
      lock.lock();
      watchUntil = Clock::now() + kWatchAfterWork;
    } else if (stopping_) {
      return;
    } else if (const auto until = expectedUntil(); Clock::now() < until) {
      lock.unlock();
      while (!pending_.load(std::memory_order_acquire) && !stopping_ && Clock::now() < until)
        for (int i = 0; i < 32; ++i) spinPause();
      lock.lock();
    } else if (Clock::now() < watchUntil) {
      lock.unlock();
      std::this_thread::sleep_for(kLookEvery);
      lock.lock();
    } else {
      wake_.wait(lock, [this] {
        return stopping_ || !work_.empty() || Clock::now() < expectedUntil();
      });
    }
  }
}

void LineHelper::expect() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) return;
    const auto until = std::chrono::steady_clock::now() + kExpectFor;
    expectUntil_.store(until.time_since_epoch().count(), std::memory_order_release);
  }
  wake_.notify_one();
}

void LineBatch::start(LineHelper& helper, HelperOrder order) {
  if (entries_.empty()) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    helperRunning_ = true;
  }
  helper.run([this, order] { helperLoop(order); });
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

void LineBatch::waitUntilDone(const Entry& entry, LineShaper& shaper) {
  // A dash read back now need not be drawn later: blending it then costs
  // about a third of drawing it, and the time is otherwise spent waiting.
  const auto at = std::find_if(entries_.begin(), entries_.end(),
                               [&](const std::unique_ptr<Entry>& e) { return e.get() == &entry; });
  const auto dashed = std::find_if(
      at, entries_.end(), [](const std::unique_ptr<Entry>& e) { return e->job.dashed(); });
  if (dashed != entries_.end() && entry.state.load(std::memory_order_acquire) != kDone) {
    SharedDashes& dashes = openDashes(**dashed, shaper);
    while (entry.state.load(std::memory_order_acquire) != kDone &&
           dashes.readFromFront(shaper, (*dashed)->job)) {
    }
    dashes.endFrontReading(shaper);
  }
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
    // The background's rows come first: every line is drawn over them.
    rows_.copyFromBottom();
    if (entry.job.dashed()) {
      openDashes(entry, shaper).readFromBack(shaper, entry.job);
      return;
    }
    if (!claim(entry)) return;
    shaper.shape(entry.job, entry.runs);
    finish(entry);
  };
  // The curves first: reading a dash back costs the helper far more than
  // drawing it costs the painting thread, while a curve costs either
  // about the same. Then the dashed lines from the last, which the
  // painting thread reaches latest.
  if (order == HelperOrder::FromFirst) {
    for (const std::unique_ptr<Entry>& entry : entries_)
      if (!entry->job.dashed()) work(*entry);
  } else {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
      if (!(*it)->job.dashed()) work(**it);
  }
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
    if ((*it)->job.dashed()) work(**it);
  // Told under the lock: once it is let go, the batch may be gone.
  const std::lock_guard<std::mutex> lock(mutex_);
  helperRunning_ = false;
  done_.notify_all();
}

void LineBatch::shapeAhead(const Entry& awaited, LineShaper& shaper) {
  bool after = false;
  for (const std::unique_ptr<Entry>& entry : entries_) {
    if (entry.get() == &awaited) {
      after = true;
      continue;
    }
    if (!after || entry->job.dashed() || !claim(*entry)) continue;
    shaper.shape(entry->job, entry->runs);
    entry->state.store(kDone, std::memory_order_release);
    return;
  }
}

LineBatch::Entry* LineBatch::find(const LineJob& job) {
  for (const std::unique_ptr<Entry>& entry : entries_)
    if (entry->job.series == job.series) return sameJob(entry->job, job) ? entry.get() : nullptr;
  return nullptr;
}

const std::vector<LineRun>* LineBatch::take(const LineJob& job, LineShaper& shaper) {
  Entry* entry = find(job);
  if (!entry || entry->job.dashed()) return nullptr;
  if (claim(*entry)) {
    shaper.shape(entry->job, entry->runs);
    entry->state.store(kDone, std::memory_order_release);
  } else {
    if (entry->state.load(std::memory_order_acquire) != kDone) shapeAhead(*entry, shaper);
    waitUntilDone(*entry, shaper);
  }
  return &entry->runs;
}

SharedDashes* LineBatch::shareDashes(const LineJob& job, LineShaper& shaper) {
  Entry* entry = find(job);
  if (!entry || !entry->job.dashed()) return nullptr;
  return &openDashes(*entry, shaper);
}

SharedDashes& LineBatch::openDashes(Entry& entry, LineShaper& shaper) {
  if (claim(entry)) {
    entry.runs.resize(1);
    entry.runs.front().spansBounds = QRect();  // its spans become the dashes
    entry.dashes.open(shaper, entry.job, entry.runs.front().spans);
  } else {
    entry.dashes.awaitListed();
  }
  return entry.dashes;
}

}  // namespace velmora::chart
