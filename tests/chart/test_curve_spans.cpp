// Curves worked out on a second thread come out as when the painting thread
// works them out itself, whichever thread gets to each first.
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QThreadPool>

#include "chart/CurveSpans.h"
#include "chart/PaintCache.h"
#include "test_paint_fixture.h"

namespace velmora::chart::testing {
namespace {

double gait(double t) { return 12.0 * std::sin(6.0 * t) * std::exp(-1.5 * t) + 2.0 * t; }

// A smooth curve on the bottom axis; `gapAt` >= 0 puts a null point there,
// so that the line comes in two runs.
Series& addCurve(ChartModel& model, const std::string& name, Argb colour, double lift,
                 int gapAt = -1) {
  Series& curve = model.addSeries(name, name, SeriesKind::Curve, AxisId::Bottom, colour);
  curve.setShowInLegend(false);
  curve.setLine({true, false, 2});
  for (int i = 0; i <= 120; ++i) {
    if (i == gapAt)
      curve.addNull();
    else
      curve.add(i * 60.0 / 120.0, gait(i / 120.0) + lift);
  }
  return curve;
}

bool sameRuns(const std::vector<CurveRun>& a, const std::vector<CurveRun>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t r = 0; r < a.size(); ++r) {
    if (a[r].direct != b[r].direct || a[r].outline != b[r].outline ||
        a[r].spans.size() != b[r].spans.size())
      return false;
    for (std::size_t i = 0; i < a[r].spans.size(); ++i) {
      const CoverageSpan& x = a[r].spans[i];
      const CoverageSpan& y = b[r].spans[i];
      if (x.y != y.y || x.x != y.x || x.length != y.length || x.coverage != y.coverage)
        return false;
    }
  }
  return true;
}

class CurveBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    setUpAxes(model);
    for (int k = 0; k < 6; ++k)
      addCurve(model, "Curve" + std::to_string(k), k % 2 ? kBlue : kGreen, k * 1.5 - 4.0,
               k % 3 == 0 ? 40 + k : -1);
    layout = computeLayout(model, QSizeF(1800, 1100));
    for (int k = 0; k < model.seriesCount(); ++k) jobs.push_back(job(model.series(k)));
    CurveShaper alone;
    for (const CurveJob& j : jobs) {
      expected.emplace_back();
      alone.shape(j, expected.back());
    }
  }

  CurveJob job(const Series& series) const {
    CurveJob j;
    j.series = &series;
    j.xMap = layout.map(AxisId::Bottom);
    j.yMap = layout.map(AxisId::Left);
    j.plot = layout.plot;
    j.scale = 1.0;
    j.width = 2.0;
    j.target = CurveTarget{QTransform(), QRect(0, 0, 1800, 1100)};
    return j;
  }

  ChartModel model;
  ChartLayout layout;
  std::vector<CurveJob> jobs;
  std::vector<std::vector<CurveRun>> expected;
};

TEST_F(CurveBatchTest, EveryCurveComesOutAsWorkedOutAlone) {
  ASSERT_GT(expected[0].size(), 1u) << "the first curve comes in two runs";
  ASSERT_TRUE(expected[1][0].direct);
  // Taken first to last, last to first, and every other one first: the
  // helper and the painting thread meet at different curves each time.
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {0, 2, 4, 1, 3, 5}};
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  CurveShaper shaper;
  for (int round = 0; round < 20; ++round)
    for (const std::vector<int>& order : orders) {
      CurveBatch batch(jobs);
      batch.start(pool);
      for (int k : order) {
        const std::vector<CurveRun>* runs = batch.take(jobs[k], shaper);
        ASSERT_NE(runs, nullptr) << k;
        EXPECT_TRUE(sameRuns(*runs, expected[static_cast<std::size_t>(k)])) << "curve " << k;
      }
    }
}

TEST_F(CurveBatchTest, GivesOnlyTheCurveItWasAskedToWorkOut) {
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  CurveShaper shaper;
  CurveBatch batch({jobs[0], jobs[1]});
  batch.start(pool);

  EXPECT_EQ(batch.take(jobs[2], shaper), nullptr) << "a curve not in the batch";
  CurveJob moved = jobs[0];
  moved.xMap.minimum += 1.0;
  EXPECT_EQ(batch.take(moved, shaper), nullptr) << "another range";
  CurveJob elsewhere = jobs[1];
  elsewhere.target->clipBounds = QRect(0, 0, 900, 1100);
  EXPECT_EQ(batch.take(elsewhere, shaper), nullptr) << "another clip";
  CurveJob finer = jobs[1];
  finer.scale = 2.0;
  EXPECT_EQ(batch.take(finer, shaper), nullptr) << "another scale";

  const std::vector<CurveRun>* runs = batch.take(jobs[1], shaper);
  ASSERT_NE(runs, nullptr);
  EXPECT_TRUE(sameRuns(*runs, expected[1]));
}

TEST_F(CurveBatchTest, ABatchLeftUntakenWaitsForItsHelper) {
  QThreadPool pool;
  pool.setMaxThreadCount(1);
  for (int round = 0; round < 20; ++round) {
    CurveBatch batch(jobs);
    batch.start(pool);
  }
  SUCCEED();
}

// The program's chart with its smooth curves, large enough at each ratio for
// the curves to be shared with a second thread.
class SharedCurvePaintTest : public ::testing::TestWithParam<double> {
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

TEST_P(SharedCurvePaintTest, DrawsWhatAPaintOnOneThreadDraws) {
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
  // shares the curves from there on.
  Series& slowCurve = model.series(model.seriesCount() - 2);
  slowCurve.clear();
  for (int i = 0; i <= 90; ++i) slowCurve.add(i * 60.0 / 90.0, gait(i / 90.0) - 5.0);
  const QImage changed = alone();
  QImage image = blank();
  QPainter painter(&image);
  cache.paint(painter, model, layout, {}, image.format());
  painter.end();
  EXPECT_EQ(image, changed);
  EXPECT_EQ(cache.keptSeriesCount(), model.seriesCount() - 2);
}

INSTANTIATE_TEST_SUITE_P(Ratios, SharedCurvePaintTest, ::testing::Values(1.0, 1.5, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                           return "at_" + std::to_string(static_cast<int>(info.param * 100));
                         });

}  // namespace
}  // namespace velmora::chart::testing
