// The teaching lenses: what N points keep and lose of each curve (the loss
// lens, L), where the curves' peaks and troughs fall in the gait cycle (the
// phase lens, P), what input a normalised point came from (its stencil,
// while the loss lens is on), and the list of keys (F1). They are drawn over
// the chart as one overlay item; the chart's series stay as they are.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "chart/OverlayItem.h"

namespace velmora::ui {

class TForm1;

// A place on the chart, in the display mode's units.
struct LensPoint {
  double x = 0.0;
  double y = 0.0;
};

struct LossExtreme {
  LensPoint reference;
  LensPoint normalised;
  double loss = 0.0;  // normalised minus reference, degrees
};

// One normalised series against the continuous curve of the method.
struct LossFigures {
  std::string series;  // "Series3" or "Series4"
  QString curve;       // "Fast" or "Slow"
  bool spline = false;
  int points = 0;
  LossExtreme peak;
  LossExtreme trough;
  double rms = 0.0;
};

// Where one curve's spline table has its peak and its trough.
struct PhaseCurve {
  std::string series;  // "Series1" or "Series2"
  double peakX = 0.0, peakPercent = 0.0;
  double troughX = 0.0, troughPercent = 0.0;
};

struct PhaseFigures {
  std::vector<PhaseCurve> curves;
  // Slow minus fast, percent of the cycle.
  double peakGap = 0.0;
  double troughGap = 0.0;
};

// The input of the normalised point under the pointer.
struct Stencil {
  std::string series;
  int index = 0;  // the point's place in the resampling, from 0
  bool spline = false;
  // Linear: the samples (numbered from 1) and their weights.
  std::vector<std::pair<int, double>> samples;
  // Spline: the table position read, the exact one, and whether rounding
  // took the reading one below it.
  int table = 0;
  int span = 0;
  double exact = 0.0;
  bool oneBelow = false;
  // Where the inputs stand on the chart.
  std::vector<LensPoint> marks;
  LensPoint point;  // the normalised point itself
};

struct LensFigures {
  std::vector<LossFigures> loss;
  std::optional<PhaseFigures> phase;
  std::optional<Stencil> stencil;
};

class TeachingLenses : public chart::OverlayItem {
 public:
  explicit TeachingLenses(const TForm1& form) : form_(form) {}

  bool loss = false;
  bool phase = false;
  bool help = false;

  // Worked out afresh from the window's state whenever asked.
  LensFigures figures() const;
  // The lenses shown, in words, for screen readers; empty with none on.
  QString description() const;

  bool visible() const override { return loss || phase || help; }
  void draw(QPainter& painter, const chart::ChartModel& model,
            const chart::ChartLayout& layout) const override;

  // The text of the key help.
  static QStringList keyHelp();

 private:
  const TForm1& form_;
};

// A loss in degrees as the lenses write it: a sign, two decimals, "°".
QString signedDegrees(double value);

}  // namespace velmora::ui
