// Resampling of one curve to N evenly spaced points, linearly between the
// samples or from the dense spline table. Plain C++; every value rounded to
// single precision only where the arithmetic says so.
#pragma once

#include <functional>

#include "normalise/GaitCurve.h"

namespace velmora::normalise {

// count = Trunc(V - 1), the subtraction in double: N - 1 for slider value V.
int countFromSlider(float sliderValue);

// Where output i of `count` (0..count) reads its curve: the fractional
// sample position b = (i / count) × intervals, stored as float (linear), and
// the table position Trunc((i / count) × L), at or just below the exact one
// (spline).
float linearSamplePosition(const GaitCurve& curve, int count, int i);
int splineTablePosition(const GaitCurve& curve, int count, int i);

// Receives each output point: x for the chart and the stored value. May be
// empty when only the stored values are wanted.
using PointSink = std::function<void(double x, float value)>;
// Reads the y value of the raw series at a point index.
using SampleReader = std::function<double(int index)>;

// Linear resampling, output i = 0..count: writes out[i] and emits (x, out[i]).
// Reads the series at indices indexOffset() .. indexOffset() + intervals() only;
// the last output reads just the last sample.
void linearResample(const GaitCurve& curve, int count, const SampleReader& sampleAt, float* out,
                    const PointSink& emit);

// Spline resampling from the table (positions 0..span): out[i] is the table
// value at Trunc((i / count) * span), at or just below the exact position.
void splineResample(const GaitCurve& curve, int count, const float* table, float* out,
                    const PointSink& emit);

// The dense spline curve: every tenth table position, span / 10 + 1 points,
// point i at x = ((i / sampleCount) * intervals()) / 10 + xOffset().
void splineCurve(const GaitCurve& curve, const float* table, const PointSink& emit);

}  // namespace velmora::normalise
