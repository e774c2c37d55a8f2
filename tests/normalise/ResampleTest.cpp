/*
 * Tests linear and spline resampling of the two gait curves to count + 1 points, the
 * slider-to-count rule and the tenth-position spline curve. Linear runs read through a RawSeries
 * whose reader logs every index asked for, so the tests can count and bound the reads. Spline runs
 * get a table whose entries equal their positions, so each stored value shows which position was
 * read. Output gathers both the array the resampler writes, pre-filled with kUnset, and the points
 * handed to the sink, and modelTablePosition redoes in exact integers the double rounding that
 * picks each table position.
 */
#include "normalise/Resample.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <tuple>
#include <vector>

#include "GaitSamples.h"
#include "normalise/Spline.h"

namespace velmora::normalise {
namespace {

using testdata::kFastSamples;
using testdata::kSlowSamples;

// Fill value for stored entries; an entry still holding it after a run was not written by that
// run.
constexpr float kUnset = -12345.0f;

struct Point {
  double x;
  float value;
};

// The raw series as the loader lays it out: fast index k holds sample k + 1;
// slow indices 0..4 are null points, index k >= 5 holds sample k - 4.
class RawSeries {
 public:
  // samples is 1-based, so samples[1]..samples[sampleCount] follow nullPoints NaNs; a read that
  // lands on a null point yields NaN, not a sample.
  RawSeries(const float* samples, int sampleCount, int nullPoints) {
    for (int k = 0; k < nullPoints; ++k) y_.push_back(std::numeric_limits<double>::quiet_NaN());
    for (int i = 1; i <= sampleCount; ++i) y_.push_back(samples[i]);
  }

  // Each index is logged before the read, and at() throws past the end, so an out-of-range read
  // fails the test. The lambda captures this, so the series must outlive every call of the reader.
  SampleReader reader() {
    return [this](int index) {
      reads.push_back(index);
      return y_.at(static_cast<size_t>(index));
    };
  }

  std::vector<int> reads;

 private:
  std::vector<double> y_;
};

RawSeries fastSeries() { return RawSeries(kFastSamples, 53, 0); }
RawSeries slowSeries() { return RawSeries(kSlowSamples, 61, 5); }

// 100 entries cover the largest count used, 99, which writes entries 0..99.
struct Output {
  std::vector<float> stored = std::vector<float>(100, kUnset);
  std::vector<Point> points;

  // The sink captures this, so it is only used while the Output it came from is alive; linear()
  // finishes the resampling before returning out.
  PointSink sink() {
    return [this](double x, float value) { points.push_back({x, value}); };
  }
};

// A zero index offset selects the fast layout; any other offset selects the slow one.
Output linear(const GaitCurve& axis, int count) {
  RawSeries series = axis.indexOffset() == 0 ? fastSeries() : slowSeries();
  Output out;
  linearResample(axis, count, series.reader(), out.stored.data(), out.sink());
  return out;
}

TEST(CountFromSlider, TruncatesValueMinusOne) {
  struct Case {
    float slider;
    int count;
  };
  const Case cases[] = {{57.9f, 56}, {3.0f, 2}, {100.0f, 99}, {3.999f, 2}, {20.0f, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slider);
    EXPECT_EQ(countFromSlider(c.slider), c.count);
  }
}

// Point counts whose output positions all fall on samples.
struct ExactCase {
  const char* curve;
  GaitCurve axis;
  const float* samples;
  int pointCount;
};

// Every count divides the curve's intervals, so each output position i × step is a whole sample:
// fast N = 5 gives count 4 and step 52 / 4 = 13, slow N = 4 gives count 3 and step 60 / 3 = 20.
const ExactCase kOnSamples[] = {
    {"fast", kFastGait, kFastSamples, 3},  {"fast", kFastGait, kFastSamples, 5},
    {"fast", kFastGait, kFastSamples, 53}, {"slow", kSlowGait, kSlowSamples, 3},
    {"slow", kSlowGait, kSlowSamples, 4},  {"slow", kSlowGait, kSlowSamples, 61},
};

TEST(LinearResample, OutputsOnWholeSamplePositionsAreTheSamples) {
  for (const ExactCase& c : kOnSamples) {
    SCOPED_TRACE(std::string(c.curve) + " N=" + std::to_string(c.pointCount));
    const int count = c.pointCount - 1;
    const int step = c.axis.intervals() / count;
    const Output out = linear(c.axis, count);
    ASSERT_EQ(out.points.size(), static_cast<size_t>(c.pointCount));
    for (int i = 0; i <= count; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(out.stored[i], c.samples[1 + i * step]);
      EXPECT_EQ(out.points[i].value, out.stored[i]);
      EXPECT_EQ(out.points[i].x, i * step + c.axis.xOffset());
    }
    // Only entries 0..count may be written; the one just past them must keep its fill value.
    EXPECT_EQ(out.stored[c.pointCount], kUnset);
  }
}

TEST(LinearResample, FourFastPointsInterpolateBetweenNeighbours) {
  const Output out = linear(kFastGait, 3);
  ASSERT_EQ(out.points.size(), 4u);

  // Point 2 at b = 52/3 as a float (17.33...): index 17 (sample 18) weighted
  // by 1 - f and index 18 (sample 19) by f.
  const float b1 = 52.0f / 3.0f;
  // The fraction is taken from the float quotient, not from the exact third, so the expected value
  // carries the same rounding the resampler's position does.
  const double f1 = static_cast<double>(b1) - 17.0;
  const double s18 = kFastSamples[18];
  const double s19 = kFastSamples[19];
  // The blend is formed in double and rounded to float once at the end; exact equality depends on
  // that order.
  EXPECT_EQ(out.stored[1], static_cast<float>(s18 * (1.0 - f1) + s19 * f1));
  EXPECT_GT(out.stored[1], kFastSamples[18]);
  EXPECT_LT(out.stored[1], kFastSamples[19]);
  EXPECT_EQ(out.points[1].x, static_cast<double>(52.0f / 3.0f));

  // Point 3 at b = 104/3 (34.67): samples 35 and 36.
  const float b2 = 104.0f / 3.0f;
  const double f2 = static_cast<double>(b2) - 34.0;
  const double s35 = kFastSamples[35];
  const double s36 = kFastSamples[36];
  EXPECT_EQ(out.stored[2], static_cast<float>(s35 * (1.0 - f2) + s36 * f2));
  EXPECT_EQ(out.points[2].x, static_cast<double>(104.0f / 3.0f));

  EXPECT_EQ(out.stored[0], kFastSamples[1]);
  EXPECT_EQ(out.stored[3], kFastSamples[53]);
}

TEST(LinearResample, HundredFastPointsSecondPointLiesBetweenFirstSamples) {
  const Output out = linear(kFastGait, 99);
  ASSERT_EQ(out.points.size(), 100u);
  const float b = 52.0f / 99.0f;
  // Trunc(b) is 0 because 52 / 99 ≈ 0.525, so the fraction is b itself and the point lies between
  // samples 1 and 2.
  const double f = b;
  const double expected = static_cast<double>(kFastSamples[1]) * (1.0 - f) +
                          static_cast<double>(kFastSamples[2]) * f;
  EXPECT_EQ(out.stored[1], static_cast<float>(expected));
  EXPECT_EQ(out.points[1].x, static_cast<double>(52.0f / 99.0f));
}

TEST(LinearResample, ReadsOnlySamplePointsAndNothingPastTheLast) {
  struct Curve {
    const char* name;
    GaitCurve axis;
  };
  for (const Curve& c : {Curve{"fast", kFastGait}, Curve{"slow", kSlowGait}}) {
    // Counts 2..99 cover N = 3..100; count 2 reads two samples for each of points 0 and 1 and one
    // for the last, 5 reads in all.
    for (int count = 2; count <= 99; ++count) {
      SCOPED_TRACE(std::string(c.name) + " count=" + std::to_string(count));
      RawSeries series = c.axis.indexOffset() == 0 ? fastSeries() : slowSeries();
      Output out;
      linearResample(c.axis, count, series.reader(), out.stored.data(), out.sink());
      // Two reads per point, one for the last.
      ASSERT_EQ(series.reads.size(), static_cast<size_t>(2 * count + 1));
      for (int index : series.reads) {
        // The lower bound keeps reads off indices below the offset, where the slow series holds
        // its NaN null points.
        EXPECT_GE(index, c.axis.indexOffset());
        EXPECT_LE(index, c.axis.indexOffset() + c.axis.intervals());
      }
      EXPECT_EQ(series.reads.back(), c.axis.indexOffset() + c.axis.intervals());
      const float* samples = c.axis.indexOffset() == 0 ? kFastSamples : kSlowSamples;
      EXPECT_EQ(out.stored[0], samples[1]);
      EXPECT_EQ(out.stored[count], samples[c.axis.sampleCount]);
      EXPECT_EQ(out.points.front().x, c.axis.xOffset());
      EXPECT_EQ(out.points.back().x, c.axis.intervals() + c.axis.xOffset());
    }
  }
}

// Exact model of Trunc(double(i / count) * span) in IEEE double arithmetic,
// worked out in integers: the quotient and the product are each rounded to
// 53 significant bits, nearest with ties to even.
using Int128 = __int128;

// Counts the bits of a positive value: 5 (binary 101) gives 3; zero or a negative value gives 0.
int bitLength(Int128 v) {
  int bits = 0;
  while (v > 0) {
    v >>= 1;
    ++bits;
  }
  return bits;
}

// Rounds v to 53 significant bits; returns the rounded integer.
Int128 roundTo53Bits(Int128 v) {
  // extra is the number of low bits beyond 53 significant ones; a value that already fits is
  // returned as it stands.
  const int extra = bitLength(v) - 53;
  if (extra <= 0) return v;
  const Int128 unit = Int128(1) << extra;
  Int128 kept = v >> extra;
  const Int128 rest = v - (kept << extra);
  const Int128 half = unit >> 1;
  // Ties go to even: with extra = 1, unit 2 and half 1, a rest of 1 bumps kept only when kept is
  // odd.
  if (rest > half || (rest == half && (kept & 1) != 0)) ++kept;
  return kept << extra;
}

int modelTablePosition(int i, int count, int span) {
  // A zero quotient has no mantissa to normalise, so the scaling loop below would never stop;
  // position 0 is returned directly.
  if (i == 0) return 0;
  // Quotient q = m * 2^-s with 2^52 <= m < 2^53 before rounding.
  int s = 0;
  while ((Int128(i) << s) / count < (Int128(1) << 52)) ++s;
  // m is the quotient's 53-bit mantissa truncated and r the remainder; comparing 2r with count
  // decides whether the dropped part is above, at or below one half.
  Int128 m = (Int128(i) << s) / count;
  const Int128 r = (Int128(i) << s) % count;
  if (2 * r > count || (2 * r == count && (m & 1) != 0)) ++m;
  // Product q * span = (m * span) * 2^-s, rounded to 53 bits, truncated.
  const Int128 product = roundTo53Bits(m * span);
  // The right shift divides by 2^s and truncates, which matches Trunc on these non-negative
  // values.
  return static_cast<int>(product >> s);
}

// The table is passed through as it is; any table of span + 1 entries can be used.
Output spline(const GaitCurve& axis, int count, const float* table) {
  Output out;
  splineResample(axis, count, table, out.stored.data(), out.sink());
  return out;
}

// A table whose value is its own position tells which position was read.
std::vector<float> positionTable(int span) {
  std::vector<float> table(static_cast<size_t>(span) + 1);
  // Positions up to 6100 are exact in float, so casting a stored value back to int recovers the
  // position read.
  for (int j = 0; j <= span; ++j) table[j] = static_cast<float>(j);
  return table;
}

TEST(SplineResample, ReadsTheTablePositionOfDoubleArithmetic) {
  // (span, N, i) whose exact position i * span / count is whole but whose
  // double product falls just below it.
  const std::set<std::tuple<int, int, int>> expectedLow = {
      {5300, 11, 7},  {5300, 21, 7},  {5300, 21, 14}, {5300, 31, 21}, {5300, 41, 14},
      {5300, 41, 28}, {5300, 51, 35}, {5300, 54, 19}, {5300, 54, 37}, {5300, 54, 38},
      {5300, 54, 39}, {5300, 61, 21}, {5300, 61, 42}, {5300, 71, 49}, {5300, 81, 28},
      {5300, 81, 56}, {5300, 91, 63}, {6100, 51, 29}, {6100, 62, 5},  {6100, 62, 10},
      {6100, 62, 17}, {6100, 62, 20}, {6100, 62, 34}, {6100, 62, 40},
  };
  // Guards the list itself: 17 entries for span 5300 and 7 for span 6100.
  ASSERT_EQ(expectedLow.size(), 24u);

  std::set<std::tuple<int, int, int>> foundLow;
  for (const GaitCurve& axis : {kFastGait, kSlowGait}) {
    const std::vector<float> table = positionTable(axis.span);
    for (int n = 3; n <= 100; ++n) {
      const int count = n - 1;
      const Output out = spline(axis, count, table.data());
      for (int i = 0; i <= count; ++i) {
        const int read = static_cast<int>(out.stored[i]);
        const int model = modelTablePosition(i, count, axis.span);
        // The rational position i × span / count truncated in integers, the value exact arithmetic
        // would read.
        const int exactFloor = i * axis.span / count;
        ASSERT_EQ(read, model) << "span " << axis.span << " N=" << n << " i=" << i;
        // A disagreement must be exactly one below a whole exact position, and foundLow must then
        // equal the listed triples, with nothing missing and nothing extra.
        if (model != exactFloor) {
          EXPECT_EQ(model, exactFloor - 1);
          EXPECT_EQ(i * axis.span % count, 0) << "exact position should be whole";
          foundLow.insert({axis.span, n, i});
        }
      }
    }
  }
  EXPECT_EQ(foundLow, expectedLow);
}

// Slow count 61, point 5: 5 × 6100 / 61 is exactly 500, yet position 499 is read.
TEST(SplineResample, NamedOneLowerPositions) {
  const std::vector<float> fastTable = positionTable(5300);
  EXPECT_EQ(spline(kFastGait, 10, fastTable.data()).stored[7], 3709.0f);
  const std::vector<float> slowTable = positionTable(6100);
  EXPECT_EQ(spline(kSlowGait, 61, slowTable.data()).stored[5], 499.0f);
}

TEST(SplineResample, OutputXIsQuotientTimesIntervalsRounded) {
  const std::vector<float> fastTable = positionTable(5300);
  const Output fast = spline(kFastGait, 3, fastTable.data());
  ASSERT_EQ(fast.points.size(), 4u);
  const float fastX[] = {0.0f, 52.0f / 3.0f, 104.0f / 3.0f, 52.0f};
  // Trunc of i × 5300 / 3: 1766.67 gives 1766 and 3533.33 gives 3533; the slow positions come from
  // 2033.33 and 4066.67 in the same way.
  const float fastPositions[] = {0.0f, 1766.0f, 3533.0f, 5300.0f};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fast.points[i].x, static_cast<double>(fastX[i]));
    EXPECT_EQ(fast.stored[i], fastPositions[i]);
    EXPECT_EQ(fast.points[i].value, fast.stored[i]);
  }

  const std::vector<float> slowTable = positionTable(6100);
  const Output slow = spline(kSlowGait, 3, slowTable.data());
  const double slowX[] = {5.0, 25.0, 45.0, 65.0};
  const float slowPositions[] = {0.0f, 2033.0f, 4066.0f, 6100.0f};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(slow.points[i].x, slowX[i]);
    EXPECT_EQ(slow.stored[i], slowPositions[i]);
  }

  // Slow x: the float (i / count) * 60, then + 5 in double.
  const Output slow7 = spline(kSlowGait, 7, slowTable.data());
  EXPECT_EQ(slow7.points[1].x, static_cast<double>(60.0f / 7.0f) + 5.0);
}

// Spline data of both curves, built as at start-up.
class SplineTables : public ::testing::Test {
 protected:
  // Builds both tables once for the whole suite; the tests that follow only read them.
  static void SetUpTestSuite() {
    build(kFastGait, kFastSamples, fastCurve_);
    build(kSlowGait, kSlowSamples, slowCurve_);
  }

  // Order matters: knots first, then widths and second derivatives from knots and samples, then
  // the table. The fill callback reads the local arrays by reference, so fillTable must finish
  // before build returns; the arrays are 1-based, hence kMaxSamples + 1 entries.
  static void build(const GaitCurve& shape, const float* samples, std::vector<float>& table) {
    float knots[kMaxSamples + 1] = {};
    float widths[kMaxSamples + 1] = {};
    float secondDerivs[kMaxSamples + 1] = {};
    placeKnots(shape, knots);
    solveSecondDerivatives(shape, knots, samples, widths, secondDerivs);
    table.assign(static_cast<size_t>(shape.span) + 1, 0.0f);
    fillTable(
        shape, knots,
        [&](int i, float v) { return evaluatePiece(i, v, knots, samples, widths, secondDerivs); },
        table.data());
  }

  static std::vector<float> fastCurve_;
  static std::vector<float> slowCurve_;
};

std::vector<float> SplineTables::fastCurve_;
std::vector<float> SplineTables::slowCurve_;

TEST_F(SplineTables, ThreePointsAreFirstMiddleAndLastSample) {
  // Count 2 reads position 2650 on the fast curve and 3050 on the slow one, both whole knots (27
  // and 31), so the middle point is the sample itself.
  const Output fast = spline(kFastGait, 2, fastCurve_.data());
  EXPECT_EQ(fast.stored[0], kFastSamples[1]);
  EXPECT_EQ(fast.stored[1], kFastSamples[27]);
  EXPECT_EQ(fast.stored[2], kFastSamples[53]);
  EXPECT_EQ(fast.points[1].x, 26.0);
  EXPECT_EQ(fast.points[2].x, 52.0);

  const Output slow = spline(kSlowGait, 2, slowCurve_.data());
  EXPECT_EQ(slow.stored[0], kSlowSamples[1]);
  EXPECT_EQ(slow.stored[1], kSlowSamples[31]);
  EXPECT_EQ(slow.stored[2], kSlowSamples[61]);
  EXPECT_EQ(slow.points[0].x, 5.0);
  EXPECT_EQ(slow.points[1].x, 35.0);
  EXPECT_EQ(slow.points[2].x, 65.0);
}

// With count equal to intervals, output i lies near knot i + 1; the table gives back the sample
// only where that knot is whole, every 13th fast knot and every 3rd slow one.
TEST_F(SplineTables, OnePointPerSampleMeetsSamplesOnlyAtWholeKnots) {
  struct Case {
    const char* name;
    GaitCurve axis;
    const float* samples;
    const std::vector<float>& table;
    int wholeKnotStep;
  };
  const Case cases[] = {
      {"fast", kFastGait, kFastSamples, fastCurve_, 13},
      {"slow", kSlowGait, kSlowSamples, slowCurve_, 3},
  };
  for (const Case& c : cases) {
    const int count = c.axis.intervals();
    const Output out = spline(c.axis, count, c.table.data());
    for (int i = 0; i <= count; ++i) {
      SCOPED_TRACE(std::string(c.name) + " i=" + std::to_string(i));
      EXPECT_EQ(out.stored[i], c.table[modelTablePosition(i, count, c.axis.span)]);
      if (i % c.wholeKnotStep == 0) {
        EXPECT_EQ(out.stored[i], c.samples[i + 1]);
      } else {
        EXPECT_NE(out.stored[i], c.samples[i + 1]);
      }
    }
  }
  // Point 2 of the fast curve is the table just left of knot 2.
  const Output fast = spline(kFastGait, 52, fastCurve_.data());
  // 101 is Trunc(5300 / 52 ≈ 101.92), the position just left of knot 2.
  EXPECT_EQ(fast.stored[1], fastCurve_[101]);
}

TEST_F(SplineTables, FourSlowPointsMissTheFractionalKnots) {
  // Knots 21 and 41 stand at 2033.33 and 4066.67, while count 3 reads positions 2033 and 4066, so
  // the middle points differ from the samples.
  const Output slow = spline(kSlowGait, 3, slowCurve_.data());
  EXPECT_EQ(slow.stored[0], kSlowSamples[1]);
  EXPECT_EQ(slow.stored[1], slowCurve_[2033]);
  EXPECT_NE(slow.stored[1], kSlowSamples[21]);
  EXPECT_EQ(slow.stored[2], slowCurve_[4066]);
  EXPECT_NE(slow.stored[2], kSlowSamples[41]);
  EXPECT_EQ(slow.stored[3], kSlowSamples[61]);
}

// A count-99 run fills entries 0..99, and a later count-2 run may overwrite only 0..2; entries
// 3..99 must keep the first run's values. The sink is nullptr here, so only stored is checked.
TEST_F(SplineTables, LoweringThePointCountLeavesLaterEntries) {
  struct Method {
    const char* name;
    bool isSpline;
  };
  struct Curve {
    GaitCurve axis;
    const float* samples;
    const std::vector<float>& table;
  };
  const Curve curves[] = {{kFastGait, kFastSamples, fastCurve_},
                          {kSlowGait, kSlowSamples, slowCurve_}};
  for (const Method& method : {Method{"linear", false}, Method{"spline", true}}) {
    for (const Curve& c : curves) {
      SCOPED_TRACE(std::string(method.name) + " span " + std::to_string(c.axis.span));
      std::vector<float> stored(100, kUnset);
      auto run = [&](int count) {
        if (method.isSpline) {
          splineResample(c.axis, count, c.table.data(), stored.data(), nullptr);
        } else {
          RawSeries series = c.axis.indexOffset() == 0 ? fastSeries() : slowSeries();
          linearResample(c.axis, count, series.reader(), stored.data(), nullptr);
        }
      };
      run(99);
      const std::vector<float> after100 = stored;
      // Guards that the first run wrote all 100 entries, so the later comparison is never made
      // against the fill value.
      for (float v : after100) ASSERT_NE(v, kUnset);
      run(2);
      EXPECT_EQ(stored[0], c.samples[1]);
      EXPECT_EQ(stored[2], c.samples[c.axis.sampleCount]);
      for (int k = 3; k < 100; ++k) EXPECT_EQ(stored[k], after100[k]) << "entry " << k;
    }
  }
}

// One point per tenth table position from 0 to span inclusive: 531 for span 5300 and 611 for 6100.
// Against positionTable, point i carries the value 10 × i.
TEST(SplineCurve, EveryTenthPositionOnTheSampleAxis) {
  struct Case {
    const char* name;
    GaitCurve axis;
    size_t points;
    double firstX, middleX, lastX;
  };
  const Case cases[] = {
      {"fast", kFastGait, 531, 0.0, 26.0, 52.0},
      {"slow", kSlowGait, 611, 5.0, 35.0, 65.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> table = positionTable(c.axis.span);
    Output out;
    splineCurve(c.axis, table.data(), out.sink());
    ASSERT_EQ(out.points.size(), c.points);
    const size_t last = c.points - 1;
    EXPECT_EQ(out.points[0].x, c.firstX);
    // Fast: last / 2 = 265, position 2650, x = 26; slow: 305, position 3050, x = 30 + 5 = 35.
    EXPECT_EQ(out.points[last / 2].x, c.middleX);
    EXPECT_EQ(out.points[last].x, c.lastX);
    for (size_t i = 0; i < c.points; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(out.points[i].value, static_cast<float>(10 * i));
      // Evenly spaced: intervals / 10 sample units per tenth sample.
      EXPECT_NEAR(out.points[i].x,
                  c.axis.xOffset() + static_cast<double>(i) * c.axis.intervals() / (c.points - 1),
                  1e-12);
    }
  }
}

}  // namespace
}  // namespace velmora::normalise
