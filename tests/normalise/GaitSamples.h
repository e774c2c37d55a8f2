// The two built-in gait curves as the program's arrays hold them: 1-based,
// index 0 unused, each value the single-precision number nearest to its
// published text.
#pragma once

#include <vector>

#include "tests/common/GaitCurveTexts.h"

namespace velmora::normalise::testdata {

inline std::vector<float> oneBased(const std::vector<float>& samples) {
  std::vector<float> values{0.0f};
  values.insert(values.end(), samples.begin(), samples.end());
  return values;
}

inline const std::vector<float> kFastSampleStore = oneBased(velmora::testdata::fastSampleValues());
inline const std::vector<float> kSlowSampleStore = oneBased(velmora::testdata::slowSampleValues());
inline const float* const kFastSamples = kFastSampleStore.data();
inline const float* const kSlowSamples = kSlowSampleStore.data();

}  // namespace velmora::normalise::testdata
