// Lines worked out on a second thread come out as when the painting thread
// works them out itself, whichever thread gets to each first; dashes read
// back blend into the very pixels the painter draws straight.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include "chart/LineSpans.h"
#include "chart/PaintCache.h"
#include "test_paint_fixture.h"

namespace velmora::chart::testing {
namespace {

double gait(double t) { return 12.0 * std::sin(6.0 * t) * std::exp(-1.5 * t) + 2.0 * t; }

// A line of `steps` + 1 gait samples on the bottom axis, `lift` degrees up;
// `gapAt` >= 0 puts a null point there, so that the line comes in two runs.
Series& addGaitLine(ChartModel& model, const std::string& name, SeriesKind kind, bool dashed,
                    Argb colour, double lift, int gapAt, int steps) {
  Series& line = model.addSeries(name, name, kind, AxisId::Bottom, colour);
  line.setShowInLegend(false);
  line.setLine({true, dashed, 2});
  for (int i = 0; i <= steps; ++i) {
    if (i == gapAt)
      line.addNull();
    else
      line.add(i * 60.0 / steps, gait(static_cast<double>(i) / steps) + lift);
  }
  return line;
}

// A smooth solid curve.
Series& addCurve(ChartModel& model, const std::string& name, Argb colour, double lift,
                 int gapAt = -1) {
  return addGaitLine(model, name, SeriesKind::Curve, false, colour, lift, gapAt, 120);
}

// A dashed line, smooth or straight.
Series& addDashed(ChartModel& model, const std::string& name, SeriesKind kind, Argb colour,
                  double lift, int gapAt = -1) {
  return addGaitLine(model, name, kind, true, colour, lift, gapAt, 60);
}

const QVector<qreal> kDashes = {4.0, 2.0};

// The job a paint at `scale` makes of `series` laid out by `layout`: a pen
// two pixels wide, dashed as kDashes where the series is; no target yet.
LineJob jobFor(const Series& series, const ChartLayout& layout, double scale) {
  LineJob j;
  j.series = &series;
  j.xMap = layout.map(AxisId::Bottom);
  j.yMap = layout.map(AxisId::Left);
  j.plot = layout.plot;
  j.scale = scale;
  j.width = 2.0;
  j.smooth = series.kind() == SeriesKind::Curve;
  if (series.line().dashed) j.dashPattern = kDashes;
  return j;
}

bool sameSpans(const CoverageSpan* a, const CoverageSpan* aEnd, const std::vector<CoverageSpan>& b) {
  if (aEnd - a != static_cast<std::ptrdiff_t>(b.size())) return false;
  for (const CoverageSpan& y : b) {
    const CoverageSpan& x = *a++;
    if (x.y != y.y || x.x != y.x || x.length != y.length || x.coverage != y.coverage) return false;
  }
  return true;
}

bool sameRuns(const std::vector<LineRun>& a, const std::vector<LineRun>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t r = 0; r < a.size(); ++r)
    if (a[r].direct != b[r].direct || a[r].outline != b[r].outline ||
        !sameSpans(a[r].spans.data(), a[r].spans.data() + a[r].spans.size(), b[r].spans))
      return false;
  return true;
}

// Each dash of a dashed line read back on its own, in turn.
std::vector<std::vector<CoverageSpan>> readAlone(LineShaper& shaper, const LineJob& job,
                                                 const std::vector<QLineF>& dashes) {
  std::vector<std::vector<CoverageSpan>> read(dashes.size());
  if (!shaper.beginReading(job)) return read;
  for (std::size_t i = 0; i < dashes.size(); ++i) shaper.readDash(dashes[i], read[i]);
  shaper.endReading();
  return read;
}

class LineBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    setUpAxes(model);
    for (int k = 0; k < 6; ++k)
      addCurve(model, "Curve" + std::to_string(k), k % 2 ? kBlue : kGreen, k * 1.5 - 4.0,
               k % 3 == 0 ? 40 + k : -1);
    addDashed(model, "SmoothDashes", SeriesKind::Curve, kBlue, 1.0);
    addDashed(model, "StraightDashes", SeriesKind::Line, kGreen, -1.0, 25);
    layout = computeLayout(model, QSizeF(1800, 1100));
    for (int k = 0; k < model.seriesCount(); ++k) jobs.push_back(job(model.series(k)));
    LineShaper alone;
    for (const LineJob& j : jobs) {
      expected.emplace_back();
      expectedDashes.emplace_back();
      expectedReads.emplace_back();
      if (j.dashed()) {
        alone.listDashes(j, expectedDashes.back());
        expectedReads.back() = readAlone(alone, j, expectedDashes.back());
      } else {
        alone.shape(j, expected.back());
      }
    }
  }

  LineJob job(const Series& series) const {
    LineJob j = jobFor(series, layout, 1.0);
    const QRect bounds(0, 0, 1800, 1100);
    j.target = LineTarget{QTransform(), QTransform(), QRegion(bounds), QPainter::Antialiasing};
    return j;
  }

  ChartModel model;
  ChartLayout layout;
  std::vector<LineJob> jobs;
  std::vector<std::vector<LineRun>> expected;
  std::vector<std::vector<QLineF>> expectedDashes;
  std::vector<std::vector<std::vector<CoverageSpan>>> expectedReads;
};

TEST_F(LineBatchTest, EveryLineComesOutAsWorkedOutAlone) {
  ASSERT_GT(expected[0].size(), 1u) << "the first curve comes in two runs";
  ASSERT_TRUE(expected[1][0].direct);
  for (std::size_t k : {6u, 7u}) {
    ASSERT_GT(expectedDashes[k].size(), 50u);
    ASSERT_FALSE(expectedReads[k].front().empty());
  }
  // Taken first to last, last to first, and every other one first, the
  // helper starting at either end: the helper and the painting thread meet
  // at different lines, and within a dashed line at different dashes, each
  // time.
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3, 4, 5, 6, 7}, {7, 6, 5, 4, 3, 2, 1, 0}, {0, 2, 4, 6, 1, 3, 5, 7}};
  LineHelper helper;
  LineShaper shaper;
  int frontReads = 0;
  for (int round = 0; round < 40; ++round)
    for (const std::vector<int>& order : orders) {
      LineBatch batch(jobs);
      batch.start(helper, round % 2 ? LineBatch::HelperOrder::FromFirst
                                  : LineBatch::HelperOrder::FromLast);
      for (int k : order) {
        const auto line = static_cast<std::size_t>(k);
        if (!jobs[line].dashed()) {
          EXPECT_EQ(batch.shareDashes(jobs[line], shaper), nullptr) << k;
          const std::vector<LineRun>* runs = batch.take(jobs[line], shaper);
          ASSERT_NE(runs, nullptr) << k;
          EXPECT_TRUE(sameRuns(*runs, expected[line])) << "line " << k;
          continue;
        }
        EXPECT_EQ(batch.take(jobs[line], shaper), nullptr) << k;
        SharedDashes* dashes = batch.shareDashes(jobs[line], shaper);
        ASSERT_NE(dashes, nullptr) << k;
        ASSERT_EQ(dashes->dashes(), expectedDashes[line]) << k;
        // What the painting thread read back while it waited for a curve:
        // the first dashes, as read alone.
        for (int i = 0; i < dashes->frontRead(); ++i)
          EXPECT_TRUE(sameSpans(dashes->frontSpansBegin(i), dashes->frontSpansEnd(i),
                                expectedReads[line][static_cast<std::size_t>(i)]))
              << "line " << k << " dash " << i << " read while waiting";
        frontReads += dashes->frontRead();
        // The painting thread's part: from there on, unbroken.
        int drawn = dashes->frontRead(), from = 0, to = 0;
        while (dashes->claimFront(1 + round % 7, from, to)) {
          ASSERT_EQ(from, drawn);
          ASSERT_GT(to, from);
          drawn = to;
        }
        const int count = static_cast<int>(expectedDashes[line].size());
        ASSERT_EQ(dashes->awaitBack(), drawn) << "the helper's part follows on";
        for (int i = drawn; i < count; ++i)
          EXPECT_TRUE(sameSpans(dashes->spansBegin(i), dashes->spansEnd(i),
                                expectedReads[line][static_cast<std::size_t>(i)]))
              << "line " << k << " dash " << i;
      }
    }
  // Whether the painting thread waited for a curve, and so read dashes
  // back meanwhile, depends on timing; it is told, not required.
  RecordProperty("dashesReadWhileWaiting", frontReads);
}

// The painting thread reads the first dashes back itself while it waits
// (here with no helper at all), draws the next ones, and the rest are read
// from the back: each as read alone, each from exactly one of the three.
TEST_F(LineBatchTest, DashesReadWhileWaitingComeFirstAndAsReadAlone) {
  LineShaper shaper;
  for (std::size_t line : {6u, 7u})
    for (int early : {0, 1, 5, 30}) {
      SCOPED_TRACE(early);
      LineBatch batch({jobs[line]});
      SharedDashes* dashes = batch.shareDashes(jobs[line], shaper);
      ASSERT_NE(dashes, nullptr);
      const int count = static_cast<int>(expectedDashes[line].size());
      for (int i = 0; i < early; ++i) ASSERT_TRUE(dashes->readFromFront(shaper, jobs[line]));
      dashes->endFrontReading(shaper);
      ASSERT_EQ(dashes->frontRead(), early);
      for (int i = 0; i < early; ++i)
        EXPECT_TRUE(sameSpans(dashes->frontSpansBegin(i), dashes->frontSpansEnd(i),
                              expectedReads[line][static_cast<std::size_t>(i)]))
            << "line " << line << " dash " << i;
      int from = 0, to = 0;
      ASSERT_TRUE(dashes->claimFront(count, from, to));
      EXPECT_EQ(from, early);
      EXPECT_EQ(to, count);
      EXPECT_FALSE(dashes->readFromFront(shaper, jobs[line])) << "every dash is claimed";
      EXPECT_EQ(dashes->awaitBack(), count);
    }
}

TEST_F(LineBatchTest, GivesOnlyTheLineItWasAskedToWorkOut) {
  LineHelper helper;
  LineShaper shaper;
  LineBatch batch({jobs[0], jobs[1]});
  batch.start(helper, LineBatch::HelperOrder::FromFirst);

  EXPECT_EQ(batch.take(jobs[2], shaper), nullptr) << "a curve not in the batch";
  LineJob moved = jobs[0];
  moved.xMap.minimum += 1.0;
  EXPECT_EQ(batch.take(moved, shaper), nullptr) << "another range";
  LineJob elsewhere = jobs[1];
  elsewhere.target->clip = QRegion(0, 0, 900, 1100);
  EXPECT_EQ(batch.take(elsewhere, shaper), nullptr) << "another clip";
  LineJob dashed = jobs[1];
  dashed.dashPattern = kDashes;
  EXPECT_EQ(batch.take(dashed, shaper), nullptr) << "dashed";
  LineJob finer = jobs[1];
  finer.scale = 2.0;
  EXPECT_EQ(batch.take(finer, shaper), nullptr) << "another scale";

  const std::vector<LineRun>* runs = batch.take(jobs[1], shaper);
  ASSERT_NE(runs, nullptr);
  EXPECT_TRUE(sameRuns(*runs, expected[1]));
}

TEST_F(LineBatchTest, ABatchLeftUntakenWaitsForItsHelper) {
  LineHelper helper;
  for (int round = 0; round < 20; ++round) {
    LineBatch batch(jobs);
    batch.start(helper, round % 2 ? LineBatch::HelperOrder::FromFirst
                                : LineBatch::HelperOrder::FromLast);
  }
  SUCCEED();
}

// Panning moves a curve by whole pixels: its spans are moved rather than
// worked out again, and blend into the pixels freshly worked out ones give.
// A move off the raster's grid, or one that brings in pixels the spans were
// not worked out for, works them out anew.
TEST_F(LineBatchTest, ACurveMovedByWholePixelsBlendsAsOneWorkedOutAnew) {
  struct Step {
    double x, y;  // where the curve is moved to, device pixels
    bool moved;   // whether its spans are moved there
  };
  struct Case {
    const char* what;
    QRect clip;
    std::vector<std::size_t> lines;  // whose runs all follow `moved`
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"the curves inside the clip", QRect(0, 0, 1800, 1100), {0, 1},
       {{0.0, 0.0, false}, {0.0, 0.0, true}, {4.0, 3.0, true}, {-9.0, 2.0, true},
        {-8.5, 2.0, false}, {-8.5, 2.0, true}, {51.5, -38.0, true}}},
      // A curve that reaches past the clip: its first whole move works the
      // spans out anew, a little past the clip, and the moves after it keep
      // them, until a long one brings in what lay further out.
      {"the curve past the clip", QRect(150, 120, 1200, 800), {1},
       {{0.0, 0.0, false}, {0.0, 0.0, true}, {4.0, 3.0, false}, {-9.0, 2.0, true},
        {-8.5, 2.0, false}, {-8.5, 2.0, true}, {51.5, -38.0, false}, {55.5, -35.0, true},
        {-244.5, -35.0, false}, {-240.5, -32.0, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto blend = [&](const std::vector<LineRun>& runs) {
      QImage image(1800, 1100, QImage::Format_RGB32);
      image.fill(QColor(0xFFFAF0E6));
      for (const LineRun& run : runs) {
        EXPECT_TRUE(run.direct);
        blendSpans(image, run.spans, 0xFF1030C0u, QRegion(c.clip));
      }
      return image;
    };
    for (const std::size_t line : {0u, 1u}) {
      SCOPED_TRACE(line);
      const bool followed =
          std::find(c.lines.begin(), c.lines.end(), line) != c.lines.end();
      LineShaper kept, fresh;
      std::vector<LineRun> keptRuns;
      for (const Step& step : c.steps) {
        SCOPED_TRACE(::testing::Message() << "at " << step.x << ", " << step.y);
        LineJob job = jobs[line];
        job.target->device = QTransform::fromTranslate(step.x, step.y);
        job.target->clip = QRegion(c.clip);
        kept.shape(job, keptRuns);
        std::vector<LineRun> freshRuns;
        fresh.shape(job, freshRuns);
        ASSERT_EQ(fresh.movedRuns(), 0);
        if (followed) {
          EXPECT_EQ(kept.movedRuns(), step.moved ? static_cast<int>(keptRuns.size()) : 0);
        }
        EXPECT_EQ(blend(keptRuns), blend(freshRuns));
      }
    }
  }
}

// A frame's background rows copied by both threads at once, the helper
// joining at different moments, land as one copy lays them; the painting
// thread's part returns only once the helper's bands are in.
TEST(SharedRows, LandAsOneCopyLaysThemWheneverTheHelperJoins) {
  // Large enough that copying it takes either thread a while.
  QImage noise(1600, 1000, QImage::Format_RGB32);
  QRandomGenerator random(20261213);
  for (int y = 0; y < noise.height(); ++y) {
    QRgb* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
    for (int x = 0; x < noise.width(); ++x) line[x] = random.generate() | 0xFF000000u;
  }
  std::vector<QRgb> row(1620);
  for (std::size_t x = 0; x < row.size(); ++x) row[x] = 0xFF000000u | static_cast<QRgb>(x * 2654435761u);
  // Pixel x of a row comes from row[x + 5]; the clip has a hole and a
  // part that reaches only some rows.
  const int originX = -5;
  const QRegion parts =
      QRegion(10, 5, 1580, 800) - QRegion(100, 50, 60, 400) + QRegion(40, 805, 30, 190);
  QImage expected = noise.copy();
  for (const QRect& part : parts)
    for (int y = part.top(); y <= part.bottom(); ++y)
      for (int x = part.left(); x <= part.right(); ++x)
        expected.setPixel(x, y, row[static_cast<std::size_t>(x - originX)]);
  ASSERT_NE(expected, noise);

  // The helper joins at once or a little later; or the painting thread
  // comes later and later, until the helper has claimed every band and is
  // copying its last, the top one, or is done.
  for (int round = 0; round < 64; ++round) {
    SCOPED_TRACE(round);
    const auto helperDelay = std::chrono::microseconds(round < 8 ? round * 10 : 0);
    const auto painterDelay = std::chrono::microseconds(round < 8 ? 0 : (round - 8) * 15);
    QImage image = noise.copy();
    SharedRows rows;
    rows.copyFromBottom();  // nothing open yet: nothing to do
    EXPECT_EQ(image, noise);
    ASSERT_TRUE(rows.open(image, parts, 5, 995, row.data(), static_cast<int>(row.size()),
                          originX));
    EXPECT_FALSE(rows.open(image, parts, 5, 995, row.data(), static_cast<int>(row.size()),
                           originX))
        << "one set a paint";
    std::thread helper([&] {
      std::this_thread::sleep_for(helperDelay);
      rows.copyFromBottom();
    });
    std::this_thread::sleep_for(painterDelay);
    rows.copyFromTop();
    EXPECT_EQ(image, expected);
    helper.join();
  }
}

// Work handed over while the helper looks for it, after it has gone back to
// sleep, while it is kept ready for it (from asleep and from looking), and
// left when it is destroyed, kept ready: every piece done once, in order.
TEST(LineHelper, DoesAllItIsGivenInOrder) {
  std::mutex mutex;
  std::vector<int> done;
  const auto piece = [&](int i) {
    return [&, i] {
      const std::lock_guard<std::mutex> lock(mutex);
      done.push_back(i);
    };
  };
  const auto count = [&] {
    const std::lock_guard<std::mutex> lock(mutex);
    return done.size();
  };
  {
    LineHelper helper;
    // Before its first work there is no helper to keep ready.
    helper.expect();
    for (int i = 0; i < 40; ++i) helper.run(piece(i));
    while (count() < 40) std::this_thread::yield();
    // Asleep again once it has looked for a while.
    std::this_thread::sleep_for(LineHelper::kWatchAfterWork * 2);
    helper.run(piece(40));
    while (count() < 41) std::this_thread::yield();
    std::this_thread::sleep_for(LineHelper::kWatchAfterWork * 2);
    helper.expect();
    std::this_thread::sleep_for(LineHelper::kExpectFor / 4);
    helper.run(piece(41));
    while (count() < 42) std::this_thread::yield();
    // Kept ready past the time it is kept so, and work then.
    helper.expect();
    std::this_thread::sleep_for(LineHelper::kExpectFor * 2);
    helper.run(piece(42));
    while (count() < 43) std::this_thread::yield();
    for (int i = 43; i < 60; ++i) helper.run(piece(i));
    helper.expect();
  }
  ASSERT_EQ(done.size(), 60u);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(done[static_cast<std::size_t>(i)], i);
}

// A dashed line drawn straight by the painter against the same dashes drawn
// as the two threads share them: the first ones straight, the rest read
// back from the painter's own rasteriser, last first, and blended after
// them in turn. Wherever the threads meet, at each ratio, in both window
// formats, within a clip with a hole in it (device pixels), for a smooth
// and a straight line.
struct DashCase {
  double ratio;
  QImage::Format format;
  bool hole;
  SeriesKind kind;
};

class DashSpansTest : public ::testing::TestWithParam<DashCase> {
 protected:
  // Opaque noise on RGB32; on premultiplied ARGB32 any valid pixel, some
  // of them translucent, so that every mistake in the blend shows.
  static QImage noise(QSize size, double ratio, QImage::Format format) {
    QImage image(size * ratio, format);
    QRandomGenerator random(7);
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) {
        const quint32 bits = random.generate();
        const int alpha = format == QImage::Format_RGB32 || (bits & 1) ? 255 : (bits >> 24);
        row[x] = qRgba(static_cast<int>((bits >> 16) & 0xff) * alpha / 255,
                       static_cast<int>((bits >> 8) & 0xff) * alpha / 255,
                       static_cast<int>(bits & 0xff) * alpha / 255, alpha);
      }
    }
    image.setDevicePixelRatio(ratio);
    return image;
  }
};

TEST_P(DashSpansTest, BlendAsThePainterDrawsThemStraight) {
  ensureApplication();
  const DashCase c = GetParam();
  ChartModel model;
  setUpAxes(model);
  const Series& line = addDashed(model, "Dashes", c.kind, 0xFF1030C0, 0.0, 33);
  const QSize size(700, 450);
  const ChartLayout layout = computeLayout(model, QSizeF(size));
  // Whole device pixels at every ratio here.
  QRegion logicalClip(QRect(20, 20, 600, 400));
  if (c.hole) logicalClip -= QRegion(QRect(200, 100, 100, 200));
  QRegion deviceClip;
  for (const QRect& r : logicalClip)
    deviceClip += QRect(QPoint(static_cast<int>(r.left() * c.ratio), static_cast<int>(r.top() * c.ratio)),
                        QSize(static_cast<int>(r.width() * c.ratio), static_cast<int>(r.height() * c.ratio)));

  std::vector<QPointF> pixels;
  seriesPixels(line, layout.map(AxisId::Bottom), layout.map(AxisId::Left), pixels);
  DashWork work;
  std::vector<QLineF> dashes;
  seriesDashes(pixels, layout.plot, c.kind == SeriesKind::Curve, c.ratio, 2.0, kDashes, work,
               dashes);
  const int count = static_cast<int>(dashes.size());
  ASSERT_GT(count, 50);

  LineJob job = jobFor(line, layout, c.ratio);
  const QImage under = noise(size, c.ratio, c.format);
  // The dashes from `from` to `to`, straight, onto `image`.
  const auto drawStraight = [&](QImage& image, int from, int to) {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRegion(logicalClip);
    EXPECT_EQ(painter.deviceTransform().m11(), c.ratio);
    const DevicePixels inDevicePixels(painter, c.ratio);
    job.target = LineTarget{QTransform::fromScale(c.ratio, c.ratio), painter.deviceTransform(),
                            deviceClip, painter.renderHints()};
    painter.setPen(dashPen(QColor(0xFF1030C0u), 2.0 * c.ratio));
    painter.drawLines(dashes.data() + from, to - from);
  };
  QImage straight = under.copy();
  drawStraight(straight, 0, count);

  LineShaper shaper;
  std::vector<QLineF> listed;
  shaper.listDashes(job, listed);
  EXPECT_EQ(listed, dashes);
  for (const int meet : {0, 1, count / 3, count - 1}) {
    QImage shared = under.copy();
    drawStraight(shared, 0, meet);
    std::vector<CoverageSpan> spans;
    std::vector<std::size_t> ends(static_cast<std::size_t>(count));
    ASSERT_TRUE(shaper.beginReading(job));
    for (int i = count - 1; i >= meet; --i) {
      shaper.readDash(dashes[static_cast<std::size_t>(i)], spans);
      ends[static_cast<std::size_t>(i)] = spans.size();
    }
    shaper.endReading();
    for (int i = meet; i < count; ++i) {
      const std::size_t begin = i + 1 < count ? ends[static_cast<std::size_t>(i + 1)] : 0;
      blendClippedSpans(shared, spans.data() + begin, spans.data() + ends[static_cast<std::size_t>(i)],
                        0xFF1030C0u);
    }
    EXPECT_EQ(shared, straight) << "meeting at dash " << meet << " of " << count;
  }
}

// Through a mapping that scales, the painter widens the pen by the scale
// and the raster of our own does not stand for it: each dash is drawn
// alone on a blank image and read back, and blended in turn gives the
// painter's own picture of the dashes.
TEST(DashSpans, ThroughAScalingMappingReadBackAsThePainterDrawsThem) {
  ensureApplication();
  ChartModel model;
  setUpAxes(model);
  const Series& line = addDashed(model, "Dashes", SeriesKind::Curve, 0xFF1030C0, 0.0, 33);
  const QSize size(700, 450);
  const ChartLayout layout = computeLayout(model, QSizeF(size));
  LineJob job = jobFor(line, layout, 1.0);
  const QTransform scaling = QTransform::fromScale(1.25, 1.25);
  const QRegion clip = QRegion(QRect(QPoint(0, 0), size * 1.25)) - QRegion(200, 150, 120, 90);
  job.target = LineTarget{QTransform(), scaling, clip, QPainter::Antialiasing};
  ASSERT_FALSE(LineShaper::rasterisesDashes(job));

  LineShaper shaper;
  std::vector<QLineF> dashes;
  shaper.listDashes(job, dashes);
  ASSERT_GT(dashes.size(), 50u);
  QImage straight(size * 1.25, QImage::Format_RGB32);
  straight.fill(QColor(0xF0, 0xF4, 0xE8));
  QImage read = straight.copy();
  {
    QPainter painter(&straight);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRegion(clip);
    painter.setTransform(scaling);
    painter.setPen(dashPen(QColor(0xFF1030C0u), 2.0));
    painter.drawLines(dashes.data(), static_cast<int>(dashes.size()));
  }
  ASSERT_TRUE(shaper.beginReading(job));
  std::vector<CoverageSpan> spans;
  for (const QLineF& dash : dashes) {
    spans.clear();
    shaper.readDash(dash, spans);
    blendClippedSpans(read, spans.data(), spans.data() + spans.size(), 0xFF1030C0u);
  }
  shaper.endReading();
  EXPECT_EQ(read, straight);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DashSpansTest,
    ::testing::Values(DashCase{1.0, QImage::Format_RGB32, true, SeriesKind::Line},
                      DashCase{1.0, QImage::Format_ARGB32_Premultiplied, false, SeriesKind::Curve},
                      DashCase{1.5, QImage::Format_RGB32, false, SeriesKind::Line},
                      DashCase{1.5, QImage::Format_ARGB32_Premultiplied, false, SeriesKind::Curve},
                      DashCase{2.0, QImage::Format_RGB32, true, SeriesKind::Curve},
                      DashCase{2.0, QImage::Format_ARGB32_Premultiplied, true, SeriesKind::Line}),
    [](const ::testing::TestParamInfo<DashCase>& info) {
      const DashCase& c = info.param;
      return "at_" + std::to_string(static_cast<int>(c.ratio * 100)) +
             (c.format == QImage::Format_RGB32 ? "_rgb32" : "_argb32pm") +
             (c.hole ? "_holed" : "") + (c.kind == SeriesKind::Curve ? "_smooth" : "_straight");
    });

// The program's chart with its smooth curves, large enough at each ratio for
// the lines to be shared with a second thread.
class SharedLinePaintTest : public ::testing::TestWithParam<double> {
 protected:
  void SetUp() override {
    ensureApplication();
    setUpChart(model);
    for (int i = 0; i < 53; ++i) model.series(kFast).add(i, gait(i / 52.0));
    for (int k = 0; k < 20; ++k) model.series(kNormFast).add(k * 52.0 / 19.0, gait(k / 19.0));
    addCurve(model, "Series7", kBlue, 0.0, 70);
    addCurve(model, "Series8", kGreen, -3.0);
    // Translucent: left to the painter, in its turn among the others.
    addCurve(model, "Faint", 0x80FF0000, 3.0).setTransparency(40);
    // Last, so that the helper starts with them.
    addDashed(model, "SmoothDashes", SeriesKind::Curve, 0xFF806000, 4.0);
    addDashed(model, "StraightDashes", SeriesKind::Line, 0xFF008080, -4.0, 20);
  }

  QImage blank() const { return blankImage(kSize, GetParam()); }

  // Part by part on this thread alone, as a paint that shares nothing.
  QImage alone() const {
    QImage image = blank();
    QPainter painter(&image);
    ChartPainter chart;
    const ChartLayout layout = computeLayout(model, QSizeF(kSize));
    chart.paintFrame(painter, model, layout);
    chart.paintSeriesRange(painter, model, layout, 0, model.seriesCount());
    chart.paintTop(painter, model, layout, {});
    return image;
  }

  static constexpr QSize kSize = QSize(1600, 1000);
  ChartModel model;
};

TEST_P(SharedLinePaintTest, DrawsWhatAPaintOnOneThreadDraws) {
  const QImage reference = alone();
  const ChartLayout layout = computeLayout(model, QSizeF(kSize));
  ASSERT_GE(layout.plot.width() * layout.plot.height() * GetParam() * GetParam(), 1.0e6)
      << "the plot is large enough to share its curves";

  ChartPainter chart;
  for (int round = 0; round < 5; ++round) {
    QImage image = blank();
    QPainter painter(&image);
    chart.paint(painter, model, layout);
    painter.end();
    ASSERT_EQ(image, reference) << "round " << round;
  }

  // Through the kept picture: drawn into it, then over a copy of it.
  PaintCache cache;
  for (int round = 0; round < 3; ++round) {
    QImage image = blank();
    QPainter painter(&image);
    cache.paint(painter, model, layout, {}, image.format());
    painter.end();
    ASSERT_EQ(image, reference) << "cached round " << round;
  }
  // A curve refilled: the picture keeps what lies below it, and the paint
  // shares the lines from there on.
  Series& slowCurve = model.series(model.seriesCount() - 4);
  slowCurve.clear();
  for (int i = 0; i <= 90; ++i) slowCurve.add(i * 60.0 / 90.0, gait(i / 90.0) - 5.0);
  const QImage changed = alone();
  QImage image = blank();
  QPainter painter(&image);
  cache.paint(painter, model, layout, {}, image.format());
  painter.end();
  EXPECT_EQ(image, changed);
  EXPECT_EQ(cache.keptSeriesCount(), model.seriesCount() - 4);
}

INSTANTIATE_TEST_SUITE_P(Ratios, SharedLinePaintTest, ::testing::Values(1.0, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return "at_" + std::to_string(static_cast<int>(info.param * 100));
                         });

}  // namespace
}  // namespace velmora::chart::testing
