// A paint through the cache gives the very pixels of a fresh paint, whatever
// changed since the picture it keeps was drawn.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <QThread>

#include "chart/PaintCache.h"
#include "test_paint_fixture.h"

namespace velmora::chart::testing {
namespace {

// The gait-like curve the fixture's series are filled with.
double wave(double t) { return 10.0 * std::sin(6.0 * t) * std::exp(-t); }

void fill(ChartModel& model) {
  for (int i = 0; i < 53; ++i) model.series(kFast).add(i, wave(i / 52.0), std::to_string(i + 1));
  for (int k = 0; k < 5; ++k) model.series(kSlow).addNull();
  for (int i = 0; i < 61; ++i) model.series(kSlow).add(i + 5, wave(i / 60.0) - 1.0);
  for (int k = 0; k < 20; ++k) {
    model.series(kNormFast).add(k * 52.0 / 19.0, wave(k / 19.0));
    model.series(kNormSlow).add(5 + k * 60.0 / 19.0, wave(k / 19.0) - 1.0);
  }
}

QImage freshPaint(const ChartModel& model, QSize size, double dpr) {
  QImage image = blankImage(size, dpr);
  QPainter painter(&image);
  ChartPainter().paint(painter, model, computeLayout(model, QSizeF(size)));
  return image;
}

struct Change {
  const char* what;
  std::function<void(ChartModel&)> apply;
  QSize size = QSize(1000, 600);  // the window's size after the change
  double dpr = 0.0;               // the display scale after it; 0: unchanged
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.what; }

const Change kChanges[] = {
    {"a later series refilled with other points",
     [](ChartModel& m) {
       Series& s = m.series(kNormSlow);
       s.clear();
       for (int k = 0; k < 12; ++k) s.add(5 + k * 60.0 / 11.0, wave(k / 11.0));
     }},
    {"the first series refilled with other points",
     [](ChartModel& m) {
       Series& s = m.series(kFast);
       s.clear();
       for (int i = 0; i < 53; ++i) s.add(i, -wave(i / 52.0));
     }},
    {"a series refilled with the points it had",
     [](ChartModel& m) {
       Series& s = m.series(kFast);
       std::vector<ChartPoint> points = s.points();
       s.clear();
       for (const ChartPoint& p : points) s.add(p.x, p.y, p.label, p.colour);
     }},
    {"a series refilled with one point fewer",
     [](ChartModel& m) {
       Series& s = m.series(kFast);
       std::vector<ChartPoint> points = s.points();
       s.clear();
       for (std::size_t i = 0; i + 1 < points.size(); ++i)
         s.add(points[i].x, points[i].y, points[i].label, points[i].colour);
     }},
    {"a series hidden", [](ChartModel& m) { m.series(kSlow).setActive(false); }},
    {"a hidden series shown",
     [](ChartModel& m) {
       m.series(kNormFast).setActive(false);
       m.series(kNormFast).setActive(true);
     }},
    {"a line made transparent", [](ChartModel& m) { m.series(kNormFast).setTransparency(100); }},
    {"a marker restyled",
     [](ChartModel& m) {
       MarkerStyle marker = m.series(kFast).marker();
       marker.halfWidth = 3;
       m.series(kFast).setMarker(marker);
     }},
    {"an axis bound", [](ChartModel& m) { m.BottomAxis().SetMaximum(52.0); }},
    {"an axis' label colour", [](ChartModel& m) { m.TopAxis().setLabelColour(0xFFF0F0F0); }},
    {"a zoom", [](ChartModel& m) { m.zoomTo({{{-5, 5}, {10, 30}, {12, 34}, {0, 0}}}); }},
    {"a resize", [](ChartModel&) {}, QSize(900, 640)},
    {"a display-scale change", [](ChartModel&) {}, QSize(1000, 600), 2.0},
    {"nothing", [](ChartModel&) {}},
};

class PaintCacheTest : public ::testing::TestWithParam<std::tuple<Change, double>> {
 protected:
  void SetUp() override {
    ensureApplication();
    setUpChart(model);
    fill(model);
  }

  QImage cachedPaint(QSize size, double dpr) {
    QImage image = blankImage(size, dpr);
    QPainter painter(&image);
    cache.paint(painter, model, computeLayout(model, QSizeF(size)), {}, image.format());
    return image;
  }

  ChartModel model;
  PaintCache cache;
};

TEST_P(PaintCacheTest, ACachedPaintAfterAChangeEqualsAFreshOne) {
  const auto& [change, dpr] = GetParam();
  const QSize size(1000, 600);
  // Two paints of one picture: the second keeps the frame and every series.
  cachedPaint(size, dpr);
  ASSERT_EQ(cachedPaint(size, dpr), freshPaint(model, size, dpr));
  ASSERT_EQ(cache.keptSeriesCount(), model.seriesCount());

  change.apply(model);
  const double after = change.dpr > 0.0 ? change.dpr : dpr;
  const QImage fresh = freshPaint(model, change.size, after);
  EXPECT_EQ(cachedPaint(change.size, after), fresh);
  // Once more: now the cache may keep the new picture, and must still agree.
  EXPECT_EQ(cachedPaint(change.size, after), fresh);
  EXPECT_EQ(cachedPaint(change.size, after), fresh);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, PaintCacheTest, ::testing::Combine(::testing::ValuesIn(kChanges),
                                                ::testing::Values(1.0, 1.5, 2.0)),
    [](const ::testing::TestParamInfo<std::tuple<Change, double>>& info) {
      std::string name = std::get<0>(info.param).what;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      const double dpr = std::get<1>(info.param);
      return name + "_at_" + std::to_string(static_cast<int>(dpr * 100));
    });

TEST(PaintCache, KeepsOnlyTheSeriesBeforeTheFirstThatChanged) {
  ensureApplication();
  ChartModel model;
  setUpChart(model);
  fill(model);
  PaintCache cache;
  const auto paint = [&] {
    QImage image = blankImage(QSize(1000, 600), 1.0);
    QPainter painter(&image);
    cache.paint(painter, model, computeLayout(model, QSizeF(1000, 600)), {}, image.format());
  };
  paint();
  EXPECT_EQ(cache.keptSeriesCount(), 0) << "nothing is kept after a single paint";
  paint();
  EXPECT_EQ(cache.keptSeriesCount(), model.seriesCount());
  model.series(kNormFast).setTransparency(50);
  paint();
  EXPECT_EQ(cache.keptSeriesCount(), kNormFast);
  // Unchanged since, the series join the kept picture at the next paint.
  paint();
  EXPECT_EQ(cache.keptSeriesCount(), model.seriesCount());
  // A painter that cannot take the kept image one to one keeps nothing.
  QImage image = blankImage(QSize(1000, 600), 1.0);
  QPainter painter(&image);
  painter.setOpacity(0.5);
  cache.paint(painter, model, computeLayout(model, QSizeF(1000, 600)), {}, image.format());
  EXPECT_EQ(cache.keptSeriesCount(), 0);
}

// Showing or hiding a series lays the chart out anew; where the frame comes
// out the same, the kept picture of it stays.
TEST(PaintCache, KeepsTheFrameWhileItIsLaidOutAndStyledAlike) {
  ensureApplication();
  ChartModel model;
  setUpChart(model);
  fill(model);
  PaintCache cache;
  QImage image = blankImage(QSize(1000, 600), 1.0);
  const auto paint = [&] {
    QPainter painter(&image);
    cache.paint(painter, model, computeLayout(model, QSizeF(1000, 600)), {}, image.format());
  };
  paint();
  paint();
  ASSERT_EQ(cache.keptSeriesCount(), model.seriesCount());

  model.series(kNormFast).setActive(false);
  paint();
  EXPECT_EQ(cache.keptSeriesCount(), kNormFast) << "the frame and the series before stay";
  EXPECT_EQ(image, freshPaint(model, QSize(1000, 600), 1.0));
  model.series(kNormFast).setActive(true);
  paint();
  EXPECT_EQ(cache.keptSeriesCount(), kNormFast);
  EXPECT_EQ(image, freshPaint(model, QSize(1000, 600), 1.0));

  // A new look of an axis or a new range is another frame.
  const std::pair<const char*, std::function<void()>> others[] = {
      {"label colour", [&] { model.TopAxis().setLabelColour(0xFFF0F0F0); }},
      {"range", [&] { model.BottomAxis().SetMaximum(52.0); }},
  };
  for (const auto& [what, change] : others) {
    paint();
    paint();
    ASSERT_EQ(cache.keptSeriesCount(), model.seriesCount()) << what;
    change();
    paint();
    EXPECT_EQ(cache.keptSeriesCount(), 0) << what;
    EXPECT_EQ(image, freshPaint(model, QSize(1000, 600), 1.0)) << what;
  }
}


// A large paint goes in two bands at once, each through a painter of its
// own clipped to it. Dashes that cross the split, glyphs, marks and text
// cut in two: wherever the split falls, every pixel is what one painter
// draws over the whole chart.
TEST(PaintCache, PaintsInBandsWhatOnePainterDrawsWhereverTheySplit) {
  if (QThread::idealThreadCount() < 2) GTEST_SKIP() << "bands are painted on two cores only";
  ensureApplication();
  ChartModel model;
  setUpChart(model);
  fill(model);
  MarksStyle marks = model.series(kFast).marks();
  marks.visible = true;
  model.series(kFast).setMarks(marks);
  const QSize size(1000, 600);
  const ChartLayout layout = computeLayout(model, QSizeF(size));
  for (double dpr : {1.0, 2.0}) {
    const QImage whole = freshPaint(model, size, dpr);
    const int top = static_cast<int>(layout.plot.top() * dpr);
    const int bottom = static_cast<int>(layout.plot.bottom() * dpr);
    // A step that is prime to the dash pattern, so that the split meets
    // dashes at every phase.
    const int step = dpr == 1.0 ? 5 : 11;
    for (int split = top - 4; split <= bottom + 4; split += step) {
      PaintCache cache;
      cache.holdBandSplit(split);
      QImage image = blankImage(size, dpr);
      {
        QPainter painter(&image);
        cache.paint(painter, model, layout, {}, image.format());
      }
      ASSERT_EQ(image, whole) << "split at device row " << split << ", ratio " << dpr;
    }
  }
}

}  // namespace
}  // namespace velmora::chart::testing
