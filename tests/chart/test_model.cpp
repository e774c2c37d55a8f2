// The chart's model on its own: series, axis bounds and their refusal, axis
// visibility, and the zoom state with its events.
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chart/ChartModel.h"

namespace velmora::chart {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The view the window starts from.
void setHomeView(ChartModel& model) {
  // Starting from all-zero axes, setting the left minimum to -15 first keeps it below the current
  // maximum of 0, so neither one-at-a-time setter is refused. The bottom and top minima stay at
  // their starting 0.
  model.LeftAxis().SetMinimum(-15);
  model.LeftAxis().SetMaximum(15);
  model.BottomAxis().SetMaximum(70);
  model.TopAxis().SetMaximum(70);
}

// This is setHomeView's view as one AllBounds value, in the order Left, Bottom, Top, Right. The
// right axis keeps its starting {0, 0}.
AllBounds homeBounds() { return {{{-15, 15}, {0, 70}, {0, 70}, {0, 0}}}; }

// Counts the model's events and records what a handler sees when it runs.
struct EventSpy {
  int zooms = 0;
  int resets = 0;
  // Each handler run appends one entry to its event's two vectors. Index n therefore holds what
  // the n-th event of that kind saw, and each vector's size matches its counter.
  std::vector<AllBounds> boundsAtZoom;
  std::vector<AllBounds> boundsAtReset;
  std::vector<bool> zoomedAtZoom;
  std::vector<bool> zoomedAtReset;

  // The constructor assigns OnZoom and OnUndoZoom, replacing whatever was bound. A test that later
  // assigns its own handler stops the spy seeing that event. The lambdas hold the model by
  // reference, so the model must be constructed before the spy and outlive it.
  explicit EventSpy(ChartModel& model) {
    model.OnZoom = [this, &model] {
      ++zooms;
      // Bounds and Zoomed are read inside the handler, so the tests check what was already in
      // force when the event fired, not what holds after the call returns.
      boundsAtZoom.push_back(model.currentBounds());
      zoomedAtZoom.push_back(model.Zoomed());
    };
    model.OnUndoZoom = [this, &model] {
      ++resets;
      boundsAtReset.push_back(model.currentBounds());
      zoomedAtReset.push_back(model.Zoomed());
    };
  }
};

// --- Axis bounds --------------------------------------------------------------

TEST(AxisBoundsTest, StartsWithFourAxesAtZero) {
  ChartModel model;
  // The axes are listed in the same order the AllBounds tables use. Each axis reports its own id
  // and starts at {0, 0}.
  for (AxisId id : {AxisId::Left, AxisId::Bottom, AxisId::Top, AxisId::Right}) {
    EXPECT_EQ(model.axis(id).id(), id);
    EXPECT_EQ(model.axis(id).bounds(), (AxisBounds{0, 0}));
  }
  EXPECT_TRUE(model.BottomAxis().horizontal());
  EXPECT_TRUE(model.TopAxis().horizontal());
  EXPECT_FALSE(model.LeftAxis().horizontal());
  EXPECT_FALSE(model.RightAxis().horizontal());
  // A fresh model is not zoomed and holds no remembered view, so an UndoZoom at this point has
  // nothing to restore (see ResetWithNothingHeldStillRaisesOnUndoZoomOnce).
  EXPECT_FALSE(model.Zoomed());
  EXPECT_FALSE(model.hasRememberedBounds());
}

TEST(AxisBoundsTest, OneBoundAtATimeIsRefusedWhenItCrossesTheOther) {
  enum class Bound { Minimum, Maximum };
  struct Case {
    const char* what;
    Bound bound;
    double value;
    const char* refusal;  // nullptr: accepted
  };
  // Equal bounds are accepted on either side: minimum 70 against maximum 70, or maximum 0 against
  // minimum 0. NaN and the infinities are refused even where they would not cross the other bound,
  // e.g. -inf is below the maximum of 70.
  const Case cases[] = {
      {"minimum above maximum", Bound::Minimum, 80, kMinimumRefused},
      {"minimum equal to maximum", Bound::Minimum, 70, nullptr},
      {"minimum inside", Bound::Minimum, 12.5, nullptr},
      {"minimum below", Bound::Minimum, -1e6, nullptr},
      {"minimum NaN", Bound::Minimum, kNaN, kMinimumRefused},
      {"minimum -inf", Bound::Minimum, -kInf, kMinimumRefused},
      {"maximum below minimum", Bound::Maximum, -0.5, kMaximumRefused},
      {"maximum equal to minimum", Bound::Maximum, 0, nullptr},
      {"maximum above", Bound::Maximum, 100, nullptr},
      {"maximum NaN", Bound::Maximum, kNaN, kMaximumRefused},
      {"maximum +inf", Bound::Maximum, kInf, kMaximumRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh model per case keeps an accepted case from moving the starting bounds of the next
    // one.
    ChartModel model;
    Axis& bottom = model.BottomAxis();
    // Every case starts from bottom bounds {0, 70}, so 80 lies above the maximum and -0.5 below
    // the minimum.
    bottom.SetMaximum(70);
    int zooms = 0;
    // Both events feed one counter, because a single bound setter must raise neither.
    model.OnZoom = [&] { ++zooms; };
    model.OnUndoZoom = [&] { ++zooms; };

    // The lambda picks the setter, so the refused and accepted branches make the same call.
    auto set = [&] {
      if (c.bound == Bound::Minimum)
        bottom.SetMinimum(c.value);
      else
        bottom.SetMaximum(c.value);
    };
    if (c.refusal) {
      try {
        set();
        // This line is reached only when set() returned normally. Any exception other than
        // AxisRangeError escapes the catch and fails the test.
        ADD_FAILURE() << "not refused";
      } catch (const AxisRangeError& error) {
        EXPECT_STREQ(error.what(), c.refusal);
      }
      // A refused setter must leave both bounds exactly as they were.
      EXPECT_EQ(bottom.bounds(), (AxisBounds{0, 70}));
    } else {
      set();
      // For example, "minimum inside" expects {12.5, 70} and "maximum above" expects {0, 100}.
      const AxisBounds expected = c.bound == Bound::Minimum ? AxisBounds{c.value, 70}
                                                            : AxisBounds{0, c.value};
      EXPECT_EQ(bottom.bounds(), expected);
    }
    EXPECT_EQ(zooms, 0);
    EXPECT_FALSE(model.Zoomed());
  }
}

TEST(AxisBoundsTest, RefusalMessagesAreTheProgramsWording) {
  // The comparison is literal, and the other tests match error.what() against these constants
  // rather than against the text.
  EXPECT_STREQ(kMinimumRefused, "Axis Minimum Value must be <= Maximum");
  EXPECT_STREQ(kMaximumRefused, "Axis Maximum Value must be >= Minimum");
}

// A zoom sets Zoomed. The program's own bound setters afterwards neither clear it nor raise OnZoom
// or OnUndoZoom.
TEST(AxisBoundsTest, SettingABoundLeavesZoomedAlone) {
  ChartModel model;
  setHomeView(model);
  EventSpy spy(model);
  model.zoomTo({{{-5, 5}, {10, 20}, {10, 20}, {0, 0}}});
  ASSERT_TRUE(model.Zoomed());
  model.BottomAxis().SetMaximum(30);
  model.BottomAxis().SetMinimum(0);
  EXPECT_TRUE(model.Zoomed());
  EXPECT_EQ(spy.zooms, 1);
  EXPECT_EQ(spy.resets, 0);
}

// setBoundsOrdered stores the smaller of the two values as the minimum and replaces both bounds at
// once. {100, 100} is accepted even though SetMinimum(100) alone would be refused against the
// maximum of 70.
TEST(AxisBoundsTest, OrderedDoorOrdersThePairAndIsNeverRefused) {
  struct Case {
    double a, b;
    AxisBounds expected;
  };
  const Case cases[] = {
      {5, -3, {-3, 5}},
      {-3, 5, {-3, 5}},
      {100, 100, {100, 100}},
      {1e9, -1e9, {-1e9, 1e9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << ", " << c.b);
    ChartModel model;
    model.BottomAxis().SetMaximum(70);
    // Not throwing matters most for the reversed pairs, which the one-at-a-time setters would
    // refuse.
    EXPECT_NO_THROW(model.BottomAxis().setBoundsOrdered(c.a, c.b));
    EXPECT_EQ(model.BottomAxis().bounds(), c.expected);
  }
}

TEST(AxisBoundsTest, OrderedDoorIgnoresPairsThatAreNotFinite) {
  ChartModel model;
  model.BottomAxis().SetMaximum(70);
  // A pair holding NaN or an infinity is dropped whole, finite value included, with no exception.
  // The bounds stay {0, 70}.
  model.BottomAxis().setBoundsOrdered(kNaN, 5);
  model.BottomAxis().setBoundsOrdered(1, kInf);
  EXPECT_EQ(model.BottomAxis().bounds(), (AxisBounds{0, 70}));
}

// --- Notifications ------------------------------------------------------------

TEST(NotificationTest, ChangesAskForARepaintAndLayoutChangesRenewTheLayout) {
  // Each change carries three expectations: whether onChanged runs, whether layoutRevision moves,
  // and whether the series revision moves.
  struct Case {
    const char* what;
    std::function<void(ChartModel&, Series&)> change;
    bool repaint;
    bool layout;
    bool seriesRevision;
  };
  // Point data and series drawing styles repaint and bump the series revision. Axis bounds,
  // titles, colours and styles renew the layout instead. Hiding a series or dropping its legend
  // row does all three. A value equal to the current one does none, and neither does a refused
  // setter. Zoom and reset repaint only, while pan also renews the layout.
  const Case cases[] = {
      {"add", [](ChartModel&, Series& s) { s.add(1, 2); }, true, false, true},
      {"addY", [](ChartModel&, Series& s) { s.addY(2); }, true, false, true},
      {"addNull", [](ChartModel&, Series& s) { s.addNull(); }, true, false, true},
      {"clear", [](ChartModel&, Series& s) { s.clear(); }, true, false, true},
      {"hide", [](ChartModel&, Series& s) { s.setActive(false); }, true, true, true},
      {"show when shown", [](ChartModel&, Series& s) { s.setActive(true); }, false, false, false},
      {"transparency", [](ChartModel&, Series& s) { s.setTransparency(100); }, true, false, true},
      {"same transparency", [](ChartModel&, Series& s) { s.setTransparency(0); }, false, false,
       false},
      {"minimum", [](ChartModel& m, Series&) { m.BottomAxis().SetMinimum(-1); }, true, true,
       false},
      {"same minimum", [](ChartModel& m, Series&) { m.BottomAxis().SetMinimum(0); }, false, false,
       false},
      {"refused minimum",
       [](ChartModel& m, Series&) { EXPECT_THROW(m.BottomAxis().SetMinimum(99), AxisRangeError); },
       false, false, false},
      {"maximum", [](ChartModel& m, Series&) { m.BottomAxis().SetMaximum(52); }, true, true, false},
      {"title", [](ChartModel& m, Series&) { m.BottomAxis().setTitle("% Gait cycle"); }, true,
       true, false},
      {"label colour", [](ChartModel& m, Series&) { m.TopAxis().setLabelColour(0xFFF0F0F0); },
       true, true, false},
      {"minor grid colour",
       [](ChartModel& m, Series&) { m.TopAxis().setMinorGridColour(0xFFD8E4E3); }, true, true,
       false},
      {"zoom", [](ChartModel& m, Series&) { m.zoomTo(m.currentBounds()); }, true, false, false},
      {"reset", [](ChartModel& m, Series&) { m.UndoZoom(); }, true, false, false},
      {"pan", [](ChartModel& m, Series&) { m.panBy({{1, 1, 1, 1}}); }, true, true, false},
      {"marker style",
       [](ChartModel&, Series& s) {
         // Copying the current marker and changing one field gives a differing style. The "same
         // marker style" case passes the unchanged copy back and expects nothing.
         MarkerStyle marker = s.marker();
         marker.visible = true;
         s.setMarker(marker);
       },
       true, false, true},
      {"same marker style", [](ChartModel&, Series& s) { s.setMarker(s.marker()); }, false, false,
       false},
      {"line style", [](ChartModel&, Series& s) { s.setLine({true, true, 2}); }, true, false, true},
      {"marks style", [](ChartModel&, Series& s) { s.setMarks(MarksStyle{true}); }, true, false,
       true},
      {"legend row", [](ChartModel&, Series& s) { s.setShowInLegend(false); }, true, true, true},
      {"axis style",
       [](ChartModel& m, Series&) {
         // Only the increment changes, yet an axis style change counts as a layout change.
         AxisStyle style = m.LeftAxis().style();
         style.increment = 5.0;
         m.LeftAxis().setStyle(style);
       },
       true, true, false},
      {"chart style",
       [](ChartModel& m, Series&) {
         // Changing the legend's minimum width in the chart style renews the layout.
         ChartStyle style = m.style();
         style.legendMinWidth = 207.0;
         m.setStyle(style);
       },
       true, true, false},
      {"same chart style", [](ChartModel& m, Series&) { m.setStyle(m.style()); }, false, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartModel model;
    // The maximum of 70 makes SetMinimum(0) an equal value and SetMinimum(99) a refused one.
    model.BottomAxis().SetMaximum(70);
    Series& series = model.addSeries("Series1", "Fast gait", SeriesKind::Point, AxisId::Bottom,
                                     0xFF0000FF);
    // The series holds one point, so clear has something to remove. The empty case is tested
    // separately below.
    series.add(0, 1);
    int repaints = 0;
    // The handler is bound after setup, so the setup's own changes are not counted.
    model.onChanged = [&] { ++repaints; };
    const std::uint64_t layoutBefore = model.layoutRevision();
    const std::uint64_t seriesBefore = series.revision();

    c.change(model, series);

    // The check is only whether onChanged ran, so a change may raise it more than once.
    EXPECT_EQ(repaints > 0, c.repaint);
    EXPECT_EQ(model.layoutRevision() != layoutBefore, c.layout);
    EXPECT_EQ(series.revision() != seriesBefore, c.seriesRevision);
  }
}

TEST(NotificationTest, ClearingAnEmptySeriesChangesNothing) {
  // The series has no colour of its own, which this case does not depend on. Clearing zero points
  // must leave both the paint count and the revision alone.
  ChartModel model;
  Series& series = model.addSeries("Series11", "KeepBottomAxisOn", SeriesKind::Point,
                                   AxisId::Bottom, std::nullopt);
  int repaints = 0;
  model.onChanged = [&] { ++repaints; };
  const std::uint64_t before = series.revision();
  series.clear();
  EXPECT_EQ(repaints, 0);
  EXPECT_EQ(series.revision(), before);
}

// A series refilled between two looks at its revision counts as changed only
// when the points it ends with differ from those it had.
TEST(NotificationTest, ARefillWithTheSamePointsKeepsTheRevision) {
  struct Case {
    const char* what;
    std::function<void(Series&)> refill;
    bool changed;
  };
  // Each case starts from points (0,1,"1") and (1,2,"2"), clears, then refills. Only the final
  // contents are compared with those two points. "nothing" counts as changed because two points
  // became none, and "cleared twice" shows that a passing state in between does not count.
  const Case cases[] = {
      {"same points",
       [](Series& s) {
         s.add(0, 1, "1");
         s.add(1, 2, "2");
       },
       false},
      {"one fewer", [](Series& s) { s.add(0, 1, "1"); }, true},
      {"one more",
       [](Series& s) {
         s.add(0, 1, "1");
         s.add(1, 2, "2");
         s.add(2, 3);
       },
       true},
      {"another value",
       [](Series& s) {
         s.add(0, 1, "1");
         s.add(1, 2.5, "2");
       },
       true},
      {"another label",
       [](Series& s) {
         s.add(0, 1, "1");
         s.add(1, 2, "two");
       },
       true},
      {"a null point instead",
       [](Series& s) {
         s.add(0, 1, "1");
         s.addNull();
       },
       true},
      {"nothing", [](Series&) {}, true},
      {"cleared twice, then the same",
       [](Series& s) {
         s.add(0, 1, "1");
         s.clear();
         s.add(0, 1, "1");
         s.add(1, 2, "2");
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartModel model;
    Series& series = model.addSeries("Series7", "SplineFast", SeriesKind::Curve, AxisId::Bottom,
                                     0xFF0000FF);
    series.add(0, 1, "1");
    series.add(1, 2, "2");
    const std::uint64_t before = series.revision();
    int repaints = 0;
    model.onChanged = [&] { ++repaints; };
    series.clear();
    c.refill(series);
    // A paint is requested even when the revision ends unchanged, so a repaint does not mean the
    // revision moved.
    EXPECT_GT(repaints, 0) << "every refill asks for a paint";
    EXPECT_EQ(series.revision() != before, c.changed);
    // A series revision is expected never to exceed the model's revision.
    EXPECT_LE(series.revision(), model.revision());
    // Settled: a later change still takes a revision above every earlier one.
    const std::uint64_t settled = series.revision();
    // Transparency starts at 0 (see "same transparency"), so 40 is a real change. It must take a
    // revision above the one the refill left.
    series.setTransparency(40);
    EXPECT_GT(series.revision(), settled);
  }
}

// --- Series -------------------------------------------------------------------

TEST(SeriesPointTest, APointTheSeriesDoesNotHoldIsNamedInTheMessage) {
  ChartModel model;
  Series& series = model.addSeries("Series3", "Normalised Fast", SeriesKind::Line,
                                   AxisId::Bottom, 0xFF0000FF);
  // Five points at x 0 to 4 make 0 to 4 the valid indices, so 5 and -1 lie just past either end.
  for (int i = 0; i < 5; ++i) series.add(i, i);
  struct Case {
    int index;
    const char* message;
  } cases[] = {
      {5, "Series3 has no point 5: it holds 5 points"},
      {-1, "Series3 has no point -1: it holds 5 points"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    try {
      (void)series.yValue(c.index);
      ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& error) {
      EXPECT_STREQ(error.what(), c.message);
    }
  }
  series.clear();
  series.add(0, 0);
  // The inner catch checks the message and rethrows, so EXPECT_THROW still sees std::out_of_range.
  // With one point held, the message uses the singular "point".
  EXPECT_THROW(
      {
        try {
          (void)series.point(1);
        } catch (const std::out_of_range& error) {
          EXPECT_STREQ(error.what(), "Series3 has no point 1: it holds 1 point");
          throw;
        }
      },
      std::out_of_range);
  try {
    (void)model.series(1);
    ADD_FAILURE() << "no exception";
  } catch (const std::out_of_range& error) {
    // The chart-level message ends with the bare count, without a noun after it.
    EXPECT_STREQ(error.what(), "The chart has no series 1: it holds 1");
  }
}

class SeriesTest : public testing::Test {
 protected:
  ChartModel model;
  // series refers into model, so model is declared first. The colour given here is what later
  // tests expect for points that take the series colour.
  Series& series = model.addSeries("Series2", "Slow gait", SeriesKind::Point, AxisId::Top,
                                   0xFF008000);
};

TEST_F(SeriesTest, PointsKeepTheOrderOfAddingAndNullPointsTakeAnIndex) {
  // Null points take an index like any other. The test expects x to equal that index, y to be 0
  // and the label to be empty.
  for (int i = 0; i < 5; ++i) series.addNull();
  // The float 12.5f is read back as exactly 12.5.
  series.add(5, 12.5f);
  // addY takes x from the count already held, here 6 after five nulls and one point.
  series.addY(-3.25, "#7");
  series.add(2, 1, "", 0xFFFF0000);  // out of order: never re-sorted

  ASSERT_EQ(series.count(), 8);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(series.point(i).isNull);
    EXPECT_EQ(series.xValue(i), i);
    EXPECT_EQ(series.yValue(i), 0.0);
    EXPECT_TRUE(series.point(i).label.empty());
  }
  EXPECT_FALSE(series.point(5).isNull);
  EXPECT_EQ(series.xValue(5), 5.0);
  EXPECT_EQ(series.yValue(5), 12.5);
  EXPECT_EQ(series.xValue(6), 6.0);  // addY: the number of points held before
  EXPECT_EQ(series.yValue(6), -3.25);
  EXPECT_EQ(series.point(6).label, "#7");
  EXPECT_EQ(series.xValue(7), 2.0);
  EXPECT_EQ(series.points().size(), 8u);

  series.clear();
  EXPECT_EQ(series.count(), 0);
  series.addY(4);
  // After clear the count restarts, so the next addY gets x 0.
  EXPECT_EQ(series.xValue(0), 0.0);
}

TEST_F(SeriesTest, PointColourIsItsOwnUnlessItTakesTheSeriesColour) {
  // A point added without a colour, and one added with kSeriesColour, both report the fixture's
  // series colour. Any other value is kept as given, including one close to kSeriesColour.
  series.add(0, 0);                     // no colour given
  series.add(1, 0, "", kSeriesColour);  // the marker for "series colour"
  series.add(2, 0, "", 0xFF0000FF);
  series.add(3, 0, "", 0x00FFFFFE);     // near the marker, still its own
  EXPECT_EQ(series.pointColour(0), 0xFF008000u);
  EXPECT_EQ(series.pointColour(1), 0xFF008000u);
  EXPECT_EQ(series.pointColour(2), 0xFF0000FFu);
  EXPECT_EQ(series.pointColour(3), 0x00FFFFFEu);
}

TEST_F(SeriesTest, SeriesWithoutAColourOfTheirOwnTakeOneFromThePalette) {
  // A series given std::nullopt has no colour of its own. colour() still returns some value other
  // than kSeriesColour, and its colourless points take that value.
  Series& labels = model.addSeries("Series9", "FastLastPoint", SeriesKind::Point, AxisId::Bottom,
                                   std::nullopt);
  EXPECT_TRUE(series.hasOwnColour());
  EXPECT_FALSE(labels.hasOwnColour());
  labels.add(0, 0);
  EXPECT_EQ(labels.pointColour(0), labels.colour());
  EXPECT_NE(labels.colour(), kSeriesColour);
}

TEST_F(SeriesTest, TransparencyIsClampedToPercent) {
  // The cases run in order on one series, and values are clamped to 0..100: -5 becomes 0 and 150
  // becomes 100.
  const std::pair<int, int> cases[] = {{40, 40}, {-5, 0}, {150, 100}, {100, 100}, {0, 0}};
  for (const auto& [given, kept] : cases) {
    SCOPED_TRACE(given);
    series.setTransparency(given);
    EXPECT_EQ(series.Transparency(), kept);
  }
}

TEST_F(SeriesTest, HiddenSeriesKeepTheirPoints) {
  // Hiding a series keeps its points. After it is shown again, the values read back unchanged.
  series.add(5, 1);
  series.add(6, 2);
  series.setActive(false);
  EXPECT_FALSE(series.Active());
  EXPECT_EQ(series.count(), 2);
  series.setActive(true);
  EXPECT_TRUE(series.Active());
  EXPECT_EQ(series.yValue(1), 2.0);
}

TEST(SeriesAxisTest, HorizontalAxisIsBottomOrTop) {
  ChartModel model;
  // Only Bottom or Top is accepted as a series axis. Left and Right throw std::invalid_argument,
  // and no series is added.
  EXPECT_THROW(model.addSeries("a", "a", SeriesKind::Line, AxisId::Left, std::nullopt),
               std::invalid_argument);
  EXPECT_THROW(model.addSeries("b", "b", SeriesKind::Line, AxisId::Right, std::nullopt),
               std::invalid_argument);
  EXPECT_EQ(model.seriesCount(), 0);
}

TEST(SeriesLookupTest, FindByNameAndListTheLegendRows) {
  ChartModel model;
  Series& fast = model.addSeries("Series1", "Fast gait", SeriesKind::Point, AxisId::Bottom,
                                 0xFF0000FF);
  Series& linear = model.addSeries("Series5", "LinearFast", SeriesKind::FastLine, AxisId::Bottom,
                                   0xFF0000FF);
  Series& slow = model.addSeries("Series2", "Slow gait", SeriesKind::Point, AxisId::Top,
                                 0xFF008000);
  linear.setShowInLegend(false);

  // Lookup goes by the first argument ("Series5"), not the title. A name that is not held gives
  // nullptr.
  EXPECT_EQ(model.findSeries("Series5"), &linear);
  EXPECT_EQ(model.findSeries("Series7"), nullptr);
  EXPECT_EQ(&model.series(2), &slow);

  // The legend list keeps the order of adding and leaves out the series with
  // setShowInLegend(false). The const overload returns the same series as const pointers.
  EXPECT_EQ(model.legendSeries(), (std::vector<Series*>{&fast, &slow}));
  const ChartModel& view = model;
  EXPECT_EQ(view.legendSeries(), (std::vector<const Series*>{&fast, &slow}));
  EXPECT_EQ(view.findSeries("Series2"), &slow);
}

// --- Axis visibility ----------------------------------------------------------

TEST(AxisVisibilityTest, AnAxisIsDrawnWhenAShownSeriesUsesItOrNothingIsShown) {
  struct Case {
    const char* what;
    std::vector<std::pair<AxisId, bool>> series;  // horizontal axis, shown
    bool left, bottom, top, right;
  };
  // Left is drawn in every case. Right is drawn only when no shown series exists. Bottom and Top
  // are drawn when a shown series uses them, and all four are drawn when nothing is shown.
  const Case cases[] = {
      {"no series at all", {}, true, true, true, true},
      {"every series hidden", {{AxisId::Bottom, false}, {AxisId::Top, false}}, true, true, true,
       true},
      {"a shown bottom series", {{AxisId::Bottom, true}, {AxisId::Top, false}}, true, true, false,
       false},
      {"a shown top series", {{AxisId::Bottom, false}, {AxisId::Top, true}}, true, false, true,
       false},
      {"a series per axis", {{AxisId::Bottom, true}, {AxisId::Top, true}}, true, true, true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ChartModel model;
    for (const auto& [axis, shown] : c.series) {
      // An empty series counts.
      Series& s = model.addSeries("s", "s", SeriesKind::Point, axis, std::nullopt);
      s.setActive(shown);
    }
    EXPECT_EQ(model.axisVisible(AxisId::Left), c.left);
    EXPECT_EQ(model.axisVisible(AxisId::Bottom), c.bottom);
    EXPECT_EQ(model.axisVisible(AxisId::Top), c.top);
    EXPECT_EQ(model.axisVisible(AxisId::Right), c.right);
  }
}

// --- Zoom state ---------------------------------------------------------------

class ZoomStateTest : public testing::Test {
 protected:
  // By the time this body runs, both members are built, so the spy is already bound. The home-view
  // setters raise no events, which leaves both counters at 0.
  ZoomStateTest() { setHomeView(model); }
  ChartModel model;
  // The spy is declared after model, so the model exists when the spy's constructor binds its
  // handlers.
  EventSpy spy{model};
};

TEST_F(ZoomStateTest, ZoomPutsOrderedBoundsInForceBeforeOnZoom) {
  // The left and top pairs are given reversed, and the right axis gets {1, 2} even though it had
  // {0, 0}.
  const AllBounds zoomed{{{5, -5}, {10, 20}, {40, 30}, {1, 2}}};  // two pairs reversed
  const AllBounds ordered{{{-5, 5}, {10, 20}, {30, 40}, {1, 2}}};
  model.zoomTo(zoomed);
  EXPECT_EQ(spy.zooms, 1);
  EXPECT_EQ(spy.resets, 0);
  // OnZoom already sees the ordered bounds and Zoomed true. zoomTo also keeps the view from before
  // the call, as hasRememberedBounds shows.
  EXPECT_EQ(spy.boundsAtZoom.at(0), ordered);
  EXPECT_TRUE(spy.zoomedAtZoom.at(0));
  EXPECT_EQ(model.currentBounds(), ordered);
  EXPECT_TRUE(model.Zoomed());
  EXPECT_TRUE(model.hasRememberedBounds());
}

TEST_F(ZoomStateTest, TwoZoomsAndOneResetReturnToTheViewBeforeTheFirst) {
  // Only the view from before the first zoom is remembered. The second zoom does not replace it,
  // so the reset returns to the home bounds.
  model.zoomTo({{{-5, 5}, {10, 20}, {10, 20}, {0, 0}}});
  model.zoomTo({{{-1, 1}, {12, 14}, {12, 14}, {0, 0}}});
  model.BottomAxis().SetMaximum(15);  // the program's own change is not remembered
  model.UndoZoom();
  EXPECT_EQ(spy.zooms, 2);
  ASSERT_EQ(spy.resets, 1);
  // The reset has put the home view back before OnUndoZoom runs. It has also cleared Zoomed and
  // the remembered view.
  EXPECT_EQ(spy.boundsAtReset.at(0), homeBounds());
  EXPECT_FALSE(spy.zoomedAtReset.at(0));
  EXPECT_FALSE(model.Zoomed());
  EXPECT_FALSE(model.hasRememberedBounds());
}

TEST_F(ZoomStateTest, PanThenResetPutsBackThePrePanViewBeforeOnUndoZoom) {
  // Each delta is added to both bounds of its axis. Left: -15 - 3 + 1 = -17 and 15 - 3 + 1 = 13.
  // Bottom: 0 - 10 - 5 = -15 and 70 - 10 - 5 = 55.
  model.panBy({{-3, -10, -10, 0}});
  model.panBy({{1, -5, -5, 0}});
  EXPECT_EQ(model.currentBounds(), (AllBounds{{{-17, 13}, {-15, 55}, {-15, 55}, {0, 0}}}));
  EXPECT_EQ(spy.zooms, 0);
  EXPECT_EQ(spy.resets, 0);
  EXPECT_FALSE(model.Zoomed());
  // A pan raises no event and leaves Zoomed false, yet it remembers the view from before it, so a
  // reset can undo it.
  EXPECT_TRUE(model.hasRememberedBounds());

  model.UndoZoom();
  ASSERT_EQ(spy.resets, 1);
  EXPECT_EQ(spy.boundsAtReset.at(0), homeBounds());
}

TEST_F(ZoomStateTest, PanLeavesZoomedAsItIs) {
  model.zoomTo({{{-5, 5}, {10, 20}, {10, 20}, {0, 0}}});
  // A pan after a zoom keeps Zoomed true and raises no further OnZoom.
  model.panBy({{1, 1, 1, 1}});
  EXPECT_TRUE(model.Zoomed());
  EXPECT_EQ(spy.zooms, 1);
  model.UndoZoom();
  // The zoom remembered the view; the pan after it did not replace that copy.
  EXPECT_EQ(spy.boundsAtReset.at(0), homeBounds());
}

TEST_F(ZoomStateTest, ResetWithNothingHeldStillRaisesOnUndoZoomOnce) {
  // Nothing is remembered, so the reset keeps the bottom at {0, 52}. It still raises OnUndoZoom.
  model.BottomAxis().SetMaximum(52);
  model.UndoZoom();
  ASSERT_EQ(spy.resets, 1);
  AllBounds expected = homeBounds();
  // AllBounds is indexed by the AxisId value, so its order follows that enumeration.
  expected[static_cast<std::size_t>(AxisId::Bottom)] = {0, 52};
  EXPECT_EQ(spy.boundsAtReset.at(0), expected);
  EXPECT_FALSE(spy.zoomedAtReset.at(0));

  // A second reset right after puts nothing back either.
  model.zoomTo({{{-5, 5}, {10, 20}, {10, 20}, {0, 0}}});
  model.UndoZoom();
  // The first reset puts back the view from before the zoom, bottom {0, 52} included. The second
  // has nothing to restore, yet it still raises a third OnUndoZoom with the bounds unchanged.
  model.UndoZoom();
  EXPECT_EQ(spy.resets, 3);
  EXPECT_EQ(spy.boundsAtReset.at(2), expected);
}

TEST_F(ZoomStateTest, OnUndoZoomRunsToItsEndBeforeUndoZoomReturns) {
  // Like the window's reset handler: sets the home view one bound at a time.
  bool finished = false;
  // This replaces the spy's handler. Because home is restored before the handler runs,
  // SetMinimum(0) meets the maximum of 70 and is not refused.
  model.OnUndoZoom = [&] {
    model.BottomAxis().SetMinimum(0);
    model.LeftAxis().SetMinimum(-15);
    model.LeftAxis().SetMaximum(15);
    model.BottomAxis().SetMaximum(100);
    model.TopAxis().SetMaximum(100);
    finished = true;
  };
  model.zoomTo({{{-5, 5}, {10, 20}, {10, 20}, {0, 0}}});
  model.UndoZoom();
  EXPECT_TRUE(finished);
  // The handler's changes still stand after UndoZoom returns, so nothing is reapplied after the
  // handler.
  EXPECT_EQ(model.currentBounds(), (AllBounds{{{-15, 15}, {0, 100}, {0, 100}, {0, 0}}}));
}

TEST_F(ZoomStateTest, ExceptionsFromHandlersPassThroughAndLeaveTheStateSetBeforeThem) {
  const AllBounds zoomed{{{-5, 5}, {10, 20}, {10, 20}, {0, 0}}};
  // The throw comes after zoomTo has already applied the bounds and set Zoomed. zoomTo lets the
  // exception pass rather than rolling those back.
  model.OnZoom = [] { throw AxisRangeError(kMinimumRefused); };
  EXPECT_THROW(model.zoomTo(zoomed), AxisRangeError);
  EXPECT_EQ(model.currentBounds(), zoomed);
  EXPECT_TRUE(model.Zoomed());

  // UndoZoom has already restored bottom {0, 70} when this runs, so 80 lies above the maximum and
  // is refused. The error reaches the caller.
  model.OnUndoZoom = [&] { model.BottomAxis().SetMinimum(80); };
  try {
    model.UndoZoom();
    ADD_FAILURE() << "no exception";
  } catch (const AxisRangeError& error) {
    EXPECT_STREQ(error.what(), kMinimumRefused);
  }
  // The restore, the cleared Zoomed flag and the dropped remembered view all stay in effect
  // despite the exception.
  EXPECT_EQ(model.currentBounds(), homeBounds());
  EXPECT_FALSE(model.Zoomed());
  EXPECT_FALSE(model.hasRememberedBounds());
}

TEST_F(ZoomStateTest, BoundsThatAreNotFiniteDoNothing) {
  // One non-finite value makes the whole call do nothing, finite pairs included. No event is
  // raised, nothing is remembered and no bound moves.
  model.zoomTo({{{-5, 5}, {kNaN, 20}, {10, 20}, {0, 0}}});
  model.panBy({{0, kInf, 0, 0}});
  model.panBy({{0, 0, 0, kNaN}});
  EXPECT_EQ(spy.zooms, 0);
  EXPECT_FALSE(model.Zoomed());
  EXPECT_FALSE(model.hasRememberedBounds());
  EXPECT_EQ(model.currentBounds(), homeBounds());
}

// --- Legend presses and paint -------------------------------------------------

class LegendPressTest : public testing::Test {
 protected:
  LegendPressTest() {
    // Each series uses its title as its name too.
    const char* titles[] = {"Fast gait", "Slow gait", "LinearFast", "Normalised Fast"};
    for (const char* title : titles)
      rows.push_back(&model.addSeries(title, title, SeriesKind::Line, AxisId::Bottom, 0xFF0000FF));
    // The third series is hidden from the legend and removed from rows. rows[i] is thus the series
    // on legend row i, and rows[2] is model.series(3).
    rows[2]->setShowInLegend(false);
    rows.erase(rows.begin() + 2);
    model.OnClickLegend = [this](MouseButton button, ShiftState shift, int x, int y) {
      // Only the shift flag of ShiftState is recorded.
      clicks.push_back({button, shift.shift, x, y});
    };
  }
  struct Click {
    MouseButton button;
    bool shift;
    int x, y;
  };
  ChartModel model;
  std::vector<Series*> rows;
  std::vector<Click> clicks;
};

TEST_F(LegendPressTest, APressTogglesTheRowsSeriesThenRaisesOnClickLegend) {
  bool activeSeenByHandler = true;
  // This replaces the fixture's handler, so the test can read the row's Active state at the moment
  // the handler runs.
  model.OnClickLegend = [&](MouseButton button, ShiftState shift, int x, int y) {
    activeSeenByHandler = rows[2]->Active();
    clicks.push_back({button, shift.shift, x, y});
  };
  model.pressLegendRow(2, MouseButton::Right, ShiftState{true, false, false}, 851, 150);
  // The press toggles the row's series before OnClickLegend runs, since the handler already saw it
  // hidden.
  EXPECT_FALSE(rows[2]->Active());
  EXPECT_FALSE(activeSeenByHandler);
  ASSERT_EQ(clicks.size(), 1u);
  EXPECT_EQ(clicks[0].button, MouseButton::Right);
  EXPECT_TRUE(clicks[0].shift);
  EXPECT_EQ(clicks[0].x, 851);
  EXPECT_EQ(clicks[0].y, 150);
  EXPECT_TRUE(model.series(2).Active());  // the unlisted series is not a row

  // The two presses of a double click toggle twice.
  model.pressLegendRow(0, MouseButton::Left, {}, 0, 0);
  model.pressLegendRow(0, MouseButton::Left, {}, 0, 0);
  // Each press toggles once and raises the handler once. The two presses leave the series shown
  // and add two clicks.
  EXPECT_TRUE(rows[0]->Active());
  EXPECT_EQ(clicks.size(), 3u);
}

TEST_F(LegendPressTest, RowsOutOfRangeDoNothing) {
  // Rows are counted against the three legend rows, not the four series. Index 3 is therefore out
  // of range, and nothing is toggled or raised.
  for (int row : {-1, 3, 100}) {
    SCOPED_TRACE(row);
    model.pressLegendRow(row, MouseButton::Left, {}, 0, 0);
  }
  EXPECT_TRUE(clicks.empty());
  for (int i = 0; i < model.seriesCount(); ++i) EXPECT_TRUE(model.series(i).Active());
}

TEST(AfterDrawTest, RaisesOnAfterDrawWhenBound) {
  ChartModel model;
  // With no handler bound, raiseAfterDraw does not throw.
  EXPECT_NO_THROW(model.raiseAfterDraw());
  int draws = 0;
  model.OnAfterDraw = [&] { ++draws; };
  model.raiseAfterDraw();
  model.raiseAfterDraw();
  // Once a handler is bound, each call runs it exactly once.
  EXPECT_EQ(draws, 2);
}

}  // namespace
}  // namespace velmora::chart
