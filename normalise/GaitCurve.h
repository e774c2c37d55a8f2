// The two built-in gait curves as the program lays them out: how many
// samples each has, the span of its dense spline table, and the null points
// that stand ahead of its samples on the chart in sample mode.
#pragma once

namespace velmora::normalise {

struct GaitCurve {
  int sampleCount;  // n: 53 fast, 61 slow
  int span;         // L: table positions 0..L; 5300 fast, 6100 slow
  int nullPoints;   // 0 fast, 5 slow: sample i is series point i - 1 + nullPoints

  // The span of the sample numbers: 52 fast, 60 slow.
  constexpr int intervals() const { return sampleCount - 1; }
  // Series index of sample 1; also its x in sample mode, so that index == x.
  constexpr int indexOffset() const { return nullPoints; }
  constexpr double xOffset() const { return nullPoints; }
};

// Point p of n spread evenly over 0..100 % of the cycle, rounded to single
// precision so that the ends are exactly 0 and 100: where a sample or a
// normalised point stands in cycle mode.
inline double cyclePercent(int p, int n) {
  return static_cast<float>(static_cast<double>(p) / static_cast<double>(n - 1) * 100.0);
}

// Where sample i (from 1) stands in sample mode: its series index, the null
// points included.
inline double samplePosition(const GaitCurve& curve, int i) { return i - 1 + curve.xOffset(); }

inline constexpr GaitCurve kFastGait{53, 5300, 0};
inline constexpr GaitCurve kSlowGait{61, 6100, 5};
inline constexpr int kMaxSamples = 61;

}  // namespace velmora::normalise
