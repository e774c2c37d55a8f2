// The window repaints only what a change reaches, and what it shows after
// any sequence of such partial repaints is what one whole paint of the same
// state draws. Run at display scales 1, 1.5 and 2 (see CMakeLists.txt); at a
// fractional scale the chart is repainted whole.
#include <cmath>
#include <string>
#include <vector>

#include <QPaintEvent>
#include <QRegion>

#include "WindowFixture.h"

namespace {

// Every region a widget was asked to paint, as they come.
class PaintWatch : public QObject {
 public:
  // Starts collecting paint events of the widget at once. Watchers are created after a settle so
  // that earlier paints are not counted.
  explicit PaintWatch(QWidget* widget) { widget->installEventFilter(this); }
  QRegion painted;
  int paints = 0;
  // Clears the collected region and the paint count.
  void reset() {
    painted = QRegion();
    paints = 0;
  }

 protected:
  // Returns false so the paint still reaches the widget; the filter only records it.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      painted |= static_cast<QPaintEvent*>(event)->region();
      ++paints;
    }
    return false;
  }
};

// Where two pictures of one size differ, as "x,y wxh" in device pixels;
// empty when they are the same.
std::string difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "the sizes differ";
  QRect differs;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      if (a.pixel(x, y) != b.pixel(x, y)) differs |= QRect(x, y, 1, 1);
  if (differs.isEmpty()) return {};
  return std::to_string(differs.x()) + "," + std::to_string(differs.y()) + " " +
         std::to_string(differs.width()) + "x" + std::to_string(differs.height());
}

// Sums the region's rectangles. QRegion's rectangles do not overlap, so the sum is the area
// covered.
double area(const QRegion& region) {
  double sum = 0.0;
  for (const QRect& r : region) sum += static_cast<double>(r.width()) * r.height();
  return sum;
}

class PartialRepaintTest : public WindowTest {
 protected:
  // The window's pixels as its paints left them.
  QImage shown() { return driver().windowPixels(QImage::Format_RGB32); }
  // One whole paint of the same state, through the same painting code.
  QImage whole() { return form().grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // At a fractional ratio the chart is repainted whole.
  bool repaintsInPart() {
    // A ratio of 1 or 2 repaints in part; 1.5 does not.
    const double dpr = form().devicePixelRatioF();
    return dpr == std::round(dpr);
  }

  QRect plot() {
    const auto& layout = form().Chart1->lastLayout();
    // Empty until the chart has a layout from a paint.
    return layout ? layout->plotArea().toAlignedRect() : QRect();
  }
};

struct Scenario {
  const char* name;
  std::vector<const char*> steps;  // driver commands; the pictures are compared after each
};

class PartialRepaintSequence : public PartialRepaintTest,
                               public ::testing::WithParamInterface<Scenario> {};

TEST_P(PartialRepaintSequence, EveryStepShowsWhatAWholePaintDraws) {
  // The start-up picture must already match a whole paint before any step runs.
  const QImage first = shown();
  ASSERT_FALSE(first.isNull());
  ASSERT_EQ(difference(first, whole()), "") << "start-up";
  for (const char* step : GetParam().steps) {
    run(step);
    const std::string differs = difference(shown(), whole());
    ASSERT_EQ(differs, "") << "after \"" << step
                           << "\" the window differs from a whole paint within these device pixels";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Interactions, PartialRepaintSequence,
    ::testing::Values(
        Scenario{"PointsSteps",
                 {"set TrackBar2 20", "set TrackBar2 21", "set CheckBox2 1", "click Switch1",
                  "set TrackBar2 99", "set TrackBar2 100", "set TrackBar2 3", "set CheckBox3 0",
                  "set TrackBar2 40"}},
        Scenario{"StretchSteps",
                 {"set TrackBar2 30", "set TrackBar1 10", "set TrackBar1 60.5", "set TrackBar1 100",
                  "set TrackBar1 0"}},
        Scenario{"WheelAndPan",
                 {"set TrackBar2 30", "set CheckBox2 1", "wheel 3", "wheel -1 200 200",
                  "press right 300 300", "move right 304 303", "move right 360 340",
                  "release right 360 340", "wheel 5 600 100"}},
        Scenario{"RectangleZoom",
                 {"set TrackBar2 25", "press left 200 150", "move left 260 200",
                  "move left 400 350", "release left 400 350", "drag left 500 400 100 100"}},
        Scenario{"LegendRows",
                 {"set TrackBar2 20", "legend 0", "legend 2", "legend 3", "legend 0", "legend 2"}},
        Scenario{"HoverMoves",
                 {"set TrackBar2 20", "click Switch1", "hover 300 300", "hover 301 301",
                  "hover 420 260", "hover 150 290", "set TrackBar2 21", "leave"}},
        Scenario{"Keys",
                 {"set TrackBar2 20", "focus Chart1", "key Left", "key Up", "key Plus",
                  "key Minus", "key 2", "key 2", "key Home", "key Tab"}},
        Scenario{"CycleMode",
                 {"set TrackBar2 50", "set CheckBox1 1", "set TrackBar1 30", "set CheckBox1 0",
                  "set CheckBox1 1"}}),
    [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// After a settle, moving from 20 to 21 points may repaint only the plot (grown by a pixel each
// way) and the TrackBar2 and Label5 area. The other watched widgets must not repaint at all.
TEST_F(PartialRepaintTest, APointsStepRepaintsThePlotAndTheSliderOnly) {
  if (!repaintsInPart()) GTEST_SKIP() << "the chart is repainted whole at this ratio";
  run("set TrackBar2 20\nset CheckBox2 1");
  velmora::script::ScriptDriver::settle();
  PaintWatch chart(form().Chart1);
  PaintWatch untouched[] = {PaintWatch(form().CheckBox1), PaintWatch(form().CheckBox3),
                            PaintWatch(form().Switch1), PaintWatch(form().TrackBar1),
                            PaintWatch(form().Image1)};
  run("set TrackBar2 21");
  velmora::script::ScriptDriver::settle();

  const QRect inPlot = plot().adjusted(-1, -1, 1, 1);
  const QRect slider = form().TrackBar2->geometry().united(form().Label5->geometry());
  EXPECT_GT(chart.paints, 0);
  // On failure the message prints only the left edge of whatever spilled outside the plot.
  EXPECT_TRUE((chart.painted - QRegion(inPlot) - QRegion(slider)).isEmpty())
      << "painted beyond the plot: " << (chart.painted - QRegion(inPlot)).boundingRect().x();
  for (const PaintWatch& watch : untouched) EXPECT_EQ(watch.paints, 0);
}

// A stretch step repaints the plot but not the legend's interior (shrunk by 2 pixels), CheckBox1
// or the logo.
TEST_F(PartialRepaintTest, AStretchStepLeavesThePanelAlone) {
  if (!repaintsInPart()) GTEST_SKIP() << "the chart is repainted whole at this ratio";
  run("set TrackBar2 20");
  velmora::script::ScriptDriver::settle();
  PaintWatch chart(form().Chart1);
  PaintWatch checkBox(form().CheckBox1);
  PaintWatch logo(form().Image1);
  run("set TrackBar1 40");
  velmora::script::ScriptDriver::settle();
  EXPECT_EQ(checkBox.paints, 0);
  EXPECT_EQ(logo.paints, 0);
  // The plot and the axes' labels, not the legend.
  const auto& layout = *form().Chart1->lastLayout();
  EXPECT_TRUE(chart.painted.intersects(plot()));
  EXPECT_FALSE(chart.painted.intersects(layout.legendRect.toAlignedRect().adjusted(2, 2, -2, -2)));
}

TEST_F(PartialRepaintTest, AHoverMoveRepaintsRoundTheHighlightsOnly) {
  if (!repaintsInPart()) GTEST_SKIP() << "the chart is repainted whole at this ratio";
  run("set TrackBar2 20\nclick Switch1");
  velmora::script::ScriptDriver::settle();
  // Two neighbouring resampled points of the fast curve.
  const auto& layout = *form().Chart1->lastLayout();
  const auto& series = *form().Series3;
  // Maps a Series3 point to pixels through the last layout's map for its horizontal axis and the
  // left axis.
  const auto pointAt = [&](int i) {
    return QPointF(layout.map(series.horizontalAxis()).toPixel(series.xValue(i)),
                   layout.map(velmora::chart::AxisId::Left).toPixel(series.yValue(i)));
  };
  const auto hover = [&](QPointF p) {
    run("hover " + std::to_string(p.x()) + " " + std::to_string(p.y()));
    velmora::script::ScriptDriver::settle();
  };
  hover(pointAt(7));
  ASSERT_FALSE(dump()["hover"].is_null()) << "the pointer rests on a point";
  PaintWatch chart(form().Chart1);
  // Moving the hover between neighbouring points must repaint less than 5 % of the plot area and
  // still match a whole paint.
  hover(pointAt(8));
  ASSERT_FALSE(dump()["hover"].is_null());
  ASSERT_GT(chart.paints, 0);
  EXPECT_LT(area(chart.painted), 0.05 * area(QRegion(plot())));
  EXPECT_EQ(difference(shown(), whole()), "");
  // Moving to near the plot's top edge clears the highlight, and the old highlight's pixels must
  // be repainted away.
  hover(QPointF(plot().center().x(), plot().top() + 3.0));
  EXPECT_EQ(difference(shown(), whole()), "") << "the highlight is gone where the pointer left it";
}

// A legend toggle repaints its own row and the plot, but not row 0's interior or CheckBox1.
TEST_F(PartialRepaintTest, ALegendToggleRepaintsItsRowAndThePlot) {
  if (!repaintsInPart()) GTEST_SKIP() << "the chart is repainted whole at this ratio";
  run("set TrackBar2 20");
  velmora::script::ScriptDriver::settle();
  const auto& layout = *form().Chart1->lastLayout();
  const QRect row = layout.legendRows.at(2).row.toAlignedRect();
  const QRect otherRow = layout.legendRows.at(0).row.toAlignedRect().adjusted(2, 2, -2, -2);
  PaintWatch chart(form().Chart1);
  PaintWatch checkBox(form().CheckBox1);
  run("legend 2");
  velmora::script::ScriptDriver::settle();
  EXPECT_TRUE(chart.painted.intersects(row));
  EXPECT_TRUE(chart.painted.intersects(plot()));
  EXPECT_FALSE(chart.painted.intersects(otherRow));
  EXPECT_EQ(checkBox.paints, 0);
}

// Entering cycle mode repaints the plot but not the title's interior, legend row 0's interior or
// the logo. The result must equal a whole paint.
TEST_F(PartialRepaintTest, CycleModeLeavesTheTitleAndTheLogoAlone) {
  if (!repaintsInPart()) GTEST_SKIP() << "the chart is repainted whole at this ratio";
  run("set TrackBar2 20");
  velmora::script::ScriptDriver::settle();
  const auto& before = *form().Chart1->lastLayout();
  // The top axis' labels reach to within a pixel or two of the title.
  const QRect title = before.titleRect.toAlignedRect().adjusted(2, 2, -2, -2);
  const QRect otherRow = before.legendRows.at(0).row.toAlignedRect().adjusted(2, 2, -2, -2);
  PaintWatch chart(form().Chart1);
  PaintWatch logo(form().Image1);
  // The axes' look and the bottom title change, every curve with them, and
  // the panel's controls dim.
  run("set CheckBox1 1");
  velmora::script::ScriptDriver::settle();
  EXPECT_TRUE(chart.painted.intersects(plot()));
  EXPECT_FALSE(chart.painted.intersects(title));
  EXPECT_FALSE(chart.painted.intersects(otherRow));
  EXPECT_EQ(logo.paints, 0);
  EXPECT_EQ(difference(shown(), whole()), "");
}

}  // namespace
