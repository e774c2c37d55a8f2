// Legend clicks, "Point #", "Connect" and the gait-cycle mode.
#include <string>

#include "tests/common/Reference.h"
#include "WindowFixture.h"

using nlohmann::json;

namespace {

float percent(int p, int n) { return static_cast<float>(static_cast<double>(p) / (n - 1) * 100.0); }

const char* const kPanel[] = {"TrackBar1", "Label1", "TrackBar2", "Label2", "Switch1",
                              "Label3",    "Label4", "Label5",    "CheckBox2", "CheckBox3"};

struct Visibility {
  bool s5, s6, s7, s8;
};

Visibility companions(const json& series) {
  return {series["Series5"]["active"], series["Series6"]["active"], series["Series7"]["active"],
          series["Series8"]["active"]};
}

void expectCompanions(const json& series, Visibility expected) {
  const Visibility actual = companions(series);
  EXPECT_EQ(actual.s5, expected.s5) << "Series5";
  EXPECT_EQ(actual.s6, expected.s6) << "Series6";
  EXPECT_EQ(actual.s7, expected.s7) << "Series7";
  EXPECT_EQ(actual.s8, expected.s8) << "Series8";
}

}  // namespace

// Checking "Point #" (CheckBox2) shows Series9 and Series10, and each follows the legend row of
// its own raw curve: row 1 toggles only Series10 here.
TEST_F(WindowTest, PointNumbersFollowTheirRawCurves) {
  run("set CheckBox2 1");
  EXPECT_TRUE(active("Series9"));
  EXPECT_TRUE(active("Series10"));
  run("legend 1");  // hide "Slow gait"
  EXPECT_TRUE(active("Series9"));
  EXPECT_FALSE(active("Series10"));
  run("legend 1");
  EXPECT_TRUE(active("Series10"));
  // Row 0 is hidden while the numbers are off, so checking "Point #" again must leave Series9
  // hidden with its raw curve and show only Series10.
  run("set CheckBox2 0\nlegend 0\nset CheckBox2 1");
  EXPECT_FALSE(active("Series9"));
  EXPECT_TRUE(active("Series10"));
}

// One legend case: the interpolation method ("linear" or "spline"), the legend row clicked, and
// the expected active flags of Series5 to Series8 after the first click.
struct LegendCase {
  const char* method;
  int row;
  Visibility after;
};

// Lets gtest name a failing case by method and row instead of printing raw bytes.
void PrintTo(const LegendCase& c, std::ostream* os) { *os << c.method << " row " << c.row; }

class LegendCompanionTest : public WindowTest, public ::testing::WithParamInterface<LegendCase> {};

// The table shows the pairing: under linear, row 2 hides Series5 and row 3 hides Series6; under
// spline, row 2 hides Series8 and row 3 hides Series7. Throughout, the other method's pair stays
// off.
TEST_P(LegendCompanionTest, LegendClickReappliesTheCompanionRuleToBothCurves) {
  const LegendCase& c = GetParam();
  const bool linear = std::string(c.method) == "linear";
  // Switch1 starts off, which is linear; one click selects spline.
  if (!linear) run("click Switch1");
  // Resampling to 12 points comes first because, before any resampling, a legend click leaves the
  // companions as they are (see the next test).
  run("set TrackBar2 12\nlegend " + std::to_string(c.row));
  expectCompanions(dump()["series"], c.after);
  run("legend " + std::to_string(c.row));
  // A second click on the same row shows the row again, and only the current method's two
  // companions come back.
  expectCompanions(dump()["series"], {linear, linear, !linear, !linear});
}

INSTANTIATE_TEST_SUITE_P(Rows, LegendCompanionTest,
                         ::testing::Values(LegendCase{"linear", 2, {false, true, false, false}},
                                           LegendCase{"linear", 3, {true, false, false, false}},
                                           LegendCase{"spline", 2, {false, false, false, true}},
                                           LegendCase{"spline", 3, {false, false, true, false}}));

// Row 2 still toggles Series3, though it has no points yet, while the companion flags keep their
// start-up values: Series5 and Series6 off, Series7 and Series8 on.
TEST_F(WindowTest, LegendClickBeforeAnyResamplingLeavesTheCompanionsAlone) {
  run("legend 2");
  json series = dump()["series"];
  EXPECT_TRUE(series["Series3"]["active"].get<bool>());
  EXPECT_TRUE(series["Series3"]["points"].empty());
  expectCompanions(series, {false, false, true, true});
  run("legend 2");
  series = dump()["series"];
  EXPECT_FALSE(series["Series3"]["active"].get<bool>());
  expectCompanions(series, {false, false, true, true});
}

// Unchecking "Connect" (CheckBox3) makes the normalised lines fully transparent instead of
// deactivating them. The transparency must outlast a refill at a new point count and a switch into
// cycle mode.
TEST_F(WindowTest, ConnectHidesOnlyTheLinesAndSurvivesRefills) {
  run("set CheckBox3 0");
  json series = dump()["series"];
  EXPECT_EQ(series["Series3"]["transparency"], 100);
  EXPECT_EQ(series["Series4"]["transparency"], 100);
  // The new count fills Series3 with 15 points while it is still transparent.
  run("set TrackBar2 15\nset CheckBox1 1");
  series = dump()["series"];
  EXPECT_EQ(series["Series3"]["transparency"], 100);
  EXPECT_EQ(series["Series3"]["points"].size(), 15u);
  run("set CheckBox1 0\nset CheckBox3 1");
  series = dump()["series"];
  EXPECT_EQ(series["Series3"]["transparency"], 0);
  EXPECT_EQ(series["Series4"]["transparency"], 0);
}

// Setting 4 and then 3 makes 3 a real change from the slider's start value. Three points put
// Series3 and Series4 at 0, 50 and 100 percent.
TEST_F(WindowTest, CycleModeReplotsOnPercentOfTheGaitCycle) {
  run("set TrackBar2 4\nset TrackBar2 3\nset CheckBox1 1");
  json state = dump();
  const json& series = state["series"];
  const auto& fast = reference::fastSamples();
  const auto& slow = reference::slowSamples();
  // The 53 fast and 61 slow raw samples are each stretched over 0 to 100 percent. In cycle mode
  // the slow curve has no leading null points.
  ASSERT_EQ(series["Series1"]["points"].size(), 53u);
  ASSERT_EQ(series["Series2"]["points"].size(), 61u);
  for (int i = 0; i < 53; ++i) {
    EXPECT_EQ(series["Series1"]["points"][i]["x"].get<double>(), percent(i, 53)) << i;
    EXPECT_EQ(series["Series1"]["points"][i]["y"].get<double>(), fast[i]) << i;
  }
  for (int i = 0; i < 61; ++i) {
    EXPECT_FALSE(series["Series2"]["points"][i]["null"].get<bool>()) << i;
    EXPECT_EQ(series["Series2"]["points"][i]["x"].get<double>(), percent(i, 61)) << i;
    EXPECT_EQ(series["Series2"]["points"][i]["y"].get<double>(), slow[i]) << i;
  }
  EXPECT_EQ(series["Series1"]["points"][52]["x"].get<double>(), 100.0);
  // The slow curve's second point lies at 1/60 of the cycle, computed in float, so its x carries
  // no sample-mode offset.
  EXPECT_EQ(series["Series2"]["points"][1]["x"].get<double>(), static_cast<float>(1.0 / 60 * 100));
  const double xs[] = {0, 50, 100};
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(series["Series3"]["points"][p]["x"].get<double>(), xs[p]);
    EXPECT_EQ(series["Series4"]["points"][p]["x"].get<double>(), xs[p]);
    EXPECT_EQ(series["Series3"]["points"][p]["y"], state["fastNorm"][p]);
    EXPECT_EQ(series["Series4"]["points"][p]["y"], state["slowNorm"][p]);
  }
  // Cycle mode empties every companion curve.
  for (const char* curve : {"Series5", "Series6", "Series7", "Series8"})
    EXPECT_TRUE(series[curve]["points"].empty()) << curve;

  const json& axes = state["axes"];
  EXPECT_EQ(axes["bottom"]["min"], 0.0);
  EXPECT_EQ(axes["bottom"]["max"], 100.0);
  EXPECT_EQ(axes["top"]["min"], 0.0);
  EXPECT_EQ(axes["top"]["max"], 100.0);
  EXPECT_EQ(axes["bottom"]["title"], "% Gait cycle");
  // In cycle mode the top axis labels take this colour; sample mode uses FF000000.
  EXPECT_EQ(axes["top"]["labelColor"], "FFF0F0F0");
  // Every panel control is disabled in cycle mode. CheckBox1 stays enabled, since it is the way
  // back out.
  for (const char* control : kPanel) EXPECT_FALSE(state["controls"][control]["enabled"].get<bool>()) << control;
  EXPECT_TRUE(state["controls"]["CheckBox1"]["enabled"].get<bool>());
}

// With 100 points the last one, index 99, must land exactly on 100 percent: percent(99, 100) =
// 99/99*100.
TEST_F(WindowTest, CycleModeWithAHundredPoints) {
  run("set TrackBar2 100\nset CheckBox1 1");
  const json points = WindowTest::points("Series3");
  ASSERT_EQ(points.size(), 100u);
  for (int p = 0; p < 100; ++p) EXPECT_EQ(points[p]["x"].get<double>(), percent(p, 100)) << p;
  EXPECT_EQ(points[99]["x"].get<double>(), 100.0);
}

class ModeRoundTripTest : public WindowTest, public ::testing::WithParamInterface<bool> {};

// Entering and at once leaving cycle mode must restore the sample-mode picture exactly, for both
// methods and with the stretch (TrackBar1) at 100.
TEST_P(ModeRoundTripTest, LeavingCycleModeRestoresSampleMode) {
  const bool spline = GetParam();
  if (spline) run("click Switch1");
  run("set TrackBar2 20\nset TrackBar1 100");
  const json before = dump();
  run("set CheckBox1 1\nset CheckBox1 0");
  const json after = dump();
  // Series5 and Series6 are left out of the point-by-point comparison; they are checked by size
  // below.
  for (const char* name : {"Series1", "Series2", "Series3", "Series4", "Series7", "Series8"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(after["series"][name]["points"].size(), before["series"][name]["points"].size());
    for (std::size_t i = 0; i < before["series"][name]["points"].size(); ++i) {
      EXPECT_EQ(after["series"][name]["points"][i]["x"], before["series"][name]["points"][i]["x"]);
      EXPECT_EQ(after["series"][name]["points"][i]["y"], before["series"][name]["points"][i]["y"]);
      EXPECT_EQ(after["series"][name]["points"][i]["null"], before["series"][name]["points"][i]["null"]);
    }
  }
  EXPECT_EQ(after["fastNorm"], before["fastNorm"]);
  EXPECT_EQ(after["slowNorm"], before["slowNorm"]);
  // In sample mode the bottom axis runs to 52, the last fast sample's x. The top axis spans the
  // slow curve, 5 to 65, since its 61 samples start at x = 5.
  EXPECT_EQ(after["axes"]["bottom"]["max"], 52.0);
  EXPECT_EQ(after["axes"]["top"]["min"], 5.0);
  EXPECT_EQ(after["axes"]["top"]["max"], 65.0);
  EXPECT_EQ(after["axes"]["top"]["labelColor"], "FF000000");
  EXPECT_EQ(after["axes"]["bottom"]["title"], "Samples");
  expectCompanions(after["series"], {!spline, !spline, spline, spline});
  // The linear curves are rebuilt from the samples, without null points.
  EXPECT_EQ(after["series"]["Series5"]["points"].size(), 53u);
  EXPECT_EQ(after["series"]["Series6"]["points"].size(), 61u);
  EXPECT_EQ(after["series"]["Series6"]["points"][0]["x"], 5.0);
  for (const char* control : kPanel) EXPECT_TRUE(after["controls"][control]["enabled"].get<bool>());
}

// The name generator turns the bool parameter into readable test names.
INSTANTIATE_TEST_SUITE_P(Methods, ModeRoundTripTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Spline" : "Linear";
                         });

// Entering cycle mode before any resampling leaves the normalised curves empty and turns every
// companion off. On the way back the slow curve has 66 points: its 61 samples plus the five
// leading null points.
TEST_F(WindowTest, CycleModeBeforeAnyResampling) {
  run("set CheckBox1 1");
  json series = dump()["series"];
  EXPECT_TRUE(series["Series3"]["points"].empty());
  EXPECT_TRUE(series["Series4"]["points"].empty());
  expectCompanions(series, {false, false, false, false});
  run("set CheckBox1 0");
  series = dump()["series"];
  EXPECT_EQ(series["Series2"]["points"].size(), 66u);
  EXPECT_TRUE(series["Series3"]["points"].empty());
  expectCompanions(series, {false, false, false, false});
}

// One method's expected companion flags, first in cycle mode and then after returning, while
// Series4 is hidden in the legend.
struct HiddenSlowCase {
  bool spline;
  Visibility inCycle;  // with "Normalised Slow" hidden in the legend
  Visibility back;
};

void PrintTo(const HiddenSlowCase& c, std::ostream* os) { *os << (c.spline ? "spline" : "linear"); }

class HiddenSlowModeTest : public WindowTest,
                           public ::testing::WithParamInterface<HiddenSlowCase> {};

TEST_P(HiddenSlowModeTest, ModeChangesKeepTheCompanionsOfAHiddenNormalisedSeriesHidden) {
  const HiddenSlowCase& c = GetParam();
  if (c.spline) run("click Switch1");
  // Legend row 3 hides Series4 before the mode change. The companion hidden with it (Series6 under
  // linear, Series7 under spline) must stay hidden both ways.
  run("set TrackBar2 9\nlegend 3\nset CheckBox1 1");
  json series = dump()["series"];
  expectCompanions(series, c.inCycle);
  EXPECT_FALSE(series["Series4"]["active"].get<bool>());
  run("set CheckBox1 0");
  series = dump()["series"];
  expectCompanions(series, c.back);
  EXPECT_FALSE(series["Series4"]["active"].get<bool>());
  EXPECT_TRUE(series["Series3"]["active"].get<bool>());
}

// Under linear only Series5 stays active; under spline only Series7 does, and the same holds after
// leaving cycle mode.
INSTANTIATE_TEST_SUITE_P(
    Methods, HiddenSlowModeTest,
    ::testing::Values(
        HiddenSlowCase{false, {true, false, false, false}, {true, false, false, false}},
        HiddenSlowCase{true, {false, false, true, false}, {false, false, true, false}}));

TEST_F(WindowTest, ModeChangeUnchecksPointNumbers) {
  // Into cycle mode, then back; "Point #" is disabled in cycle mode, so it is
  // checked there from code.
  for (const char* into : {"1", "0"}) {
    SCOPED_TRACE(into);
    // Each pass checks "Point #" again, because the mode change before it has unchecked it.
    run("set CheckBox2 1");
    ASSERT_TRUE(dump()["controls"]["CheckBox2"]["checked"].get<bool>());
    run(std::string("set CheckBox1 ") + into);
    const json state = dump();
    EXPECT_FALSE(state["controls"]["CheckBox2"]["checked"].get<bool>());
    EXPECT_FALSE(state["series"]["Series9"]["active"].get<bool>());
    EXPECT_FALSE(state["series"]["Series10"]["active"].get<bool>());
  }
}

// Zooms with a left drag, pans with TrackBar3 and TrackBar4, then enters cycle mode. The view must
// reset: no zoom, both sliders back at 0, and the left axis at ±15. TrackBar1 keeps its value.
TEST_F(WindowTest, ModeChangeResetsAZoomedOrPannedView) {
  const json plot = dump()["chart"]["plot"];
  const double cx = plot["x"].get<double>() + plot["width"].get<double>() / 2;
  const double cy = plot["y"].get<double>() + plot["height"].get<double>() / 2;
  // Formats a point as "x y" for the driver's drag command.
  auto at = [](double x, double y) { return std::to_string(x) + " " + std::to_string(y); };
  run("set TrackBar1 100\ndrag left " + at(cx, cy) + " " + at(cx + 80, cy + 80));
  run("set TrackBar3 10\nset TrackBar4 -10");
  run("set CheckBox1 1");
  json state = dump();
  EXPECT_FALSE(state["zoomed"].get<bool>());
  EXPECT_EQ(state["axes"]["bottom"]["min"], 0.0);
  EXPECT_EQ(state["axes"]["bottom"]["max"], 100.0);
  EXPECT_EQ(state["axes"]["left"]["min"], -15.0);
  EXPECT_EQ(state["axes"]["left"]["max"], 15.0);
  EXPECT_EQ(state["controls"]["TrackBar3"]["value"], 0.0);
  EXPECT_EQ(state["controls"]["TrackBar4"]["value"], 0.0);
  EXPECT_EQ(state["controls"]["TrackBar1"]["value"], 100.0);

  // A right drag inside cycle mode. On leaving, the sample-mode axes must come back unchanged, and
  // savedRange must hold the same bottom, top and left ranges in that order.
  run("drag right " + at(cx, cy) + " " + at(cx + 50, cy - 30));
  run("set CheckBox1 0");
  state = dump();
  EXPECT_EQ(state["axes"]["bottom"]["max"], 52.0);
  EXPECT_EQ(state["axes"]["top"]["min"], 5.0);
  EXPECT_EQ(state["axes"]["top"]["max"], 65.0);
  EXPECT_EQ(state["axes"]["left"]["min"], -15.0);
  EXPECT_EQ(state["savedRange"], json({0.0, 52.0, 5.0, 65.0, -15.0, 15.0}));
  EXPECT_TRUE(state["errors"].empty());
}

// Once cycle mode is on, clicks on the disabled Switch1, CheckBox3, TrackBar2 and CheckBox2 change
// nothing. Point 1 staying at percent(1, 7) shows the count is still 7.
TEST_F(WindowTest, DisabledControlsTakeNoClicks) {
  run("set TrackBar2 7\nset CheckBox1 1\nclick Switch1\nclick CheckBox3\nclick TrackBar2\nclick CheckBox2");
  const json state = dump();
  EXPECT_FALSE(state["controls"]["Switch1"]["on"].get<bool>());
  EXPECT_TRUE(state["controls"]["CheckBox3"]["checked"].get<bool>());
  EXPECT_FALSE(state["controls"]["CheckBox2"]["checked"].get<bool>());
  EXPECT_EQ(state["series"]["Series3"]["points"][1]["x"].get<double>(), percent(1, 7));
  // CheckBox1 is still enabled, so this click leaves cycle mode.
  run("click CheckBox1");
  EXPECT_FALSE(dump()["controls"]["CheckBox1"]["checked"].get<bool>());
}
