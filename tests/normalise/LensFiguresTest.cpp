// The lenses' figures against values worked out apart from the program: by
// hand for small N, and by a double-precision computation written here from
// the definitions, on the published curves and an independent spline table.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "GaitSamples.h"
#include "normalise/LensFigures.h"
#include "tests/common/Reference.h"

namespace velmora::normalise {
namespace {

using testdata::kFastSamples;
using testdata::kSlowSamples;

TEST(Extremes, TheFirstOfEqualValuesCounts) {
  const float values[] = {1.0f, 3.0f, -2.0f, 3.0f, -2.0f};
  EXPECT_EQ(firstMaximum(values, 5).index, 1);
  EXPECT_EQ(firstMaximum(values, 5).value, 3.0f);
  EXPECT_EQ(firstMinimum(values, 5).index, 2);
  EXPECT_EQ(firstMinimum(values, 0).index, -1);
}

// Output i of a linear resampling to N points reads b = (i / (N − 1)) × 52
// rounded to float: samples Trunc(b) + 1 and the next, weighted 1 − f and f.
TEST(LinearStencil, NamesTheSamplesAndTheirWeights) {
  // N = 4, point 2: b = 52 / 3 = 17.333... as float, between samples 18 and 19.
  const LinearStencil second = linearStencil(kFastGait, 3, 1);
  EXPECT_EQ(second.first, 18);
  EXPECT_DOUBLE_EQ(second.fraction, static_cast<double>(52.0f / 3.0f) - 17.0);
  EXPECT_NEAR(1.0 - second.fraction, 0.67, 0.005);
  EXPECT_FALSE(second.single());
  // Odd N: the middle point sits on sample 27 alone, the last on sample 53.
  for (int n = 3; n <= 99; n += 2) {
    SCOPED_TRACE(n);
    const LinearStencil middle = linearStencil(kFastGait, n - 1, (n - 1) / 2);
    EXPECT_EQ(middle.first, 27);
    EXPECT_TRUE(middle.single());
  }
  const LinearStencil last = linearStencil(kSlowGait, 19, 19);
  EXPECT_EQ(last.first, 61);
  EXPECT_TRUE(last.single());
}

TEST(SplineStencil, SaysWhereRoundingReadsOneBelowTheExactPosition) {
  // N = 11, point 8: 0.7 × 5300 = 3709.9999999999995 reads 3709; exactly 3710.
  const SplineStencil seventh = splineStencil(kFastGait, 10, 7);
  EXPECT_EQ(seventh.table, 3709);
  EXPECT_EQ(seventh.exact, 3710.0);
  EXPECT_TRUE(seventh.oneBelow);
  const SplineStencil third = splineStencil(kFastGait, 10, 3);
  EXPECT_EQ(third.table, 1590);
  EXPECT_FALSE(third.oneBelow);
  // Not whole: no reading is one below it.
  const SplineStencil fraction = splineStencil(kSlowGait, 6, 1);
  EXPECT_EQ(fraction.table, 1016);
  EXPECT_FALSE(fraction.oneBelow);
  // Over every N of both curves the rounding does it 24 times: 17 times on
  // the fast curve, 7 on the slow one.
  int fast = 0, slow = 0;
  for (int n = 3; n <= 100; ++n)
    for (int i = 0; i < n; ++i) {
      fast += splineStencil(kFastGait, n - 1, i).oneBelow;
      slow += splineStencil(kSlowGait, n - 1, i).oneBelow;
    }
  EXPECT_EQ(fast, 17);
  EXPECT_EQ(slow, 7);
}

// The RMS written out from its definition: the reference and the straight
// line through the normalised points, both at u = j / L × (n − 1) for every
// j, in double.
double rmsByDefinition(const std::vector<float>& samples, const std::vector<float>& table,
                       const std::vector<reference::Point>& normalised, bool spline) {
  const int n = static_cast<int>(samples.size());
  const int span = static_cast<int>(table.size()) - 1;
  const int count = static_cast<int>(normalised.size()) - 1;
  double sum = 0.0;
  for (int j = 0; j <= span; ++j) {
    const double u = static_cast<double>(j) / span * (n - 1);
    double ref = 0.0;
    if (spline) {
      ref = table[static_cast<std::size_t>(j)];
    } else {
      const int k = std::min(static_cast<int>(std::floor(u)), n - 2);
      const double f = u - k;
      ref = samples[static_cast<std::size_t>(k)] * (1.0 - f) + samples[static_cast<std::size_t>(k + 1)] * f;
    }
    // The normalised point i stands at u_i = i / count × (n − 1).
    const double t = u / (n - 1) * count;
    const int i = std::min(static_cast<int>(std::floor(t)), count - 1);
    const double g = t - i;
    const double norm = normalised[static_cast<std::size_t>(i)].value * (1.0 - g) +
                        normalised[static_cast<std::size_t>(i + 1)].value * g;
    sum += (ref - norm) * (ref - norm);
  }
  return std::sqrt(sum / (span + 1));
}

TEST(ResamplingRms, MatchesItsDefinitionForBothMethodsAndBothCurves) {
  struct Curve {
    const char* name;
    const GaitCurve& gait;
    const std::vector<float>& samples;
    const float* oneBased;
    double xOffset;
  };
  const Curve curves[] = {
      {"fast", kFastGait, reference::fastSamples(), kFastSamples, 0.0},
      {"slow", kSlowGait, reference::slowSamples(), kSlowSamples, 5.0},
  };
  for (const Curve& c : curves) {
    const std::vector<float> table = reference::splineTable(c.samples, c.gait.span);
    for (int n : {3, 20, 100}) {
      for (bool spline : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + " N=" + std::to_string(n) + (spline ? " spline" : " linear"));
        const std::vector<reference::Point> normalised =
            spline ? reference::spline(table, c.gait.intervals(), n, c.xOffset)
                   : reference::linear(c.samples, n, c.xOffset);
        std::vector<float> values;
        for (const reference::Point& p : normalised) values.push_back(p.value);
        const double expected = rmsByDefinition(c.samples, table, normalised, spline);
        const double rms = resamplingRms(c.gait, spline ? Method::Spline : Method::Linear,
                                         c.oneBased, table.data(), values.data(), n - 1);
        EXPECT_NEAR(rms, expected, 1e-12 * std::max(1.0, expected));
        EXPECT_GT(rms, 0.0);
      }
    }
  }
  // A resampling that keeps every sample loses nothing, linearly: N = n.
  const std::vector<float> fastTable = reference::splineTable(reference::fastSamples(), 5300);
  std::vector<float> all(reference::fastSamples());
  EXPECT_NEAR(resamplingRms(kFastGait, Method::Linear, kFastSamples, fastTable.data(), all.data(), 52),
              0.0, 1e-6);
}

}  // namespace
}  // namespace velmora::normalise
