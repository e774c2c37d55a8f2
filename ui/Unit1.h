// The main window: the chart with its series, the control panel, the
// start-up sequence and every handler of the program.
#pragma once

#include <memory>

#include <QLabel>
#include <QSize>
#include <QObject>
#include <QWidget>

#include "chart/ChartModel.h"
#include "chart/ChartWidget.h"
#include "normalise/GaitCurve.h"
#include "normalise/Resample.h"
#include "normalise/Spline.h"
#include "ui/Lenses.h"
#include "widgets/PictureBox.h"
#include "widgets/Anchors.h"
#include "widgets/CheckBox.h"
#include "widgets/FloatSlider.h"
#include "widgets/ToggleSwitch.h"

namespace velmora::ui {

using normalise::kFastGait;
using normalise::kSlowGait;

// The most points a resampling gives.
inline constexpr int kMaxPoints = 100;

// The fast curve's colour, the slow curve's, and the text's.
inline constexpr chart::Argb kBlue = 0xFF0000FF;
inline constexpr chart::Argb kGreen = 0xFF008000;
inline constexpr chart::Argb kBlack = 0xFF000000;

// State that lives beside the window for the whole run. Sample, knot and
// second-derivative arrays are indexed from 1, like the samples; index 0 is
// unused. Everything is zero until start-up fills it.
extern float fastSamples[kFastGait.sampleCount + 1];
extern float slowSamples[kSlowGait.sampleCount + 1];
extern float fastNorm[kMaxPoints];  // latest resampling, entries 0..N-1 current
extern float slowNorm[kMaxPoints];
extern float fastKnots[kFastGait.sampleCount + 1];
extern float slowKnots[kSlowGait.sampleCount + 1];
extern float fastWidths[kFastGait.sampleCount];  // h[1..n-1]
extern float slowWidths[kSlowGait.sampleCount];
extern float fastSecondDerivs[kFastGait.sampleCount + 1];
extern float slowSecondDerivs[kSlowGait.sampleCount + 1];
extern float fastCurve[kFastGait.span + 1];  // spline at every whole position 0..L
extern float slowCurve[kSlowGait.span + 1];
// Bottom min, bottom max, top min, top max, left min, left max.
extern double savedRange[6];

class TForm1 : public QWidget {
 public:
  // Builds the window from its layout; runs none of the handlers.
  TForm1();
  ~TForm1() override;

  void FormCreate(QObject* Sender);
  void TrackBar1Change(QObject* Sender);
  void Chart1ClickLegend(QObject* Sender, chart::MouseButton Button, chart::ShiftState Shift, int X,
                         int Y);
  void CheckBox1Change(QObject* Sender);
  void Switch1Switch(QObject* Sender);
  void TrackBar2Change(QObject* Sender);
  void TrackBar2Click(QObject* Sender);
  void TrackBar3Change(QObject* Sender);
  void Chart1Zoom(QObject* Sender);
  void Chart1UndoZoom(QObject* Sender);
  void TrackBar4Change(QObject* Sender);
  void CheckBox2Change(QObject* Sender);
  void CheckBox3Change(QObject* Sender);
  void Chart1AfterDraw(QObject* Sender);

  void LinInt1(QObject* Sender);
  void LinInt2(QObject* Sender);
  void setPandU1();
  void setPandU2();
  float getCurvePoint1(int i, float v);
  float getCurvePoint2(int i, float v);
  float F(float x);
  void Splines();
  void SplInt1(QObject* Sender);
  void SplInt2(QObject* Sender);

  // Visibility steps shared by the handlers.
  void hideLinearCurves();
  void hideSplineCurves();
  void showLinearCompanions();
  void showSplineCompanions();
  // Sets both companions of Series3 or Series4 by the method switch.
  void applyCompanionRule(chart::Series* normalised);

  // The teaching lenses over the chart: L, P and F1 toggle them anywhere in
  // the window; any key or click closes the key help.
  TeachingLenses& lenses() { return *lenses_; }
  const TeachingLenses& lenses() const { return *lenses_; }
  void toggleLossLens();
  void togglePhaseLens();
  void showKeyHelp();

  chart::ChartWidget* Chart1 = nullptr;
  chart::Series* Series1 = nullptr;
  chart::Series* Series2 = nullptr;
  chart::Series* Series3 = nullptr;
  chart::Series* Series4 = nullptr;
  chart::Series* Series5 = nullptr;
  chart::Series* Series6 = nullptr;
  chart::Series* Series7 = nullptr;
  chart::Series* Series8 = nullptr;
  chart::Series* Series9 = nullptr;
  chart::Series* Series10 = nullptr;
  chart::Series* Series11 = nullptr;
  chart::Series* Series12 = nullptr;

  widgets::FloatSlider* TrackBar1 = nullptr;
  widgets::FloatSlider* TrackBar2 = nullptr;
  widgets::FloatSlider* TrackBar3 = nullptr;
  widgets::FloatSlider* TrackBar4 = nullptr;
  widgets::ToggleSwitch* Switch1 = nullptr;
  widgets::CheckBox* CheckBox1 = nullptr;
  widgets::CheckBox* CheckBox2 = nullptr;
  widgets::CheckBox* CheckBox3 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label5 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  widgets::PictureBox* Image1 = nullptr;

 // The smallest client area at which the title, the legend, the hint and
  // the panel's column do not run into one another and the plot keeps room.
  QSize minimumClientSize() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  // On the first showing: the minimum size, and the window moved inside
  // the screen if its stored place would put part of it outside.
  void showEvent(QShowEvent* event) override;

 private:
  // The form's layout (Form1Layout.cpp).
  void createChart();
  void createSeries();
  void createAxes();
  void createPanel();
  void bindEvents();

  // The two directions of CheckBox1Change.
  void enterCycleMode();
  void returnToSampleMode();
  // The controls that work in sample mode only.
  void setSampleModeControlsEnabled(bool enabled);
  // Resamples both curves, the fast one first, by the method switch.
  void resampleBoth(QObject* Sender);
  void applyCompanionRules();
  // What screen readers are told of the chart: the mode, the resampling,
  // the curves shown and the visible ranges; and one point of a curve, in
  // the mode's units.
  QString chartDescription() const;
  QString pointDescription(const chart::Series& series, int index, int number, int total) const;

  void recordView();
  void setStretchBounds();
  // The companions of a normalised series: linear first, then spline.
  chart::Series* linearCompanion(const chart::Series* normalised) const;
  chart::Series* splineCompanion(const chart::Series* normalised) const;

  widgets::AnchorLayout* anchors_ = nullptr;
  bool shownBefore_ = false;
  std::unique_ptr<TeachingLenses> lenses_;
  // The key or button that closed the key help, whose release is swallowed too.
  bool swallowingRelease_ = false;
};

// The one window, created by createMainWindow.
extern TForm1* Form1;

// Creates Form1 from its layout and runs FormCreate; throws when start-up fails.
void createMainWindow();

}  // namespace velmora::ui
