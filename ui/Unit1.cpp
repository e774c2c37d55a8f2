/*
 * Drives the main window that shows how a fast and a slow gait curve are normalised to a chosen
 * number of points. At start-up FormCreate loads both curves' samples from resources, plots them
 * as raw and linear series, and builds each curve's spline table. The point-count slider and the
 * method switch then resample both curves into Series3 and Series4, by linear interpolation or by
 * spline. The companion rules show beside each active normalised series only the continuous curve
 * of the chosen method. The file-level arrays carry samples, resamplings and spline tables between
 * handlers, and savedRange holds the view that the pan sliders offset from.
 */
#include "ui/Unit1.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <initializer_list>
#include <utility>
#include <vector>

#include <QApplication>
#include <QKeyEvent>

#include "data/ResourceLoader.h"

namespace velmora::ui {

// loadCurve fills samples[1..sampleCount], so slot 0 is never written and each array needs
// sampleCount + 1 slots.
float fastSamples[kFastGait.sampleCount + 1];
float slowSamples[kSlowGait.sampleCount + 1];
// The latest resampled values, by point index from 0; enterCycleMode reads the first
// TrackBar2-value entries of each to re-plot them.
float fastNorm[kMaxPoints];
float slowNorm[kMaxPoints];
// Knots, widths and second derivatives are filled by Splines and read by evaluatePiece; the widths
// arrays have one slot fewer than the knots.
float fastKnots[kFastGait.sampleCount + 1];
float slowKnots[kSlowGait.sampleCount + 1];
float fastWidths[kFastGait.sampleCount];
float slowWidths[kSlowGait.sampleCount];
float fastSecondDerivs[kFastGait.sampleCount + 1];
float slowSecondDerivs[kSlowGait.sampleCount + 1];
// The spline tables, span + 1 entries each, are filled by fillTable in Splines and read by SplInt1
// and SplInt2, so Splines must run before any spline resampling.
float fastCurve[kFastGait.span + 1];
float slowCurve[kSlowGait.span + 1];
// recordView stores [0],[1] as bottom axis minimum and maximum, [2],[3] as top and [4],[5] as
// left; the pan sliders shift the axes from these values, not from the current ones.
double savedRange[6];

// Set by createMainWindow before FormCreate runs, and reset to null if FormCreate throws.
TForm1* Form1 = nullptr;

namespace {

using chart::Argb;
using chart::kSeriesColour;
using normalise::cyclePercent;
using normalise::GaitCurve;
using normalise::samplePosition;

// Shown in Label7, which Chart1AfterDraw keeps 8 pixels inside the plot's top-left corner.
const char* const kHint =
    "To zoom an area: drag a rectangle down+right.\n"
    "To pan: drag with right button.\n"
    "To reset: drag up+left.";

// Sets both bounds of an axis in the one order the axis cannot refuse:
// the minimum first unless it would lie above the current maximum.
void setAxisBounds(chart::Axis& axis, double minimum, double maximum) {
  // For an axis at 0..70 asked for 80..90, setting the minimum 80 first would put it above the
  // maximum 70, so the maximum moves first. For 50..70 asked for 0..10, the minimum 0 goes first
  // and the maximum 10 then lies above it.
  if (minimum > axis.Maximum()) {
    axis.SetMaximum(maximum);
    axis.SetMinimum(minimum);
  } else {
    axis.SetMinimum(minimum);
    axis.SetMaximum(maximum);
  }
}

// Adds the curve's null points in front, as loadCurve does, so samples added next get the same
// point indices they had at start-up.
void addNullPoints(chart::Series& series, const GaitCurve& curve) {
  for (int k = 0; k < curve.nullPoints; ++k) series.addNull();
}

// The curve's samples into `series`, without labels, at their sample
// positions or spread over 0..100 % of the cycle.
enum class Placement { Samples, Cycle };
void plotSamples(chart::Series& series, const GaitCurve& curve, const float* samples,
                 Placement placement) {
  const int n = curve.sampleCount;
  for (int i = 1; i <= n; ++i) {
    // Cycle placement passes i - 1, so sample 1 sits at cyclePercent(0, n).
    const double x = placement == Placement::Cycle ? cyclePercent(i - 1, n)
                                                   : samplePosition(curve, i);
    series.add(x, samples[i]);
  }
}

// Start-up's plot of a curve: its null points, then each sample, labelled
// with its number and coloured, into the raw series and then its linear curve.
void loadCurve(const char* resource, const GaitCurve& curve, float* samples, Argb colour,
               chart::Series& raw, chart::Series& linear) {
  // The loaded values are indexed from 0; the loop below stores value i - 1 as sample i.
  const std::vector<float> values = data::loadSamples(QString::fromLatin1(resource),
                                                      curve.sampleCount);
  // Null points go into both series first. Sample i then has point index nullPoints + i - 1 in
  // each, which is the index the resampling lambdas read back.
  for (int k = 0; k < curve.nullPoints; ++k) {
    raw.addNull();
    linear.addNull();
  }
  for (int i = 1; i <= curve.sampleCount; ++i) {
    samples[i] = values[static_cast<std::size_t>(i - 1)];
    const std::string label = std::to_string(i);
    raw.add(samplePosition(curve, i), samples[i], label, colour);
    linear.add(samplePosition(curve, i), samples[i], label, colour);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Start-up

void TForm1::FormCreate(QObject* Sender) {
  // The top axis takes the bottom axis's minor grid colour.
  auto& model = Chart1->model();
  model.TopAxis().setMinorGridColour(model.BottomAxis().style().minorGridColour);

  // Records the initial view and zeroes both pan sliders before any curve is loaded.
  Chart1Zoom(Sender);

  Label7->setText(QString::fromLatin1(kHint));
  Label7->adjustSize();

  // Series5 and Series6 start hidden; resampling and the companion rules decide when they appear.
  loadCurve("Resource_1", kFastGait, fastSamples, kBlue, *Series1, *Series5);
  Series5->setActive(false);
  loadCurve("Resource_2", kSlowGait, slowSamples, kGreen, *Series2, *Series6);
  Series6->setActive(false);

  Image1->loadFromData(data::readResource(QStringLiteral("PngImage_1")));

  // The first and last sample of each curve; the numbers in the last labels
  // are the curves' fixed sample counts.
  const int fastLast = kFastGait.indexOffset() + kFastGait.intervals();
  // The fast first-sample marker is read at Series1's point 0 with addY, and the slow one at
  // indexOffset(); the last marker of each is at indexOffset() plus intervals().
  Series9->addY(Series1->yValue(0), "#1", kSeriesColour);
  Series9->add(Series1->xValue(fastLast), Series1->yValue(fastLast),
               "#" + std::to_string(kFastGait.sampleCount), kSeriesColour);
  Series9->setActive(false);

  const int slowFirst = kSlowGait.indexOffset();
  const int slowLast = slowFirst + kSlowGait.intervals();
  Series10->add(Series2->xValue(slowFirst), Series2->yValue(slowFirst), "#1", kSeriesColour);
  Series10->add(Series2->xValue(slowLast), Series2->yValue(slowLast),
                "#" + std::to_string(kSlowGait.sampleCount), kSeriesColour);
  Series10->setActive(false);

  // The normalised series stay hidden until the first resampling from the slider or switch.
  Series3->setActive(false);
  Series4->setActive(false);

  // Runs last because it builds the spline tables from the samples loaded above.
  Splines();
}

void createMainWindow() {
  auto* form = new TForm1;
  Form1 = form;
  // If FormCreate throws, the global is cleared and the form deleted before rethrowing, so Form1
  // never refers to a deleted form.
  try {
    form->FormCreate(form);
  } catch (...) {
    Form1 = nullptr;
    delete form;
    throw;
  }
}

// ---------------------------------------------------------------------------
// Point count and method

void TForm1::TrackBar2Change(QObject* Sender) {
  const int pointCount = static_cast<int>(TrackBar2->value());
  // Label5 shows the slider's raw value; the resampling counts come from countFromSlider.
  Label5->setText(QString::number(pointCount));
  TrackBar2Click(Sender);
}

void TForm1::TrackBar2Click(QObject* Sender) {
  // Both normalised series are activated before resampling, so SplInt1 and SplInt2 make the spline
  // curves active, and the companion rules then settle the final state.
  Series3->setActive(true);
  Series4->setActive(true);
  resampleBoth(Sender);
  applyCompanionRules();
}

void TForm1::resampleBoth(QObject* Sender) {
  // Switch on selects the spline; off selects linear interpolation.
  if (Switch1->isOn()) {
    SplInt1(Sender);
    SplInt2(Sender);
  } else {
    LinInt1(Sender);
    LinInt2(Sender);
  }
}

void TForm1::applyCompanionRules() {
  applyCompanionRule(Series3);
  applyCompanionRule(Series4);
}

// Flipping the method takes the same path as a slider click, so both normalised series are shown
// again and resampled.
void TForm1::Switch1Switch(QObject* Sender) { TrackBar2Click(Sender); }

chart::Series* TForm1::linearCompanion(const chart::Series* normalised) const {
  // Any pointer other than Series3 maps to the slow curve's companions.
  return normalised == Series3 ? Series5 : Series6;
}

chart::Series* TForm1::splineCompanion(const chart::Series* normalised) const {
  return normalised == Series3 ? Series7 : Series8;
}

void TForm1::hideLinearCurves() {
  Series5->setActive(false);
  Series6->setActive(false);
}

void TForm1::hideSplineCurves() {
  Series7->setActive(false);
  Series8->setActive(false);
}

void TForm1::showLinearCompanions() {
  if (Series3->Active()) Series5->setActive(true);
  if (Series4->Active()) Series6->setActive(true);
}

void TForm1::showSplineCompanions() {
  if (Series3->Active()) Series7->setActive(true);
  if (Series4->Active()) Series8->setActive(true);
}

// At most one companion of a normalised series is active, the one of the current method, and only
// while the normalised series is active. With the switch off and Series4 hidden, Series6 and
// Series8 are both hidden.
void TForm1::applyCompanionRule(chart::Series* normalised) {
  chart::Series* linear = linearCompanion(normalised);
  chart::Series* spline = splineCompanion(normalised);
  if (Switch1->isOn()) {
    linear->setActive(false);
    spline->setActive(normalised->Active());
  } else {
    linear->setActive(normalised->Active());
    spline->setActive(false);
  }
}

// ---------------------------------------------------------------------------
// Resampling

void TForm1::LinInt1(QObject*) {
  // Series3 gets no null points, while LinInt2 pads Series4 with the slow curve's.
  Series3->clear();
  const int count = normalise::countFromSlider(TrackBar2->value());
  // The samples are read back from Series1 by point index rather than from fastSamples. Each
  // result is stored in fastNorm and appended to Series3 through the callback.
  normalise::linearResample(
      kFastGait, count, [this](int index) { return Series1->yValue(index); }, fastNorm,
      [this](double x, float value) { Series3->add(x, value); });
  // Shows the linear curve unconditionally; after a slider change, TrackBar2Click's companion
  // rules then hide it again if needed.
  Series5->setActive(true);
}

void TForm1::LinInt2(QObject*) {
  Series4->clear();
  addNullPoints(*Series4, kSlowGait);
  const int count = normalise::countFromSlider(TrackBar2->value());
  normalise::linearResample(
      kSlowGait, count, [this](int index) { return Series2->yValue(index); }, slowNorm,
      [this](double x, float value) { Series4->add(x, value); });
  Series6->setActive(true);
}

void TForm1::SplInt1(QObject*) {
  // The continuous spline curve is redrawn from the table first, and its visibility copies
  // Series3's before Series3 is cleared and refilled.
  Series7->clear();
  normalise::splineCurve(kFastGait, fastCurve,
                         [this](double x, float value) { Series7->add(x, value); });
  Series7->setActive(Series3->Active());
  Series3->clear();
  const int count = normalise::countFromSlider(TrackBar2->value());
  normalise::splineResample(kFastGait, count, fastCurve, fastNorm,
                            [this](double x, float value) { Series3->add(x, value); });
}

void TForm1::SplInt2(QObject*) {
  // Same order as SplInt1, with Series4 padded by the slow curve's null points like LinInt2 does.
  Series8->clear();
  normalise::splineCurve(kSlowGait, slowCurve,
                         [this](double x, float value) { Series8->add(x, value); });
  Series8->setActive(Series4->Active());
  Series4->clear();
  addNullPoints(*Series4, kSlowGait);
  const int count = normalise::countFromSlider(TrackBar2->value());
  normalise::splineResample(kSlowGait, count, slowCurve, slowNorm,
                            [this](double x, float value) { Series4->add(x, value); });
}

// ---------------------------------------------------------------------------
// Spline tables

void TForm1::setPandU1() {
  // Reads the knots, so placeKnots must run first, as Splines does.
  normalise::solveSecondDerivatives(kFastGait, fastKnots, fastSamples, fastWidths,
                                    fastSecondDerivs);
}

void TForm1::setPandU2() {
  normalise::solveSecondDerivatives(kSlowGait, slowKnots, slowSamples, slowWidths,
                                    slowSecondDerivs);
}

// Piece i of the fast curve's spline at position v; the formula and its
// rounding are normalise::evaluatePiece's.
float TForm1::getCurvePoint1(int i, float v) {
  return normalise::evaluatePiece(i, v, fastKnots, fastSamples, fastWidths, fastSecondDerivs);
}

float TForm1::getCurvePoint2(int i, float v) {
  return normalise::evaluatePiece(i, v, slowKnots, slowSamples, slowWidths, slowSecondDerivs);
}

// Forwards to normalise::F unchanged.
float TForm1::F(float x) { return normalise::F(x); }

// For each curve: knots, then second derivatives, then the table sampled through getCurvePoint.
// Each step reads the arrays the previous one filled.
void TForm1::Splines() {
  normalise::placeKnots(kFastGait, fastKnots);
  setPandU1();
  normalise::fillTable(
      kFastGait, fastKnots, [this](int i, float v) { return getCurvePoint1(i, v); }, fastCurve);
  normalise::placeKnots(kSlowGait, slowKnots);
  setPandU2();
  normalise::fillTable(
      kSlowGait, slowKnots, [this](int i, float v) { return getCurvePoint2(i, v); }, slowCurve);
}

// ---------------------------------------------------------------------------
// Gait-cycle mode

void TForm1::CheckBox1Change(QObject*) {
  // The zoom is undone and the first/last markers checkbox cleared before either mode change.
  Chart1->model().UndoZoom();
  CheckBox2->setChecked(false);
  if (CheckBox1->isChecked())
    enterCycleMode();
  else
    returnToSampleMode();
}

void TForm1::setSampleModeControlsEnabled(bool enabled) {
  // In cycle mode the stretch and point-count sliders, the method switch, their labels, and
  // checkboxes 2 and 3 are disabled.
  for (QWidget* control : std::initializer_list<QWidget*>{
           TrackBar1, Label1, TrackBar2, Label2, Switch1, Label3, Label4, Label5, CheckBox2,
           CheckBox3})
    control->setEnabled(enabled);
}

// Samples and the latest resampling re-plotted on 0..100 % of the cycle; the
// curves are emptied and the companions of the method shown.
void TForm1::enterCycleMode() {
  auto& model = Chart1->model();
  Series1->clear();
  plotSamples(*Series1, kFastGait, fastSamples, Placement::Cycle);
  Series2->clear();
  plotSamples(*Series2, kSlowGait, slowSamples, Placement::Cycle);
  // Whether a resampling has happened is judged by Series3 having points. The re-plot takes
  // TrackBar2's value as the number of stored values to read.
  const bool resampled = Series3->count() > 0;
  if (resampled) {
    const int pointCount = static_cast<int>(TrackBar2->value());
    Series3->clear();
    for (int p = 0; p < pointCount; ++p) Series3->add(cyclePercent(p, pointCount), fastNorm[p]);
    Series4->clear();
    for (int p = 0; p < pointCount; ++p) Series4->add(cyclePercent(p, pointCount), slowNorm[p]);
  }
  // The continuous curves are emptied in cycle mode, so only their visibility changes below.
  // returnToSampleMode refills the linear ones, and resampling refills the spline ones.
  for (chart::Series* curve : {Series5, Series6, Series7, Series8}) curve->clear();
  if (resampled) {
    if (Switch1->isOn()) {
      hideLinearCurves();
      showSplineCompanions();
    } else {
      showLinearCompanions();
      hideSplineCurves();
    }
  } else {
    hideLinearCurves();
    hideSplineCurves();
  }
  // Only the maxima are set here. The top axis labels are drawn in the chart's own colour.
  model.BottomAxis().SetMaximum(100.0);
  model.TopAxis().SetMaximum(100.0);
  model.TopAxis().setLabelColour(model.Color());
  model.BottomAxis().setTitle("% Gait cycle");
  setSampleModeControlsEnabled(false);
}

// The samples back at their sample positions, the linear curves refilled,
// the stretch bounds in force and the last resampling run again.
void TForm1::returnToSampleMode() {
  auto& model = Chart1->model();
  Series1->clear();
  plotSamples(*Series1, kFastGait, fastSamples, Placement::Samples);
  Series2->clear();
  // Series2 gets its null points back before the samples, so the indices that LinInt2 reads stay
  // as at start-up.
  addNullPoints(*Series2, kSlowGait);
  plotSamples(*Series2, kSlowGait, slowSamples, Placement::Samples);
  // The linear curves come back without the slow curve's null points.
  Series5->clear();
  plotSamples(*Series5, kFastGait, fastSamples, Placement::Samples);
  Series6->clear();
  plotSamples(*Series6, kSlowGait, slowSamples, Placement::Samples);
  // Restores the bottom and top axes from the Stretch slider, as in TrackBar1Change.
  setStretchBounds();
  model.TopAxis().setLabelColour(kBlack);
  model.BottomAxis().setTitle("Samples");
  setSampleModeControlsEnabled(true);
  // A resampling made before cycle mode is run again with the current slider and method, then the
  // companion rules reapplied.
  if (Series3->count() > 0) {
    resampleBoth(CheckBox1);
    applyCompanionRules();
  } else {
    hideLinearCurves();
    hideSplineCurves();
  }
}

// ---------------------------------------------------------------------------
// Legend and display options

void TForm1::Chart1ClickLegend(QObject*, chart::MouseButton, chart::ShiftState, int, int) {
  // After a legend click the companion rules are reapplied, but only for normalised series that
  // hold points, and the markers are made to follow Series1 and Series2.
  if (Series3->count() > 0) applyCompanionRule(Series3);
  if (Series4->count() > 0) applyCompanionRule(Series4);
  CheckBox2Change(Chart1);
}

void TForm1::CheckBox2Change(QObject*) {
  if (CheckBox2->isChecked()) {
    // With the box checked, each marker series is active exactly when its raw curve is.
    if (Series1->Active()) Series9->setActive(true);
    if (Series2->Active()) Series10->setActive(true);
    if (!Series1->Active()) Series9->setActive(false);
    if (!Series2->Active()) Series10->setActive(false);
  } else {
    Series9->setActive(false);
    Series10->setActive(false);
  }
}

void TForm1::CheckBox3Change(QObject*) {
  // Checked draws the normalised series opaque (0); unchecked sets transparency 100.
  const int transparency = CheckBox3->isChecked() ? 0 : 100;
  Series3->setTransparency(transparency);
  Series4->setTransparency(transparency);
}

// ---------------------------------------------------------------------------
// What screen readers are told

QString TForm1::chartDescription() const {
  // std::as_const selects the const model() overload from this const method.
  const auto& model = std::as_const(*Chart1).model();
  const bool cycle = CheckBox1->isChecked();
  QString text = cycle ? QStringLiteral("Gait-cycle mode") : QStringLiteral("Sample mode");
  if (Series3->count() > 0)
    text += QStringLiteral(", %1 points by %2")
                .arg(static_cast<int>(TrackBar2->value()))
                .arg(Switch1->isOn() ? QStringLiteral("spline") : QStringLiteral("linear interpolation"));
  else
    text += QStringLiteral(", not resampled yet");
  QStringList shown;
  for (const chart::Series* series : model.legendSeries())
    if (series->Active()) shown << QString::fromStdString(series->title());
  text += shown.isEmpty() ? QStringLiteral(", showing no curve")
                          : QStringLiteral(", showing ") + shown.join(QStringLiteral(", "));
  const auto range = [&](const chart::Axis& axis) {
    return chart::readableNumber(axis.Minimum()) + QStringLiteral(" to ") +
           chart::readableNumber(axis.Maximum());
  };
  if (cycle)
    text += QStringLiteral(". Visible: gait cycle %1 %, angle %2 degrees.")
                .arg(range(model.BottomAxis()), range(model.LeftAxis()));
  else
    text += QStringLiteral(". Visible: fast curve samples %1, slow curve samples %2, angle %3 degrees.")
                .arg(range(model.BottomAxis()), range(model.TopAxis()), range(model.LeftAxis()));
  // The lenses' own words are appended only when at least one lens is on.
  const QString lensWords = lenses_->description();
  if (!lensWords.isEmpty()) text += QLatin1Char(' ') + lensWords;
  return text;
}

void TForm1::toggleLossLens() {
  // overlayChanged asks the chart to redraw the overlay after a lens flag changes.
  lenses_->loss = !lenses_->loss;
  Chart1->overlayChanged();
}

void TForm1::togglePhaseLens() {
  lenses_->phase = !lenses_->phase;
  Chart1->overlayChanged();
}

void TForm1::showKeyHelp() {
  // A second call while the help is up does nothing, so the filter is not installed twice.
  if (lenses_->help) return;
  lenses_->help = true;
  // Until it closes, the next key or click anywhere closes it, and does
  // nothing else.
  qApp->installEventFilter(this);
  Chart1->overlayChanged();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // After help closes, the matching key or button release is swallowed too, and only then is the
  // filter removed.
  if (swallowingRelease_ && (type == QEvent::KeyRelease || type == QEvent::MouseButtonRelease)) {
    swallowingRelease_ = false;
    qApp->removeEventFilter(this);
    return true;
  }
  // Only these event types close the help, and only while it is shown; everything else passes
  // through.
  const bool closes = lenses_->help &&
                      (type == QEvent::ShortcutOverride || type == QEvent::KeyPress ||
                       type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick);
  if (!closes) return QWidget::eventFilter(watched, event);
  if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // A modifier on its own is no key yet.
    if (key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta)
      return QWidget::eventFilter(watched, event);
  }
  // The override claims the key, so no shortcut takes it; the press that
  // follows is swallowed here.
  if (type == QEvent::ShortcutOverride) {
    // Accepting the override keeps any shortcut from taking the key; the KeyPress that follows
    // then closes the help.
    event->accept();
    return true;
  }
  // The press closes the help and arms the release swallowing above.
  lenses_->help = false;
  swallowingRelease_ = true;
  Chart1->overlayChanged();
  return true;
}

QString TForm1::pointDescription(const chart::Series& series, int index, int number,
                                 int total) const {
  // index is the point's place in the series, while number and total are what the caller reports,
  // so null points need not be counted.
  const chart::ChartPoint& point = series.point(index);
  const QString x = chart::readableNumber(point.x);
  return QStringLiteral("point %1 of %2: %3, %4\u00B0")
      .arg(number)
      .arg(total)
      .arg(CheckBox1->isChecked() ? x + QStringLiteral(" %") : x + QStringLiteral(" samples"),
           chart::readableNumber(point.y));
}

// ---------------------------------------------------------------------------
// View control

// The bottom and top axes at the stretch bounds of the Stretch slider's value:
// at 0 both show 0..70; at 100 each shows exactly its own curve, the fast
// one's 0..52 and the slow one's 5..65, so the two cycles line up.
void TForm1::setStretchBounds() {
  auto& model = Chart1->model();
  // At v = 50 the bottom axis is 0..61 (0.5 × (70 − 52) + 52), and the top axis is 2.5..67.5.
  const double v = TrackBar1->value();
  constexpr double kLoadedMaximum = 70.0;
  constexpr double fastEnd = kFastGait.xOffset() + kFastGait.intervals();
  constexpr double slowStart = kSlowGait.xOffset();
  constexpr double slowEnd = kSlowGait.xOffset() + kSlowGait.intervals();
  setAxisBounds(model.BottomAxis(), 0.0,
                (100.0 - v) / 100.0 * (kLoadedMaximum - fastEnd) + fastEnd);
  setAxisBounds(model.TopAxis(), v / 100.0 * slowStart,
                (100.0 - v) / 100.0 * (kLoadedMaximum - slowEnd) + slowEnd);
}

// Called after zooming, stretching and undoing a zoom, so the pan sliders always offset from the
// latest of these views.
void TForm1::recordView() {
  auto& model = Chart1->model();
  savedRange[0] = model.BottomAxis().Minimum();
  savedRange[1] = model.BottomAxis().Maximum();
  savedRange[2] = model.TopAxis().Minimum();
  savedRange[3] = model.TopAxis().Maximum();
  savedRange[4] = model.LeftAxis().Minimum();
  savedRange[5] = model.LeftAxis().Maximum();
}

void TForm1::TrackBar1Change(QObject*) {
  auto& model = Chart1->model();
  // The zoom is undone first so the stretch applies to the full view. The horizontal pan slider is
  // zeroed, and the result becomes the new base.
  if (model.Zoomed()) model.UndoZoom();
  setStretchBounds();
  TrackBar3->setValue(0.0f);
  recordView();
}

void TForm1::Chart1Zoom(QObject*) {
  recordView();
  // Both pan sliders go back to 0 because their offsets are measured from the view just recorded.
  TrackBar3->setValue(0.0f);
  TrackBar4->setValue(0.0f);
}

void TForm1::Chart1UndoZoom(QObject*) {
  auto& model = Chart1->model();
  TrackBar3->setValue(0.0f);
  TrackBar4->setValue(0.0f);
  // Undoing a zoom always resets the angle axis to −15..15. Cycle mode takes 0..100 on both
  // horizontal axes, and sample mode takes the stretch bounds.
  setAxisBounds(model.LeftAxis(), -15.0, 15.0);
  if (CheckBox1->isChecked()) {
    setAxisBounds(model.BottomAxis(), 0.0, 100.0);
    setAxisBounds(model.TopAxis(), 0.0, 100.0);
  } else {
    setStretchBounds();
  }
  recordView();
}

void TForm1::TrackBar3Change(QObject*) {
  auto& model = Chart1->model();
  const double p = TrackBar3->value();
  // Both horizontal axes move by the same percentage of their own saved span. A saved bottom axis
  // of 0..70 at p = 10 becomes −7..63.
  const double bottomSpan = savedRange[1] - savedRange[0];
  const double topSpan = savedRange[3] - savedRange[2];
  setAxisBounds(model.BottomAxis(), savedRange[0] - p / 100.0 * bottomSpan,
                savedRange[1] - p / 100.0 * bottomSpan);
  setAxisBounds(model.TopAxis(), savedRange[2] - p / 100.0 * topSpan,
                savedRange[3] - p / 100.0 * topSpan);
}

void TForm1::TrackBar4Change(QObject*) {
  auto& model = Chart1->model();
  const double q = TrackBar4->value();
  const double leftSpan = savedRange[5] - savedRange[4];
  // A saved −15..15 at q = 20 has span 30 and becomes −9..21.
  setAxisBounds(model.LeftAxis(), savedRange[4] + q / 100.0 * leftSpan,
                savedRange[5] + q / 100.0 * leftSpan);
}

void TForm1::Chart1AfterDraw(QObject*) {
  auto& model = Chart1->model();
  // Label7's place is 8 pixels right of the left axis and 8 below the top axis, recomputed after
  // each draw.
  const QPoint corner(model.LeftAxis().PosAxis() + 8, model.TopAxis().PosAxis() + 8);
  // Moving to the place it already has is no change and asks for no paint.
  if (Label7->pos() != corner) Label7->move(corner);
}

}  // namespace velmora::ui
