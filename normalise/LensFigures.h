// What N points keep and lose of a curve, and where its peak and trough lie:
// the figures the teaching lenses show. Plain C++, computed in double from
// the single-precision values the program stores.
#pragma once

#include "normalise/GaitCurve.h"

namespace velmora::normalise {

enum class Method { Linear, Spline };

// The largest or smallest of values[0..count-1], the first where several
// are equal; index -1 when there are none.
struct Extreme {
  int index = -1;
  float value = 0.0f;
};
Extreme firstMaximum(const float* values, int count);
Extreme firstMinimum(const float* values, int count);

// The root mean square of the difference between the reference curve (the
// polyline through the samples, or the spline table) and the straight line
// through the normalised points, over every table position j = 0..L, both
// taken at the curve position u = j / L × (n − 1) samples. The normalised
// points, normalised[0..count], lie at i / count × (n − 1). `samples` is
// 1-based, as the program keeps it.
double resamplingRms(const GaitCurve& curve, Method method, const float* samples,
                     const float* table, const float* normalised, int count);

// The reference at table position j, in double: the spline table's value,
// or the polyline through the samples at u = j / L × (n − 1).
double referenceAt(const GaitCurve& curve, Method method, const float* samples, const float* table,
                   int j);

// What output i of a linear resampling to count + 1 points is made of:
// sample `first` (numbered from 1) with weight 1 − f, and, unless f is 0,
// sample first + 1 with weight f.
struct LinearStencil {
  int first = 1;
  double fraction = 0.0;  // f
  bool single() const { return fraction == 0.0; }
};
LinearStencil linearStencil(const GaitCurve& curve, int count, int i);

// What output i of a spline resampling reads: table position `table`, where
// the exact position is i × L / count. Where that is whole but the position
// read is one lower, the rounding of i / count has taken it there.
struct SplineStencil {
  int table = 0;
  double exact = 0.0;
  bool oneBelow = false;
};
SplineStencil splineStencil(const GaitCurve& curve, int count, int i);

}  // namespace velmora::normalise
