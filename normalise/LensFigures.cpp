/*
 * Works out the figures the lenses show from arrays that the resampling and spline code fill.
 * These are the first maximum and minimum of a float array, the RMS gap between the normalised
 * points' polyline and the reference curve, and stencils that name what each output reads. The
 * stencils call linearSamplePosition and splineTablePosition from Resample, so they report the
 * same roundings the resampling itself makes.
 */
#include "normalise/LensFigures.h"

#include <cmath>

#include "normalise/Resample.h"

namespace velmora::normalise {

Extreme firstMaximum(const float* values, int count) {
  Extreme best;
  for (int i = 0; i < count; ++i)
    if (best.index < 0 || values[i] > best.value) best = {i, values[i]};
  return best;
}

Extreme firstMinimum(const float* values, int count) {
  Extreme best;
  for (int i = 0; i < count; ++i)
    if (best.index < 0 || values[i] < best.value) best = {i, values[i]};
  return best;
}

namespace {

// The polyline through values[0..last] (0-based) at position t in 0..last.
double polylineAt(const float* values, int last, double t) {
  const double whole = std::floor(t);
  const int k = static_cast<int>(whole);
  // A t at or past the last index returns the last value, so values[last + 1] is never read.
  if (k >= last) return values[last];
  const double f = t - whole;
  return static_cast<double>(values[k]) * (1.0 - f) + static_cast<double>(values[k + 1]) * f;
}

}  // namespace

double referenceAt(const GaitCurve& curve, Method method, const float* samples, const float* table,
                   int j) {
  if (method == Method::Spline) return table[j];
  // u is measured in sample steps: j = L / 2 gives u = intervals / 2. samples + 1 turns the
  // 1-based samples into the 0-based array polylineAt expects.
  const double u = static_cast<double>(j) / curve.span * curve.intervals();
  return polylineAt(samples + 1, curve.intervals(), u);
}

double resamplingRms(const GaitCurve& curve, Method method, const float* samples,
                     const float* table, const float* normalised, int count) {
  // With no normalised steps the figure is 0, which keeps the division below from dividing by
  // zero.
  if (count < 1) return 0.0;
  double sum = 0.0;
  for (int j = 0; j <= curve.span; ++j) {
    // u / (n − 1) × count: the same position in the normalised points' steps.
    const double t = static_cast<double>(j) / curve.span * count;
    const double difference =
        polylineAt(normalised, count, t) - referenceAt(curve, method, samples, table, j);
    sum += difference * difference;
  }
  // Mean of the squared gaps over the L + 1 positions, then the square root.
  return std::sqrt(sum / (curve.span + 1));
}

LinearStencil linearStencil(const GaitCurve& curve, int count, int i) {
  const float b = linearSamplePosition(curve, count, i);
  const int k = static_cast<int>(b);
  // k + 1 because samples are numbered from 1: b = 2.5 gives first = 3 and fraction 0.5.
  return {k + 1, static_cast<double>(b) - k};
}

SplineStencil splineStencil(const GaitCurve& curve, int count, int i) {
  SplineStencil stencil;
  stencil.table = splineTablePosition(curve, count, i);
  // Computed in long long so that i × span is not limited to the range of int.
  const long long numerator = static_cast<long long>(i) * curve.span;
  stencil.exact = static_cast<double>(numerator) / count;
  // Only when i × L divides exactly by count can the exact position be whole, and only then is a
  // table position one lower than that quotient counted as the rounding's doing.
  stencil.oneBelow = numerator % count == 0 && stencil.table == numerator / count - 1;
  return stencil;
}

}  // namespace velmora::normalise
