// The teaching lenses through the window: their keys, the key help, the
// figures the dump reports against values worked out apart from the
// program, and the picture with every lens off.
#include <algorithm>
#include <cmath>
#include <string>

#include <QApplication>

#include "WindowFixture.h"
#include "tests/common/Reference.h"

using nlohmann::json;

namespace {

class LensTest : public WindowTest {
 protected:
  // The dump's lens flags: loss, phase and help.
  json lenses() { return dump()["lenses"]; }
  // Where a series' point is drawn, from the dump.
  QPointF pixelOf(const json& state, const std::string& series, int index) {
    // Maps the point linearly from its series' own horizontal axis (named in the dump) and the
    // left axis into the plot rectangle. The y term is subtracted because pixel rows grow
    // downward: a value at the left axis maximum lands on plot.y.
    const json& point = state["series"][series]["points"][index];
    const json& plot = state["chart"]["plot"];
    const json& horizontal = state["axes"][state["series"][series]["axis"].get<std::string>()];
    const json& left = state["axes"]["left"];
    return {plot["x"].get<double>() + (point["x"].get<double>() - horizontal["min"].get<double>()) /
                                          (horizontal["max"].get<double>() - horizontal["min"].get<double>()) *
                                          plot["width"].get<double>(),
            plot["y"].get<double>() + plot["height"].get<double>() -
                (point["y"].get<double>() - left["min"].get<double>()) /
                    (left["max"].get<double>() - left["min"].get<double>()) * plot["height"].get<double>()};
  }
};

// L and P toggle their lenses whichever of these controls has focus. A second press of each turns
// everything off again.
TEST_F(LensTest, LAndPToggleTheirLensesWhereverTheFocusIs) {
  EXPECT_EQ(lenses(), json({{"loss", false}, {"phase", false}, {"help", false}}));
  for (const char* control : {"CheckBox1", "TrackBar2", "Chart1", "Switch1"}) {
    SCOPED_TRACE(control);
    run(std::string("focus ") + control + "\nkey L");
    EXPECT_TRUE(lenses()["loss"].get<bool>());
    run("key P");
    EXPECT_TRUE(lenses()["phase"].get<bool>());
    run("key L\nkey P");
    EXPECT_EQ(lenses(), json({{"loss", false}, {"phase", false}, {"help", false}}));
  }
  // The keys did nothing else.
  EXPECT_FALSE(dump()["controls"]["Switch1"]["on"].get<bool>());
  EXPECT_TRUE(active("Series1"));
}

// While the key help is open, the first key or click only closes it and is consumed. Space does
// not check CheckBox1, L does not turn on the loss lens, and the click leaves CheckBox3 still
// checked.
TEST_F(LensTest, AnyKeyOrClickClosesTheKeyHelpAndDoesNothingElse) {
  run("key F1");
  EXPECT_TRUE(lenses()["help"].get<bool>());
  run("key Space");  // CheckBox1 has the focus: the key only closes the help
  EXPECT_FALSE(lenses()["help"].get<bool>());
  EXPECT_FALSE(dump()["controls"]["CheckBox1"]["checked"].get<bool>());
  run("key F1\nkey L");
  EXPECT_FALSE(lenses()["help"].get<bool>());
  EXPECT_FALSE(lenses()["loss"].get<bool>()) << "L closed the help, no more";
  run("key F1\nclick CheckBox3");
  EXPECT_FALSE(lenses()["help"].get<bool>());
  EXPECT_TRUE(dump()["controls"]["CheckBox3"]["checked"].get<bool>());
  // Afterwards keys and clicks work again.
  run("click CheckBox3\nkey L");
  EXPECT_FALSE(dump()["controls"]["CheckBox3"]["checked"].get<bool>());
  EXPECT_TRUE(lenses()["loss"].get<bool>());
}

// Showing the lenses must change the grabbed picture, Escape closes the help, and turning L and P
// off must give back the identical image, pixel for pixel.
TEST_F(LensTest, WithEveryLensOffThePictureIsAsBefore) {
  run("set TrackBar2 20");
  const QImage before = form().grab().toImage();
  run("key L\nkey P\nkey F1\nkey Escape");
  EXPECT_NE(form().grab().toImage(), before) << "the lenses show";
  run("key L\nkey P");
  EXPECT_EQ(form().grab().toImage(), before);
}

// Fast curve, linear, N = 4: the normalised peak interpolates between samples
// 18 and 19 (8.05), the reference's is sample 27 (10.9075) at 50 %: −2.86.
// At every odd N the middle point is sample 27 itself: nothing is lost.
TEST_F(LensTest, ThePeakLossOfTheFastCurve) {
  const auto& fast = reference::fastSamples();
  // The reference peak is the largest raw fast sample; the loss lens measures against this value.
  const double referencePeak = *std::max_element(fast.begin(), fast.end());
  EXPECT_EQ(static_cast<float>(referencePeak), 10.9075f);
  run("set TrackBar2 100");  // so that 3, where the slider starts, is a change
  // For every count from 3 to 99, the first loss entry must describe Series3 against the linear
  // reference. The expected loss is recomputed from reference::linear.
  for (int n = 3; n <= 99; ++n) {
    SCOPED_TRACE(n);
    run("set TrackBar2 " + std::to_string(n));
    const json loss = dump()["lensFigures"]["loss"][0];
    ASSERT_EQ(loss["series"], "Series3");
    EXPECT_EQ(loss["reference"], "linear");
    EXPECT_EQ(loss["peak"]["reference"]["y"].get<double>(), referencePeak);
    EXPECT_EQ(loss["peak"]["reference"]["x"].get<double>(), 26.0);
    const std::vector<reference::Point> normalised = reference::linear(fast, n, 0.0);
    float peak = normalised[0].value;
    for (const reference::Point& p : normalised) peak = std::max(peak, p.value);
    // Compared exactly, so the figure must be the float peak of the normalised curve minus the
    // double reference peak.
    EXPECT_EQ(loss["peak"]["loss"].get<double>(), static_cast<double>(peak) - referencePeak);
    if (n % 2 == 1) {
      EXPECT_EQ(loss["peak"]["loss"].get<double>(), 0.0);
    }
    if (n == 4) {
      EXPECT_NEAR(loss["peak"]["loss"].get<double>(), 8.05 - 10.9075, 0.005);
    }
  }
}

// Each curve's spline table runs over its span: 5300 for the fast samples and 6100 for the slow
// ones. A peak or trough at table index i lies at i / span * 100 percent of the cycle.
TEST_F(LensTest, PeaksAndTroughsOfTheSplineTablesInPercentOfTheCycle) {
  struct Curve {
    const std::vector<float>& samples;
    int span;
  } curves[] = {{reference::fastSamples(), 5300}, {reference::slowSamples(), 6100}};
  double peak[2], trough[2];
  for (int c = 0; c < 2; ++c) {
    const std::vector<float> table = reference::splineTable(curves[c].samples, curves[c].span);
    const auto top = std::max_element(table.begin(), table.end()) - table.begin();
    const auto bottom = std::min_element(table.begin(), table.end()) - table.begin();
    peak[c] = static_cast<double>(top) / curves[c].span * 100.0;
    trough[c] = static_cast<double>(bottom) / curves[c].span * 100.0;
  }
  const json phase = dump()["lensFigures"]["phase"];
  ASSERT_EQ(phase["curves"].size(), 2u);
  EXPECT_EQ(phase["curves"][0]["peak"]["percent"].get<double>(), peak[0]);
  EXPECT_EQ(phase["curves"][0]["trough"]["percent"].get<double>(), trough[0]);
  // The slow curve's peak is not checked on its own; the peakGap check below covers it.
  EXPECT_EQ(phase["curves"][1]["trough"]["percent"].get<double>(), trough[1]);
  EXPECT_NEAR(trough[0], 64.9, 0.05);
  EXPECT_NEAR(trough[1], 67.6, 0.05);
  EXPECT_EQ(phase["troughGap"].get<double>(), trough[1] - trough[0]);
  EXPECT_EQ(phase["peakGap"].get<double>(), peak[1] - peak[0]);
  // In sample mode a position is read on the curve's own axis; in cycle
  // mode it is the percent itself.
  EXPECT_EQ(phase["curves"][1]["trough"]["x"].get<double>(), trough[1] / 100.0 * 60.0 + 5.0);
  run("set CheckBox1 1");
  EXPECT_EQ(dump()["lensFigures"]["phase"]["curves"][1]["trough"]["x"].get<double>(), trough[1]);
}

// With 11 spline points and the loss lens on, the stencil stays null until the pointer rests on a
// point.
TEST_F(LensTest, TheStencilOfTheNormalisedPointUnderThePointer) {
  run("set TrackBar2 11\nclick Switch1\nkey L");
  json state = dump();
  EXPECT_TRUE(state["lensFigures"]["stencil"].is_null());
  // Point 8 (index 7; the slow curve's five null points come first there).
  run("hover " + std::to_string(pixelOf(state, "Series3", 7).x()) + " " +
      std::to_string(pixelOf(state, "Series3", 7).y()));
  state = dump();
  ASSERT_EQ(state["hover"], json({{"series", "Series3"}, {"point", 7}}));
  // Index 7 of 11 points sits at 7/10 of the 5300 span, exactly 3710. The lens reports table entry
  // 3709 with oneBelow set.
  EXPECT_EQ(state["lensFigures"]["stencil"],
            json({{"series", "Series3"}, {"index", 7}, {"table", 3709}, {"exact", 3710.0},
                  {"oneBelow", true}}));
  EXPECT_NE(form().Chart1->description().indexOf("Loss lens: Fast, 11 points by spline"), -1);

  // Back to linear with 4 points: point 1 sits at 52/3 ≈ 17.33 samples. It blends samples 18 and
  // 19 with weights 1−f and f, where f ≈ 0.333 is that position's fraction, computed in float.
  run("leave\nclick Switch1\nset TrackBar2 4");
  state = dump();
  run("hover " + std::to_string(pixelOf(state, "Series3", 1).x()) + " " +
      std::to_string(pixelOf(state, "Series3", 1).y()));
  const double f = static_cast<double>(52.0f / 3.0f) - 17.0;
  EXPECT_EQ(dump()["lensFigures"]["stencil"],
            json({{"series", "Series3"},
                  {"index", 1},
                  {"samples", json::array({json({{"number", 18}, {"weight", 1.0 - f}}),
                                           json({{"number", 19}, {"weight", f}})})}}));
}

// With both lenses on, the chart's accessible description spells out the loss and phase figures.
// With them off, the word "lens" no longer appears.
TEST_F(LensTest, TheDescriptionTellsTheLensesInWords) {
  run("set TrackBar2 20\nkey L\nkey P");
  const QString description = form().Chart1->description();
  EXPECT_NE(description.indexOf("Loss lens: Fast, 20 points by linear interpolation: RMS "), -1)
      << description.toStdString();
  EXPECT_NE(description.indexOf("troughs 2.7 % apart"), -1) << description.toStdString();
  run("key L\nkey P");
  EXPECT_EQ(form().Chart1->description().indexOf("lens"), -1);
}

}  // namespace
