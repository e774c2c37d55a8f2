#include "normalise/Resample.h"

namespace velmora::normalise {

// Operands are single precision, arithmetic is double in the order written,
// and only the commented steps round to float: which sample an output equals
// and which table position it reads depend on exactly these roundings.

int countFromSlider(float sliderValue) {
  return static_cast<int>(static_cast<double>(sliderValue) - 1.0);
}

float linearSamplePosition(const GaitCurve& curve, int count, int i) {
  // Fractional sample position, division first, stored as float.
  return static_cast<float>((static_cast<double>(i) / count) * curve.intervals());
}

int splineTablePosition(const GaitCurve& curve, int count, int i) {
  // No rounding to float before the truncation: the rounded quotient makes
  // some whole positions come out just below and read the position before.
  return static_cast<int>((static_cast<double>(i) / count) * curve.span);
}

void linearResample(const GaitCurve& curve, int count, const SampleReader& sampleAt, float* out,
                    const PointSink& emit) {
  for (int i = 0; i <= count; ++i) {
    const float b = linearSamplePosition(curve, count, i);
    const int k = static_cast<int>(b);
    const int lowerIndex = static_cast<int>(
        static_cast<float>(static_cast<double>(k) + curve.indexOffset()));
    const float lower = static_cast<float>(sampleAt(lowerIndex));
    // The last output sits on the last sample: nothing beyond it is read.
    const float upper = i == count ? 0.0f : static_cast<float>(sampleAt(lowerIndex + 1));
    const double f = static_cast<double>(b) - k;
    out[i] = static_cast<float>(static_cast<double>(lower) * (1.0 - f) +
                                static_cast<double>(upper) * f);
    // Here the division is 52 / count (60 / count), unlike the spline's i / count.
    const float x = static_cast<float>((static_cast<double>(curve.intervals()) / count) * i);
    if (emit) emit(static_cast<double>(x) + curve.xOffset(), out[i]);
  }
}

void splineResample(const GaitCurve& curve, int count, const float* table, float* out,
                    const PointSink& emit) {
  for (int i = 0; i <= count; ++i) {
    const double fraction = static_cast<double>(i) / count;
    const float x = static_cast<float>(fraction * curve.intervals());
    const int p = splineTablePosition(curve, count, i);
    out[i] = table[p];
    if (emit) emit(static_cast<double>(x) + curve.xOffset(), out[i]);
  }
}

void splineCurve(const GaitCurve& curve, const float* table, const PointSink& emit) {
  const int points = curve.span / 10;
  for (int i = 0; i <= points; ++i) {
    const double x =
        ((static_cast<double>(i) / curve.sampleCount) * curve.intervals()) / 10.0 + curve.xOffset();
    if (emit) emit(x, table[10 * i]);
  }
}

}  // namespace velmora::normalise
