/*
 * Builds reference curves from the gait samples. splineTable evaluates a natural cubic spline
 * through samples spread evenly over 0 to span, at each integer x. linear resamples the raw
 * samples, while spline and splineCurve resample a table from splineTable. Each step computes in
 * double and stores back to float.
 */
#include "tests/common/Reference.h"

#include <cstdlib>

#include "tests/common/GaitCurveTexts.h"

namespace reference {

const std::vector<float>& fastSamples() { return velmora::testdata::fastSampleValues(); }

const std::vector<float>& slowSamples() { return velmora::testdata::slowSampleValues(); }

// Needs at least two samples because x divides by n - 1; for example, three samples with span 10
// sit at x = 0, 5 and 10.
std::vector<float> splineTable(const std::vector<float>& samples, int span) {
  const int n = static_cast<int>(samples.size());
  // 1-based working arrays, as the rules number them.
  std::vector<float> x(n + 1), y(n + 1), h(n + 1), d(n + 1), w(n + 1), m(n + 1);
  for (int i = 1; i <= n; ++i) {
    y[i] = samples[i - 1];
    x[i] = static_cast<float>((double(i - 1) / double(n - 1)) * double(span));
  }
  for (int i = 2; i <= n - 1; ++i) d[i] = static_cast<float>((double(x[i + 1]) - x[i - 1]) * 2.0);
  for (int i = 1; i <= n - 1; ++i) h[i] = static_cast<float>(double(x[i + 1]) - x[i]);
  for (int i = 2; i <= n - 1; ++i)
    w[i] = static_cast<float>(((double(y[i + 1]) - y[i]) / h[i] - (double(y[i]) - y[i - 1]) / h[i - 1]) * 6.0);
  // Forward elimination of the tridiagonal system for the inner second derivatives, followed by
  // back substitution at 768.
  for (int i = 2; i <= n - 2; ++i) {
    w[i + 1] = static_cast<float>(double(w[i + 1]) - (double(w[i]) * h[i]) / d[i]);
    d[i + 1] = static_cast<float>(double(d[i + 1]) - (double(h[i]) * h[i]) / d[i]);
  }
  // Zero second derivatives at both ends make the spline natural.
  m[1] = 0.0f;
  m[n] = 0.0f;
  for (int i = n - 1; i >= 2; --i) m[i] = static_cast<float>((double(w[i]) - double(h[i]) * m[i + 1]) / d[i]);

  auto cube = [](float v) { return static_cast<float>((double(v) * v) * v - v); };
  auto piece = [&](int i, float v) {
    const float t = static_cast<float>((double(v) - x[i]) / h[i]);
    const float a = cube(t);
    const float b = cube(static_cast<float>(1.0 - t));
    const double s = double(t) * y[i + 1] + (1.0 - t) * y[i];
    const double c = ((double(h[i]) * h[i]) * (double(a) * m[i + 1] + double(b) * m[i])) / 6.0;
    return static_cast<float>(s + c);
  };

  std::vector<float> table(span + 1);
  // Each integer x from x[i] up to just before x[i+1] is evaluated on piece i, and the last entry
  // is evaluated on the final piece at span.
  for (int i = 1; i <= n - 1; ++i)
    for (int j = static_cast<int>(x[i]); j <= static_cast<int>(x[i + 1]) - 1; ++j)
      table[j] = piece(i, static_cast<float>(j));
  table[span] = piece(n - 1, static_cast<float>(span));
  return table;
}

// For example, five samples and pointCount 9 give intervals 4 and count 8, so i = 3 gives b = 1.5,
// halfway between samples[1] and samples[2]. pointCount must be at least 2.
std::vector<Point> linear(const std::vector<float>& samples, int pointCount, double xOffset) {
  const int count = pointCount - 1;
  const int intervals = static_cast<int>(samples.size()) - 1;
  std::vector<Point> out;
  for (int i = 0; i <= count; ++i) {
    const float b = static_cast<float>((double(i) / count) * intervals);
    const int k = static_cast<int>(b);
    const float lower = samples[k];
    // At the last point b equals intervals, so f is 0 and the value is the last sample; upper is
    // not read past the end.
    const float upper = i == count ? 0.0f : samples[k + 1];
    const double f = double(b) - k;
    const float value = static_cast<float>(lower * (1.0 - f) + upper * f);
    const double x = double(static_cast<float>((double(intervals) / count) * i)) + xOffset;
    out.push_back({x, value});
  }
  return out;
}

std::vector<Point> spline(const std::vector<float>& table, int intervals, int pointCount,
                          double xOffset) {
  const int count = pointCount - 1;
  const int span = static_cast<int>(table.size()) - 1;
  std::vector<Point> out;
  for (int i = 0; i <= count; ++i) {
    const double x = double(static_cast<float>((double(i) / count) * intervals)) + xOffset;
    // The table index is truncated, so it is taken from the lower integer position.
    const int position = static_cast<int>((double(i) / count) * span);
    out.push_back({x, table[position]});
  }
  return out;
}

std::vector<Point> splineCurve(const std::vector<float>& table, int sampleCount, int intervals,
                               double xOffset) {
  std::vector<Point> out;
  // Every tenth table entry is used; for example, a span of 100 gives 11 points, table[0] to
  // table[100].
  const int points = (static_cast<int>(table.size()) - 1) / 10 + 1;
  for (int i = 0; i < points; ++i)
    out.push_back({((double(i) / sampleCount) * intervals) / 10.0 + xOffset, table[10 * i]});
  return out;
}

}  // namespace reference
