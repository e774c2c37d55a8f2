/*
 * Computes and draws the teaching lenses over the chart: a loss lens comparing each resampled
 * curve's peak, trough and RMS with its reference, a phase lens marking where each curve's peak
 * and trough fall in the cycle, a stencil showing which samples or table entry made the hovered
 * normalised point, and a key-help box. figures() reads the form's controls and data arrays into
 * LensFigures. description() turns those figures into text and draw() paints them, each calling
 * figures() afresh. The loss, phase and help flags decide what appears. LabelPlacer keeps every
 * drawn label inside the plot and off earlier labels and reserved boxes.
 */
#include "ui/Lenses.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "normalise/LensFigures.h"
#include "ui/Unit1.h"

namespace velmora::ui {

namespace {

using normalise::GaitCurve;
using normalise::Method;

// What the lenses know of one curve of the window.
struct CurveParts {
  // Becomes LossFigures::curve; draw compares it with "Fast" to pick the data arrays again.
  const char* name;  // "Fast" or "Slow"
  const GaitCurve& gait;
  // Valid from index 1 to sampleCount, so searches over it start at samples + 1 and add one back
  // to the index found.
  const float* samples;  // 1-based
  // Searched over span + 1 entries, index 0 to span.
  const float* table;
  // One value per normalised point, points in all, searched from index 0.
  const float* normalised;
  const chart::Series* raw;
  const chart::Series* resampled;
};

// Positions in the display mode's units: sample numbers on the curve's own
// axis, or percent of the cycle.
struct Placing {
  // True when the Normalise to gait cycle box is checked.
  bool cycle;
  // cyclePercent takes a 0-based index, hence i - 1; outside cycle mode the position comes from
  // samplePosition.
  double sample(const GaitCurve& curve, int i) const {  // sample i, from 1
    return cycle ? normalise::cyclePercent(i - 1, curve.sampleCount)
                 : normalise::samplePosition(curve, i);
  }
  // Example: with span 700, entry 350 is half the table, which gives 50 in cycle mode, or half of
  // intervals() plus xOffset() otherwise.
  double table(const GaitCurve& curve, int j) const {
    const double fraction = static_cast<double>(j) / curve.span;
    return cycle ? fraction * 100.0 : fraction * curve.intervals() + curve.xOffset();
  }
};

// Percent whatever the mode: entry 175 of a span of 700 gives 25.
double tablePercent(const GaitCurve& curve, int j) {
  return static_cast<double>(j) / curve.span * 100.0;
}

// Fixed notation with one decimal: 12.34 becomes 12.3.
QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

// Keeps the colour and replaces its alpha, 0 to 255.
QColor withAlpha(chart::Argb argb, int alpha) {
  QColor colour = QColor::fromRgba(argb);
  colour.setAlpha(alpha);
  return colour;
}

// Places labels near their anchors, inside the plot and clear of each other.
class LabelPlacer {
 public:
  // The usable area is the plot shrunk by 2 pixels on each side. The font is set on the painter
  // once, and every label is drawn with it.
  LabelPlacer(QPainter& painter, const QRectF& plot, const QFont& font)
      : painter_(painter), plot_(plot.adjusted(2, 2, -2, -2)), metrics_(font) {
    painter_.setFont(font);
  }

  // Reserves a rectangle that no label may cover.
  void reserve(const QRectF& rect) { placed_.push_back(rect); }

  // Draws `text` near `anchor` (above and to the right where there is room);
  // nothing for an anchor out of view, which a label would only misplace.
  void place(QPointF anchor, const QString& text, const QColor& colour) {
    // Grown back by 2, the test is against the full plot.
    if (!plot_.adjusted(-2, -2, 2, 2).contains(anchor)) return;
    // The box is the text's advance rounded up plus 6 wide, and the line height rounded up plus 2
    // high.
    const QSizeF size(std::ceil(metrics_.horizontalAdvance(text)) + 6.0,
                      std::ceil(metrics_.height()) + 2.0);
    // First try: the left edge 6 to the right of the anchor, the bottom edge 4 above it.
    QRectF rect(QPointF(anchor.x() + 6.0, anchor.y() - size.height() - 4.0), size);
    const double step = size.height() + 2.0;
    // Moves alternate in direction and grow, so after clamping the tries run at 0, +1, -1, +2, -2
    // steps from the start. After 40 tries the place reached is kept, whether it overlaps or not.
    for (int attempt = 0; attempt < 40; ++attempt) {
      fitInside(rect);
      if (!overlaps(rect)) break;
      rect.translate(0.0, attempt % 2 == 0 ? step * (attempt + 1) : -step * (attempt + 1));
    }
    fitInside(rect);
    // Kept so later labels avoid it; labels placed first keep their places.
    placed_.push_back(rect);
    painter_.setPen(Qt::NoPen);
    // A translucent white backing keeps the text readable over lines and shading.
    painter_.setBrush(QColor(255, 255, 255, 215));
    painter_.drawRect(rect);
    painter_.setPen(colour);
    painter_.drawText(rect, Qt::AlignCenter, text);
  }

 private:
  void fitInside(QRectF& rect) const {
    // The upper bound is never below the lower one, as std::clamp requires, so a label wider than
    // the area sticks to its left edge.
    rect.moveLeft(std::clamp(rect.left(), plot_.left(), std::max(plot_.left(), plot_.right() - rect.width())));
    rect.moveTop(std::clamp(rect.top(), plot_.top(), std::max(plot_.top(), plot_.bottom() - rect.height())));
  }
  // Reserved boxes count the same as placed labels.
  bool overlaps(const QRectF& rect) const {
    return std::any_of(placed_.begin(), placed_.end(),
                       [&](const QRectF& other) { return other.intersects(rect); });
  }

  QPainter& painter_;
  QRectF plot_;
  QFontMetricsF metrics_;
  std::vector<QRectF> placed_;
};

// Example line: Fast, 51 points by spline: RMS 1.23°, peak +0.50°, trough −0.20°.
QString lossLine(const LossFigures& loss) {
  return QStringLiteral("%1, %2 points by %3: RMS %4\u00B0, peak %5, trough %6")
      .arg(loss.curve)
      .arg(loss.points)
      .arg(loss.spline ? QStringLiteral("spline") : QStringLiteral("linear interpolation"))
      .arg(QString::number(loss.rms, 'f', 2), signedDegrees(loss.peak.loss),
           signedDegrees(loss.trough.loss));
}

}  // namespace

// Rounds to hundredths before choosing the sign. So -0.004 rounds to negative zero, which is not
// below 0.0, and reads +0.00°; -1.236 reads −1.24° with a minus-sign character.
QString signedDegrees(double value) {
  const double rounded = std::round(value * 100.0) / 100.0;
  const QString digits = QString::number(std::fabs(rounded), 'f', 2);
  return (rounded < 0.0 ? QStringLiteral("\u2212") : QStringLiteral("+")) + digits +
         QStringLiteral("\u00B0");
}

// The first line is the heading that draw sets in bold.
QStringList TeachingLenses::keyHelp() {
  return {QStringLiteral("Keys"),
          QStringLiteral("Tab, Shift+Tab   move through the chart and the controls"),
          QStringLiteral("1 to 4   show or hide a legend row's curve (chart focused)"),
          QStringLiteral("+ or =, -   zoom in, zoom out (chart focused)"),
          QStringLiteral("Arrow keys   pan by a tenth of the plot (chart focused)"),
          QStringLiteral("Home, Escape   reset the view; Escape cancels a drag"),
          QStringLiteral("Ctrl++, Ctrl+-, Ctrl+0   zoom in, zoom out, reset"),
          QStringLiteral("Arrows, Page Up/Down, Home, End   move a slider"),
          QStringLiteral("Space   toggle the switch or a check box"),
          QStringLiteral("L   loss lens: what the points keep and lose"),
          QStringLiteral("P   phase lens: where peaks and troughs fall"),
          QStringLiteral("F1   these keys; any key or click closes them")};
}

// Rebuilt from the form's present state on every call. The display mode comes from CheckBox1, the
// method from Switch1 and the point count from TrackBar2, truncated; count is the number of
// intervals between the points.
LensFigures TeachingLenses::figures() const {
  LensFigures figures;
  const TForm1& f = form_;
  const Placing at{f.CheckBox1->isChecked()};
  const bool spline = f.Switch1->isOn();
  const Method method = spline ? Method::Spline : Method::Linear;
  const int points = static_cast<int>(f.TrackBar2->value());
  const int count = points - 1;
  const CurveParts curves[] = {
      {"Fast", kFastGait, fastSamples, fastCurve, fastNorm, f.Series1, f.Series3},
      {"Slow", kSlowGait, slowSamples, slowCurve, slowNorm, f.Series2, f.Series4},
  };

  for (const CurveParts& c : curves) {
    // A curve whose resampled series is empty, or a point count below two, gives no loss figures.
    if (c.resampled->count() == 0 || count < 1) continue;
    // Outside cycle mode the resampled series holds nullPoints points before the normalised ones,
    // so a normalised index plus this offset is its index in the series.
    const int skipped = at.cycle ? 0 : c.gait.nullPoints;
    LossFigures loss;
    loss.series = c.resampled->name();
    loss.curve = QString::fromLatin1(c.name);
    loss.spline = spline;
    loss.points = points;
    // The reference is what the chosen method resamples: the dense table for spline, the raw
    // samples for linear. Ties take the first extreme.
    const auto extreme = [&](bool highest) {
      LossExtreme e;
      if (spline) {
        const normalise::Extreme r = highest ? normalise::firstMaximum(c.table, c.gait.span + 1)
                                             : normalise::firstMinimum(c.table, c.gait.span + 1);
        e.reference = {at.table(c.gait, r.index), r.value};
      } else {
        const normalise::Extreme r = highest ? normalise::firstMaximum(c.samples + 1, c.gait.sampleCount)
                                             : normalise::firstMinimum(c.samples + 1, c.gait.sampleCount);
        // The search from samples + 1 returns a 0-based index, so a maximum at samples[5] comes
        // back as 4 and is placed as sample 5.
        e.reference = {at.sample(c.gait, r.index + 1), r.value};
      }
      const normalise::Extreme n = highest ? normalise::firstMaximum(c.normalised, points)
                                           : normalise::firstMinimum(c.normalised, points);
      e.normalised = {c.resampled->xValue(n.index + skipped), n.value};
      // Normalised minus reference, so a negative loss means the normalised extreme falls short: a
      // reference peak of 12.40 and a normalised one of 12.10 give -0.30.
      e.loss = static_cast<double>(n.value) - e.reference.y;
      return e;
    };
    loss.peak = extreme(true);
    loss.trough = extreme(false);
    loss.rms = normalise::resamplingRms(c.gait, method, c.samples, c.table, c.normalised, count);
    figures.loss.push_back(loss);
  }

  PhaseFigures phase;
  for (const CurveParts& c : curves) {
    if (c.raw->count() == 0) continue;
    // The phase lens always reads the table, whichever method is chosen.
    const int peak = normalise::firstMaximum(c.table, c.gait.span + 1).index;
    const int trough = normalise::firstMinimum(c.table, c.gait.span + 1).index;
    phase.curves.push_back({c.raw->name(), at.table(c.gait, peak), tablePercent(c.gait, peak),
                            at.table(c.gait, trough), tablePercent(c.gait, trough)});
  }
  if (!phase.curves.empty()) {
    if (phase.curves.size() == 2) {
      // Slow minus fast, since curves lists fast first and both are present: a fast peak at 62.0 %
      // and a slow one at 65.5 % give 3.5.
      phase.peakGap = phase.curves[1].peakPercent - phase.curves[0].peakPercent;
      phase.troughGap = phase.curves[1].troughPercent - phase.curves[0].troughPercent;
    }
    figures.phase = phase;
  }

  // Only a hovered point of a resampled series gets a stencil, and only when there is at least one
  // interval.
  if (const auto hit = f.Chart1->hover(); hit && hit->point >= 0 && count >= 1) {
    for (const CurveParts& c : curves) {
      const chart::Series* series = &f.Chart1->model().series(hit->series);
      if (series != c.resampled) continue;
      const int skipped = at.cycle ? 0 : c.gait.nullPoints;
      const int index = hit->point - skipped;
      // A hovered point before the normalised ones or past the last one gets no stencil.
      if (index < 0 || index > count) break;
      Stencil stencil;
      stencil.series = series->name();
      stencil.index = index;
      stencil.spline = spline;
      stencil.point = {series->xValue(hit->point), series->yValue(hit->point)};
      if (spline) {
        // Spline: one table entry stands for the point.
        const normalise::SplineStencil s = normalise::splineStencil(c.gait, count, index);
        stencil.table = s.table;
        stencil.span = c.gait.span;
        stencil.exact = s.exact;
        stencil.oneBelow = s.oneBelow;
        stencil.marks.push_back({at.table(c.gait, s.table), c.table[s.table]});
      } else {
        const normalise::LinearStencil s = normalise::linearStencil(c.gait, count, index);
        // Linear: the first sample weighs 1 - fraction and the next weighs fraction; with fraction
        // 0.25 between samples 7 and 8, the weights are 0.75 and 0.25.
        stencil.samples.push_back({s.first, 1.0 - s.fraction});
        stencil.marks.push_back({at.sample(c.gait, s.first), c.samples[s.first]});
        // The second sample is added only when the stencil is not single.
        if (!s.single()) {
          stencil.samples.push_back({s.first + 1, s.fraction});
          stencil.marks.push_back({at.sample(c.gait, s.first + 1), c.samples[s.first + 1]});
        }
      }
      figures.stencil = stencil;
    }
  }
  return figures;
}

QString TeachingLenses::description() const {
  // Empty when neither lens is on; the help flag alone adds nothing.
  if (!loss && !phase) return {};
  const LensFigures all = figures();
  QStringList parts;
  if (loss) {
    QStringList lines;
    for (const LossFigures& l : all.loss)
      if (form_.Chart1->model().findSeries(l.series)->Active()) lines << lossLine(l);
    parts << QStringLiteral("Loss lens: ") +
                 (lines.isEmpty() ? QStringLiteral("no resampled curve shown")
                                  : lines.join(QStringLiteral("; ")));
  }
  if (phase && all.phase) {
    QStringList lines;
    for (const PhaseCurve& c : all.phase->curves)
      lines << QStringLiteral("%1 curve peak at %2 %, trough at %3 %")
                   .arg(c.series == "Series1" ? QStringLiteral("fast") : QStringLiteral("slow"),
                        oneDecimal(c.peakPercent), oneDecimal(c.troughPercent));
    // The gaps are read without their sign.
    if (all.phase->curves.size() == 2)
      lines << QStringLiteral("peaks %1 % apart, troughs %2 % apart")
                   .arg(oneDecimal(std::fabs(all.phase->peakGap)),
                        oneDecimal(std::fabs(all.phase->troughGap)));
    parts << QStringLiteral("Phase lens: ") + lines.join(QStringLiteral("; "));
  }
  // Lens parts are joined as sentences and closed with a full stop.
  return parts.join(QStringLiteral(". ")) + QStringLiteral(".");
}

// The drawing order decides what lies on top: reserved areas first, then phase bands and lines,
// then loss shading and extremes, the figures box over the shading, the stencil, and the key help
// last.
void TeachingLenses::draw(QPainter& painter, const chart::ChartModel& model,
                          const chart::ChartLayout& layout) const {
  const LensFigures all = figures();
  const chart::AxisMap& yMap = layout.map(chart::AxisId::Left);
  const QRectF plot = layout.plotArea();
  const QFont& font = layout.axis(chart::AxisId::Bottom).labelFont;
  LabelPlacer labels(painter, plot, font);
  painter.setRenderHint(QPainter::Antialiasing, true);
  // x maps through the series' own horizontal axis (bottom for fast, top for slow); y always maps
  // through the left axis.
  const auto pixel = [&](const chart::Series& series, LensPoint p) {
    return QPointF(layout.map(series.horizontalAxis()).toPixel(p.x), yMap.toPixel(p.y));
  };

  // The hint and the figures' box are kept clear of every label.
  labels.reserve(QRectF(form_.Label7->geometry()));
  QStringList box;
  if (loss)
    for (const LossFigures& l : all.loss)
      if (model.findSeries(l.series)->Active()) box << lossLine(l);
  QRectF boxRect;
  if (!box.isEmpty()) {
    const QFontMetricsF fm(font);
    double width = 0.0;
    for (const QString& line : box) width = std::max(width, fm.horizontalAdvance(line));
    const double lineHeight = std::ceil(fm.height());
    boxRect = QRectF(plot.left() + 6.0, plot.bottom() - 6.0 - box.size() * lineHeight - 6.0,
                     std::min(width + 12.0, plot.width() - 12.0), box.size() * lineHeight + 6.0);
    labels.reserve(boxRect);
  }
  // The figures in the plot's lower left corner, over the shading.
  const auto drawFiguresBox = [&] {
    if (box.isEmpty()) return;
    const double lineHeight = std::ceil(QFontMetricsF(font).height());
    painter.setPen(QColor(160, 160, 160));
    painter.setBrush(QColor(255, 255, 255, 225));
    painter.drawRect(boxRect);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int k = 0; k < box.size(); ++k)
      painter.drawText(QRectF(boxRect.left() + 6.0, boxRect.top() + 3.0 + k * lineHeight,
                              boxRect.width() - 12.0, lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, box[k]);
    painter.setBrush(Qt::NoBrush);
  };

  if (phase && all.phase) {
    const PhaseFigures& ph = *all.phase;
    std::vector<std::pair<double, double>> peaks, troughs;  // pixel x, of shown curves
    for (const PhaseCurve& c : ph.curves) {
      const chart::Series& series = *model.findSeries(c.series);
      if (!series.Active()) continue;
      const chart::AxisMap& xMap = layout.map(series.horizontalAxis());
      peaks.push_back({xMap.toPixel(c.peakX), c.peakPercent});
      troughs.push_back({xMap.toPixel(c.troughX), c.troughPercent});
    }
    // The bands between the two curves' peaks and troughs.
    if (peaks.size() == 2) {
      // Bands appear only when both curves are shown, since peaks holds one entry per shown curve.
      for (const auto& [pair, word, gap] :
           {std::tuple{&peaks, QStringLiteral("peaks"), ph.peakGap},
            std::tuple{&troughs, QStringLiteral("troughs"), ph.troughGap}}) {
        const double left = std::min((*pair)[0].first, (*pair)[1].first);
        const double right = std::max((*pair)[0].first, (*pair)[1].first);
        // A light grey band spans the full plot height between the two x positions, whichever of
        // them is on the left.
        painter.fillRect(QRectF(left, plot.top(), right - left, plot.height()),
                         QColor(128, 128, 128, 40));
        labels.place(QPointF(right, plot.top() + plot.height() / 2.0),
                     QStringLiteral("%1 %2 % apart").arg(word, oneDecimal(std::fabs(gap))),
                     QColor(60, 60, 60));
      }
    }
    for (const PhaseCurve& c : ph.curves) {
      const chart::Series& series = *model.findSeries(c.series);
      if (!series.Active()) continue;
      const chart::AxisMap& xMap = layout.map(series.horizontalAxis());
      QPen pen(withAlpha(series.colour(), 170), 1.0, Qt::DashLine);
      painter.setPen(pen);
      for (const auto& [x, percent, word] :
           {std::tuple{c.peakX, c.peakPercent, QStringLiteral("peak")},
            std::tuple{c.troughX, c.troughPercent, QStringLiteral("trough")}}) {
        const double px = xMap.toPixel(x);
        painter.setPen(pen);
        painter.drawLine(QPointF(px, plot.top()), QPointF(px, plot.bottom()));
        // Peak labels anchor 20 below the plot's top and trough labels 4 above its bottom; the
        // placer then moves them clear of other labels.
        const double anchorY = word == QStringLiteral("peak") ? plot.top() + 20.0 : plot.bottom() - 4.0;
        labels.place(QPointF(px, anchorY),
                     QStringLiteral("%1 %2 %").arg(word, oneDecimal(percent)),
                     withAlpha(series.colour(), 255));
      }
    }
  }

  if (loss) {
    for (const LossFigures& l : all.loss) {
      const chart::Series& series = *model.findSeries(l.series);
      if (!series.Active()) continue;
      const bool fast = l.curve == QStringLiteral("Fast");
      const TForm1& f = form_;
      // The arrays are picked again by curve name, matching those figures used.
      const GaitCurve& gait = fast ? kFastGait : kSlowGait;
      const float* samples = fast ? fastSamples : slowSamples;
      const float* table = fast ? fastCurve : slowCurve;
      const Placing at{f.CheckBox1->isChecked()};
      // The area between the normalised polyline and the reference curve.
      QPolygonF area;
      if (l.spline) {
        // The spline outline takes every tenth table entry: with span 700 that is 71 points, and a
        // span that is not a multiple of 10 leaves out its last entries.
        for (int j = 0; j <= gait.span; j += 10)
          area << pixel(series, {at.table(gait, j), table[j]});
      } else {
        for (int i = 1; i <= gait.sampleCount; ++i)
          area << pixel(series, {at.sample(gait, i), samples[i]});
      }
      const auto& points = series.points();
      // The normalised points are added backwards, so the polygon runs out along one curve and
      // back along the other; null points are skipped.
      for (auto it = points.rbegin(); it != points.rend(); ++it)
        if (!it->isNull) area << pixel(series, {it->x, it->y});
      painter.setPen(Qt::NoPen);
      painter.setBrush(withAlpha(series.colour(), 38));
      // Odd-even filling shades each region between crossing curves once.
      painter.drawPolygon(area, Qt::OddEvenFill);
      painter.setBrush(Qt::NoBrush);
      // Each extreme: the reference's, joined to the normalised one.
      for (const auto& [extreme, word] :
           {std::pair{l.peak, QStringLiteral("peak")}, std::pair{l.trough, QStringLiteral("trough")}}) {
        const QPointF from = pixel(series, extreme.reference);
        const QPointF to = pixel(series, extreme.normalised);
        painter.setPen(QPen(withAlpha(series.colour(), 200), 1.0));
        painter.drawLine(from, to);
        painter.drawRect(QRectF(from.x() - 3.5, from.y() - 3.5, 7.0, 7.0));
        // The peak label goes by the reference point, the trough label by the normalised one.
        labels.place(word == QStringLiteral("peak") ? from : to,
                     QStringLiteral("%1 %2").arg(word, signedDegrees(extreme.loss)),
                     withAlpha(series.colour(), 255));
      }
    }
    // Drawn here, after the shading, and only while the loss lens is on.
    drawFiguresBox();
    // The stencil of the normalised point under the pointer.
    if (all.stencil) {
      const Stencil& s = *all.stencil;
      const chart::Series& series = *model.findSeries(s.series);
      painter.setBrush(Qt::NoBrush);
      painter.setPen(QPen(QColor(200, 0, 0, 220), 2.0));
      // A red ring on each sample or table entry that made the hovered point.
      for (const LensPoint& mark : s.marks) {
        const QPointF p = pixel(series, mark);
        painter.drawEllipse(p, 9.0, 9.0);
      }
      QString text;
      // The spline text names the entry and the span; the linear text shows a single sample or the
      // weighted pair.
      if (s.spline) {
        text = QStringLiteral("table %1 of %2").arg(s.table).arg(s.span);
        if (s.oneBelow) text += QStringLiteral(" (one below the exact position)");
      } else if (s.samples.size() == 1) {
        text = QStringLiteral("#%1").arg(s.samples[0].first);
      } else {
        text = QStringLiteral("%1 \u00D7 #%2 + %3 \u00D7 #%4")
                   .arg(QString::number(s.samples[0].second, 'f', 2))
                   .arg(s.samples[0].first)
                   .arg(QString::number(s.samples[1].second, 'f', 2))
                   .arg(s.samples[1].first);
      }
      labels.place(pixel(series, s.point), text, QColor(160, 0, 0));
    }
  }

  // The key box is centred on the plot but never starts left of or above the plot's edge plus 2;
  // its first line is bold.
  if (help) {
    const QFontMetricsF fm(font);
    const QStringList lines = keyHelp();
    double width = 0.0;
    for (const QString& line : lines) width = std::max(width, fm.horizontalAdvance(line));
    const double lineHeight = std::ceil(fm.height()) + 2.0;
    QRectF rect(0, 0, width + 24.0, lines.size() * lineHeight + 16.0);
    rect.moveCenter(plot.center());
    rect.moveLeft(std::max(plot.left() + 2.0, rect.left()));
    rect.moveTop(std::max(plot.top() + 2.0, rect.top()));
    painter.setPen(QColor(0x1A, 0x5F, 0xBA));
    painter.setBrush(Qt::white);
    painter.drawRect(rect);
    painter.setPen(Qt::black);
    for (int k = 0; k < lines.size(); ++k) {
      QFont lineFont = font;
      lineFont.setBold(k == 0);
      painter.setFont(lineFont);
      painter.drawText(QRectF(rect.left() + 12.0, rect.top() + 8.0 + k * lineHeight,
                              rect.width() - 24.0, lineHeight),
                       Qt::AlignLeft | Qt::AlignVCenter, lines[k]);
    }
  }
}

}  // namespace velmora::ui
