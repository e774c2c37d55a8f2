// Resampling through the window: the Points slider, the method switch, the
// arrays and the normalised series, bit for bit against the oracle.
#include <cstring>
#include <string>

#include "tests/common/Reference.h"
#include "WindowFixture.h"

using nlohmann::json;

namespace {

// Function-local static: the table is built on first use and then shared by every test in the run.
const std::vector<float>& fastTable() {
  static const auto table = reference::splineTable(reference::fastSamples(), 5300);
  return table;
}
const std::vector<float>& slowTable() {
  static const auto table = reference::splineTable(reference::slowSamples(), 6100);
  return table;
}

// Compares as float bit patterns: the value is narrowed to float first, and memcpy reads its bytes
// without breaking aliasing rules; unlike ==, this tells 0.0 from -0.0.
std::uint32_t bits(double value) {
  const float single = static_cast<float>(value);
  std::uint32_t word;
  std::memcpy(&word, &single, sizeof word);
  return word;
}

// A series' points after `nulls` null points equal the expected ones exactly.
void expectPoints(const json& points, int nulls, const std::vector<reference::Point>& expected) {
  // The expected count excludes the leading null points, so they are added back.
  ASSERT_EQ(points.size(), expected.size() + static_cast<std::size_t>(nulls));
  for (int k = 0; k < nulls; ++k) EXPECT_TRUE(points[k]["null"].get<bool>()) << k;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const json& point = points[i + static_cast<std::size_t>(nulls)];
    // Exact equality: the window must reproduce the oracle's values, not approximate them.
    ASSERT_EQ(point["x"].get<double>(), expected[i].x) << "point " << i;
    ASSERT_EQ(point["y"].get<double>(), static_cast<double>(expected[i].value)) << "point " << i;
    ASSERT_FALSE(point["null"].get<bool>());
    ASSERT_EQ(point["label"], "");
    ASSERT_EQ(point["color"], "00FFFFFF");
  }
}

// Checks only the first expected.size() entries; the arrays may hold more, as the tail test relies
// on.
void expectArray(const json& array, const std::vector<reference::Point>& expected) {
  for (std::size_t i = 0; i < expected.size(); ++i)
    ASSERT_EQ(bits(array[i].get<double>()), bits(expected[i].value)) << "entry " << i;
}

}  // namespace

TEST_F(WindowTest, TablesEqualTheOracleBitForBit) {
  const json tables = json::parse(run("tables"));
  // One entry more than the step count passed to splineTable, 5300 and 6100.
  ASSERT_EQ(tables["fastCurve"].size(), 5301u);
  ASSERT_EQ(tables["slowCurve"].size(), 6101u);
  for (int j = 0; j <= 5300; ++j)
    ASSERT_EQ(bits(tables["fastCurve"][j].get<double>()), bits(fastTable()[j])) << j;
  for (int j = 0; j <= 6100; ++j)
    ASSERT_EQ(bits(tables["slowCurve"][j].get<double>()), bits(slowTable()[j])) << j;
  EXPECT_EQ(tables["slowCurve"][3355].get<double>(), reference::slowSamples()[33]);
}

TEST_F(WindowTest, EveryPointCountAndBothMethodsMatchTheRules) {
  for (int method = 0; method < 2; ++method) {
    // The switch is clicked once, so the first pass runs linear with the switch off, the second
    // runs spline.
    if (method == 1) run("click Switch1");
    // The slider starts at 3, so an upward loop would open by setting the value it already holds.
    for (int n = 100; n >= 3; --n) {  // from 100 down: each set is a change
      SCOPED_TRACE("N = " + std::to_string(n) + (method ? " spline" : " linear"));
      run("set TrackBar2 " + std::to_string(n));
      const json state = dump();
      const json& series = state["series"];
      const auto fast = method ? reference::spline(fastTable(), 52, n, 0.0)
                               : reference::linear(reference::fastSamples(), n, 0.0);
      // The slow series' offset of 5.0 matches the five null points that lead Series4.
      const auto slow = method ? reference::spline(slowTable(), 60, n, 5.0)
                               : reference::linear(reference::slowSamples(), n, 5.0);
      expectPoints(series["Series3"]["points"], 0, fast);
      expectPoints(series["Series4"]["points"], 5, slow);
      expectArray(state["fastNorm"], fast);
      expectArray(state["slowNorm"], slow);
      EXPECT_EQ(state["controls"]["Label5"]["text"], std::to_string(n));
      if (method == 1) {
        // The spline curves do not depend on the point count, so they must come out the same at
        // every n.
        expectPoints(series["Series7"]["points"], 0, reference::splineCurve(fastTable(), 53, 52, 0.0));
        expectPoints(series["Series8"]["points"], 0, reference::splineCurve(slowTable(), 61, 60, 5.0));
      }
      // An ASSERT inside a helper returns only from the helper; this stops the loop at the first
      // fatal mismatch instead of repeating it for every remaining n.
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(WindowTest, ExactSamplesWhereThePositionIsWhole) {
  const auto& fast = reference::fastSamples();
  const auto& slow = reference::slowSamples();
  // Start-up already holds 3, so 4 is set first to make 3 a change.
  run("set TrackBar2 4\nset TrackBar2 3");
  json state = dump();
  EXPECT_EQ(state["fastNorm"][0].get<double>(), fast[0]);
  // With three points the positions are the ends and the middle of the 53 fast samples: 0, 26 and
  // 52, all whole, so the samples come back exactly.
  EXPECT_EQ(state["fastNorm"][1].get<double>(), fast[26]);
  EXPECT_EQ(state["fastNorm"][2].get<double>(), fast[52]);
  EXPECT_EQ(state["slowNorm"][1].get<double>(), slow[30]);
  // Five nulls then three points from x 5 to 65: point 6 is the middle one, at 5 + 30 = 35.
  EXPECT_EQ(state["series"]["Series4"]["points"][6]["x"].get<double>(), 35.0);
  // With as many points as samples, every position is whole and every sample returns unchanged.
  run("set TrackBar2 53");
  state = dump();
  for (int i = 0; i < 53; ++i) EXPECT_EQ(state["fastNorm"][i].get<double>(), fast[i]) << i;
  run("set TrackBar2 61");
  state = dump();
  for (int i = 0; i < 61; ++i) EXPECT_EQ(state["slowNorm"][i].get<double>(), slow[i]) << i;
}

TEST_F(WindowTest, SplineReadsOneLowerWhereTheQuotientRoundsDown) {
  run("click Switch1\nset TrackBar2 11");
  // Index 7 of 11 lies 7 / 10 along the 5300-step table, exactly 3710 in real arithmetic; the
  // expected read is entry 3709, one lower.
  EXPECT_EQ(dump()["fastNorm"][7].get<double>(), fastTable()[3709]);
  // Without this the check could not tell entry 3709 from 3710.
  EXPECT_NE(fastTable()[3709], fastTable()[3710]);
  run("set TrackBar2 62");
  // Likewise 5 / 61 of 6100 is exactly 500, and entry 499 is expected.
  EXPECT_EQ(dump()["slowNorm"][5].get<double>(), slowTable()[499]);
}

TEST_F(WindowTest, CompanionRuleGivesOneOfTwoPictures) {
  struct Picture {
    const char* script;
    bool linear;
  } pictures[] = {{"set TrackBar2 20", true}, {"click Switch1", false}, {"click Switch1", true},
                  {"click TrackBar2", true}};
  for (const auto& picture : pictures) {
    SCOPED_TRACE(picture.script);
    run(picture.script);
    const json series = dump()["series"];
    for (const char* normalised : {"Series3", "Series4"})
      EXPECT_TRUE(series[normalised]["active"].get<bool>());
    for (const char* linear : {"Series5", "Series6"})
      EXPECT_EQ(series[linear]["active"].get<bool>(), picture.linear) << linear;
    for (const char* spline : {"Series7", "Series8"})
      EXPECT_EQ(series[spline]["active"].get<bool>(), !picture.linear) << spline;
    for (const char* untouched : {"Series1", "Series2"})
      EXPECT_TRUE(series[untouched]["active"].get<bool>());
    EXPECT_FALSE(series["Series9"]["active"].get<bool>());
  }
}

// Before any slider move the switch resamples at the start-up count, 3.
TEST_F(WindowTest, SwitchBeforeTheSliderResamplesAtThreeAndKeepsTheLabel) {
  run("click Switch1");
  const json state = dump();
  EXPECT_EQ(state["series"]["Series3"]["points"].size(), 3u);
  // Three points after the five nulls.
  EXPECT_EQ(state["series"]["Series4"]["points"].size(), 8u);
  EXPECT_EQ(state["series"]["Series7"]["points"].size(), 531u);
  EXPECT_EQ(state["series"]["Series8"]["points"].size(), 611u);
  EXPECT_EQ(state["controls"]["Label5"]["text"], "3");
  EXPECT_TRUE(state["series"]["Series7"]["active"].get<bool>());
  EXPECT_FALSE(state["series"]["Series5"]["active"].get<bool>());
}

TEST_F(WindowTest, PointCountIsTheWholePartOfTheSliderValue) {
  // The slider keeps the value as a float, so the stored value is compared with 57.9f, not 57.9.
  run("set TrackBar2 57.9");
  json state = dump();
  EXPECT_EQ(state["series"]["Series3"]["points"].size(), 57u);
  EXPECT_EQ(state["controls"]["Label5"]["text"], "57");
  EXPECT_EQ(state["controls"]["TrackBar2"]["value"].get<double>(), static_cast<double>(57.9f));

  // A change inside one whole number resamples again but keeps the label.
  run("set TrackBar2 10.2");
  state = dump();
  // Both 10.2 and 10.7 give 10 points, so the resampled positions must match exactly.
  const double firstX = state["series"]["Series3"]["points"][1]["x"];
  run("set TrackBar2 10.7");
  state = dump();
  EXPECT_EQ(state["controls"]["Label5"]["text"], "10");
  EXPECT_EQ(state["series"]["Series3"]["points"].size(), 10u);
  EXPECT_EQ(state["series"]["Series3"]["points"][1]["x"].get<double>(), firstX);
}

TEST_F(WindowTest, ClickOnTheThumbResamplesWithoutTouchingTheLabel) {
  run("set TrackBar2 20");
  // Spoil what the last resampling left, so that only a new one mends it.
  form().Label5->setText(QStringLiteral("stale"));
  form().Series3->clear();
  form().Series4->clear();
  // fastNorm[0] and slowNorm[19] lie inside the 20 entries a new resampling rewrites.
  velmora::ui::fastNorm[0] = velmora::ui::slowNorm[19] = -99.0f;
  run("click TrackBar2");
  const json state = dump();
  EXPECT_EQ(state["controls"]["TrackBar2"]["value"], 20.0);
  EXPECT_EQ(state["controls"]["Label5"]["text"], "stale");
  expectPoints(state["series"]["Series3"]["points"], 0,
               reference::linear(reference::fastSamples(), 20, 0.0));
  expectPoints(state["series"]["Series4"]["points"], 5,
               reference::linear(reference::slowSamples(), 20, 5.0));
  expectArray(state["fastNorm"], reference::linear(reference::fastSamples(), 20, 0.0));
  expectArray(state["slowNorm"], reference::linear(reference::slowSamples(), 20, 5.0));
}

// The arrays are first filled to 100 entries; resampling to 3 must rewrite only entries 0 to 2.
TEST_F(WindowTest, FewerPointsLeaveTheTailOfTheArraysAlone) {
  run("set TrackBar2 100");
  const json before = dump();
  run("set TrackBar2 3");
  const json after = dump();
  for (const char* array : {"fastNorm", "slowNorm"})
    for (int i = 3; i < 100; ++i)
      EXPECT_EQ(after[array][i], before[array][i]) << array << "[" << i << "]";
}

// "legend 2" hides Series3 along with Series7, the companion the spline switch had shown, and
// Series5 too.
TEST_F(WindowTest, HiddenNormalisedSeriesComesBackWithItsCompanion) {
  run("click Switch1\nset TrackBar2 20\nlegend 2");
  json series = dump()["series"];
  EXPECT_FALSE(series["Series3"]["active"].get<bool>());
  EXPECT_FALSE(series["Series7"]["active"].get<bool>());
  EXPECT_FALSE(series["Series5"]["active"].get<bool>());
  // A new point count shows the normalised series again with its spline companion; the linear
  // Series5 stays hidden.
  run("set TrackBar2 21");
  series = dump()["series"];
  EXPECT_TRUE(series["Series3"]["active"].get<bool>());
  EXPECT_TRUE(series["Series7"]["active"].get<bool>());
  EXPECT_FALSE(series["Series5"]["active"].get<bool>());
}
