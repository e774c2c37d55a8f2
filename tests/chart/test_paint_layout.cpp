// Where the layout puts things: legend, labels, plot, title; and that it
// stays sane at any size and with any bounds.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <QFontMetricsF>
#include <gtest/gtest.h>

#include "tests/chart/test_paint_fixture.h"

namespace velmora::chart {
namespace {

using namespace velmora::chart::testing;

// Each test starts from the fixture's chart with its axes styled and its six series added but left
// without points, so the layouts here depend on the axes, the series' flags and the window size
// alone.
class ChartLayoutTest : public ::testing::Test {
 protected:
  // The application must exist before any font is measured, and layouts measure text, so it comes
  // before the chart is set up.
  void SetUp() override {
    ensureApplication();
    setUpChart(model);
  }
  // Lays the chart out afresh on each call, so a test that changes the model and calls it again
  // sees the change. The default 1000 by 600 is the window size that the fixed coordinates in
  // these tests assume.
  ChartLayout layoutAt(double w = 1000.0, double h = 600.0) const {
    return computeLayout(model, QSizeF(w, h));
  }
  ChartModel model;
};

// Turns the label texts into standard strings, in order, so that whole lists compare with
// EXPECT_EQ and a mismatch prints readably.
std::vector<std::string> texts(const AxisLayout& axis) {
  std::vector<std::string> out;
  for (const AxisLabel& label : axis.labels) out.push_back(label.text.toStdString());
  return out;
}

// Remembered advances are the font's own, whichever font asks and however
// many texts and fonts have passed through since, and tell fonts apart.
TEST(TextAdvance, IsWhatTheFontMeasures) {
  ensureApplication();
  // Five pixel sizes, each plain and bold, give ten fonts.
  std::vector<QFont> fonts;
  for (int size : {9, 11, 12, 16, 20})
    for (bool bold : {false, true}) {
      QFont font;
      font.setPixelSize(size);
      font.setBold(bold);
      fonts.push_back(font);
    }
  // The empty string is among the texts, so the advance of nothing is checked against the font
  // too.
  const QStringList fixed = {QStringLiteral("-15"), QStringLiteral("0.25"), QStringLiteral("Samples"),
                             QStringLiteral("% Gait cycle"), QStringLiteral("Normalised Fast "),
                             QString()};
  // Twice round, more fonts than are kept and, between the rounds, more
  // texts than one font keeps.
  for (int round = 0; round < 2; ++round) {
    // The comparison is exact, so a remembered advance has to be the very double the font returns,
    // not one near it.
    for (const QFont& font : fonts)
      for (const QString& text : fixed)
        ASSERT_EQ(textAdvance(font, text), QFontMetricsF(font).horizontalAdvance(text))
            << font.pixelSize() << (font.bold() ? " bold " : " ") << text.toStdString();
    // These are 5000 distinct texts in one font ("0", "0.5", "1" and so on). The second round then
    // checks the fixed texts again after all of them.
    for (int k = 0; k < 5000; ++k) {
      const QString text = QString::number(k * 0.5);
      ASSERT_EQ(textAdvance(fonts[0], text), QFontMetricsF(fonts[0]).horizontalAdvance(text)) << k;
    }
  }
}

// Only four of the six series are listed: the two that keep the axes on were set not to show in
// the legend. Because those two come last, each row's series index equals its position.
TEST_F(ChartLayoutTest, LegendHasOneRowPerListedSeriesInOrder) {
  const ChartLayout layout = layoutAt();
  const std::vector<std::string> titles = {"Fast gait", "Slow gait", "Normalised Fast",
                                           "Normalised Slow"};
  ASSERT_EQ(layout.legendRows.size(), titles.size());
  for (std::size_t i = 0; i < titles.size(); ++i) {
    SCOPED_TRACE(i);
    const LegendRow& row = layout.legendRows[i];
    EXPECT_EQ(row.title.toStdString(), titles[i]);
    EXPECT_EQ(row.seriesIndex, static_cast<int>(i));
    // Within a row, the check box, the symbol and the text run left to right without overlap.
    EXPECT_TRUE(layout.legendRect.contains(row.row));
    EXPECT_TRUE(row.row.contains(row.checkBox));
    EXPECT_TRUE(row.row.contains(row.symbol.center()));
    EXPECT_LE(row.checkBox.right(), row.symbol.left());
    EXPECT_LE(row.symbol.right(), row.text.left());
    EXPECT_GT(row.row.left(), layout.plot.right());  // the legend stands right of the plot
    if (i > 0) {
      // Each row starts at or below the bottom of the one before, so the rows stack downwards.
      EXPECT_GE(row.row.top(), layout.legendRows[i - 1].row.bottom());
    }
    // Hit-testing the centre of a check box finds the row it belongs to.
    EXPECT_EQ(layout.legendRowAt(row.checkBox.center()), std::optional<int>(static_cast<int>(i)));
  }
  // Below the last row, inside the legend box, is no row.
  const QPointF below(layout.legendRect.center().x(), layout.legendRect.bottom() - 1.0);
  EXPECT_EQ(layout.legendRowAt(below), std::nullopt);
}

// Deactivating a series leaves its row in place, so all four rows remain.
TEST_F(ChartLayoutTest, HiddenSeriesKeepTheirLegendRows) {
  model.series(kFast).setActive(false);
  model.series(kNormSlow).setActive(false);
  EXPECT_EQ(layoutAt().legendRows.size(), 4u);
}

// The panel's controls stand in the column x 796..993 from y 303 down at a
// 1000-wide window and keep their distance to the right edge.
TEST_F(ChartLayoutTest, LegendSpansTheControlColumnAndThePlotEndsLeftOfIt) {
  // At 1200 wide, the shift is 200 and the legend's right edge must be 1193, which is the same 7
  // pixels from the edge as at 1000.
  for (double width : {1000.0, 1200.0}) {
    SCOPED_TRACE(width);
    const ChartLayout layout = layoutAt(width, 600.0);
    const double shift = width - 1000.0;
    EXPECT_DOUBLE_EQ(layout.legendRect.right(), 993.0 + shift);
    EXPECT_LE(layout.legendRect.left(), 786.0 + shift);
    EXPECT_LT(layout.legendRect.bottom(), 303.0);
    EXPECT_LT(layout.plot.right(), layout.legendRect.left());
    // The last label of either horizontal axis ends left of the legend.
    for (AxisId id : {AxisId::Bottom, AxisId::Top}) {
      ASSERT_FALSE(layout.axis(id).labels.empty());
      EXPECT_LT(layout.axis(id).labels.back().rect.right(), layout.legendRect.left());
    }
    // The legend's top is a tenth of the way down the area below the title.
    const double below = layout.titleRect.bottom();
    // For example, with the title ending at y 30, the top of the legend is expected near 30 + 0.1
    // × 570 = 87, within 3 pixels.
    EXPECT_NEAR(layout.legendRect.top(), below + 0.1 * (600.0 - below), 3.0);
  }
}

TEST_F(ChartLayoutTest, NothingOverlapsAtTheWindowSize) {
  const ChartLayout layout = layoutAt();
  std::vector<QRectF> boxes = {layout.titleRect, layout.legendRect};
  for (AxisId id : {AxisId::Left, AxisId::Bottom, AxisId::Top}) {
    const AxisLayout& axis = layout.axis(id);
    for (const AxisLabel& label : axis.labels) {
      EXPECT_FALSE(label.rect.intersects(layout.plot)) << label.text.toStdString();
      EXPECT_FALSE(label.rect.intersects(layout.legendRect));
      // Clear of the logo (8, 8, 57 x 57) and of the credit line (760, 576).
      EXPECT_FALSE(label.rect.intersects(QRectF(8, 8, 57, 57))) << label.text.toStdString();
      EXPECT_FALSE(label.rect.intersects(QRectF(760, 576, 233, 20))) << label.text.toStdString();
    }
    if (!axis.titleRect.isEmpty()) boxes.push_back(axis.titleRect);
  }
  EXPECT_FALSE(layout.legendRect.intersects(layout.plot));
  EXPECT_FALSE(layout.titleRect.intersects(layout.legendRect));
  // The rectangle 796, 303, 197 by 300 is the control column from the comment above the legend
  // test. Neither the bottom axis' title nor the plot may reach into it.
  EXPECT_FALSE(layout.axis(AxisId::Bottom).titleRect.intersects(QRectF(796, 303, 197, 300)));
  EXPECT_FALSE(layout.plot.intersects(QRectF(796, 303, 197, 300)));
}

// Bounds and a label step for one axis, with the label texts expected on it in order.
struct LabelCase {
  const char* name;
  AxisId axis;
  double minimum, maximum, increment;
  std::vector<std::string> expected;
};

TEST_F(ChartLayoutTest, LabelsStandAtTheMultiplesOfTheStep) {
  const LabelCase cases[] = {
      {"bottom as loaded", AxisId::Bottom, 0, 70, 10, {"0", "10", "20", "30", "40", "50", "60", "70"}},
      {"top as loaded", AxisId::Top, 0, 70, 10, {"0", "10", "20", "30", "40", "50", "60", "70"}},
      {"left as loaded", AxisId::Left, -15, 15, 5, {"-15", "-10", "-5", "0", "5", "10", "15"}},
      {"bottom zoomed", AxisId::Bottom, 7, 63, 10, {"10", "20", "30", "40", "50", "60"}},
      {"top stretched", AxisId::Top, 2.5, 67.5, 10, {"10", "20", "30", "40", "50", "60"}},
      {"half steps", AxisId::Bottom, 0, 2, 0.5, {"0", "0.5", "1", "1.5", "2"}},
      {"tenths", AxisId::Left, -0.3, 0.3, 0.1, {"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh model for each case, so bounds and steps from one case never reach the next.
    ChartModel m;
    setUpChart(m);
    Axis& axis = m.axis(c.axis);
    axis.setBoundsOrdered(c.minimum, c.maximum);
    AxisStyle style = axis.style();
    style.increment = c.increment;
    axis.setStyle(style);
    const ChartLayout layout = computeLayout(m, QSizeF(1000, 600));
    const AxisLayout& out = layout.axis(c.axis);
    EXPECT_EQ(texts(out), c.expected);
    const QRectF& plot = layout.plot;
    for (const AxisLabel& label : out.labels) {
      // The label's share of the axis span fixes where its centre must fall. For "bottom zoomed",
      // label 10 has the share (10 − 7) / 56 = 3/56 of the plot's width. Vertical axes grow
      // upwards, which is why the share is taken from the plot's bottom.
      const double share = (label.value - c.minimum) / (c.maximum - c.minimum);
      if (axis.horizontal())
        EXPECT_NEAR(label.rect.center().x(), plot.left() + share * plot.width(), 1e-6);
      else
        EXPECT_NEAR(label.rect.center().y(), plot.bottom() - share * plot.height(), 1e-6);
    }
  }
}

TEST_F(ChartLayoutTest, MinorTicksFallBetweenTheLabels) {
  const ChartLayout layout = layoutAt();
  // Bottom: nine between labels ten apart, so every whole unit but the tens.
  std::vector<double> whole;
  // Of the 71 whole numbers from 0 to 70, the 8 tens carry labels, which leaves 63 minor values.
  for (int v = 0; v <= 70; ++v)
    if (v % 10 != 0) whole.push_back(v);
  const std::vector<double>& bottom = layout.axis(AxisId::Bottom).minorValues;
  ASSERT_EQ(bottom.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_NEAR(bottom[i], whole[i], 1e-9);
  // Left: three between labels five apart, at the quarters.
  std::vector<double> quarters;
  // Of q from −12 to 12, the 7 multiples of 4 fall on labels, which leaves 18 quarters of 1.25
  // each.
  for (int q = -12; q <= 12; ++q)
    if (q % 4 != 0) quarters.push_back(q * 1.25);
  const std::vector<double>& left = layout.axis(AxisId::Left).minorValues;
  ASSERT_EQ(left.size(), quarters.size());
  for (std::size_t i = 0; i < quarters.size(); ++i) EXPECT_NEAR(left[i], quarters[i], 1e-9);
}

// Zoomed in between two labels, the minor ticks still mark the scale: every
// whole unit on the bottom axis (a tenth of the label step), every 1.25
// degrees on the left one (a quarter of it).
TEST_F(ChartLayoutTest, MinorTicksStayWhenNoLabelFallsWithinTheBounds) {
  struct Case {
    AxisId axis;
    double minimum, maximum;
    std::vector<double> minor;
  } cases[] = {
      {AxisId::Bottom, 30.3, 39.7, {31, 32, 33, 34, 35, 36, 37, 38, 39}},
      {AxisId::Top, 41.5, 43.9, {42, 43}},
      {AxisId::Left, 1.2, 4.8, {1.25, 2.5, 3.75}},
      {AxisId::Left, -4.9, -0.1, {-3.75, -2.5, -1.25}},
  };
  // Each case sets both bounds of its axis on the shared fixture model, so the earlier cases
  // change nothing that a later case checks.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.minimum) + " to " + std::to_string(c.maximum));
    model.axis(c.axis).setBoundsOrdered(c.minimum, c.maximum);
    const ChartLayout layout = layoutAt();
    const AxisLayout& out = layout.axis(c.axis);
    // No label step lies within these bounds. For example, 30.3 to 39.7 holds no multiple of 10.
    EXPECT_TRUE(out.labels.empty());
    ASSERT_EQ(out.minorValues.size(), c.minor.size());
    for (std::size_t i = 0; i < c.minor.size(); ++i) EXPECT_NEAR(out.minorValues[i], c.minor[i], 1e-9);
  }
}

// The left labels keep their 20-pixel room; a label wider than that which
// stands level with the rotated title pushes the title out, never into it.
TEST_F(ChartLayoutTest, TheLeftTitleMovesOutOfTheWayOfWideLabels) {
  const QRectF startTitle = layoutAt().axis(AxisId::Left).titleRect;
  const double plotLeft = layoutAt().plot.left();
  // Where the room puts it: tick 4, gap 2, labels 20 and its own 21 pixels.
  EXPECT_DOUBLE_EQ(startTitle.left(), plotLeft - 4 - 2 - 20 - 21);
  // Three-digit bounds such as −300 or −125 give labels wider than the 20-pixel room; −15 to 15
  // does not.
  for (const auto& [minimum, maximum] : {std::pair{-15.0, 15.0}, std::pair{-60.0, 60.0},
                                         std::pair{-300.0, 300.0}, std::pair{-125.0, -95.0}}) {
    SCOPED_TRACE(std::to_string(minimum) + " to " + std::to_string(maximum));
    model.LeftAxis().setBoundsOrdered(minimum, maximum);
    const ChartLayout layout = layoutAt();
    const AxisLayout& left = layout.axis(AxisId::Left);
    // Wide labels take room from the title's side, never from the plot.
    EXPECT_DOUBLE_EQ(layout.plot.left(), plotLeft) << "the plot stays where it is";
    const QFontMetricsF fm(left.titleFont);
    const double length = fm.horizontalAdvance(left.titleText);
    // The title is drawn rotated, so on screen its text is as wide as the font is high and as tall
    // as its advance, centred in the title's rectangle.
    const QRectF text(left.titleRect.center().x() - fm.height() / 2.0,
                      left.titleRect.center().y() - length / 2.0, fm.height(), length);
    for (const AxisLabel& label : left.labels) {
      // Only labels that overlap the title text vertically can collide with it.
      const bool level = label.rect.bottom() >= text.top() && label.rect.top() <= text.bottom();
      if (!level) continue;
      // Each such label starts at least 2 pixels right of the title text. The 1e-9 allows for
      // rounding.
      EXPECT_GE(label.rect.left(), text.right() + 2.0 - 1e-9) << label.text.toStdString();
    }
    // Pushing the title out must never put it past the window's left edge.
    EXPECT_GE(left.titleRect.left(), 0.0);
  }
  // Labels as narrow as the room leave the title in place.
  model.LeftAxis().setBoundsOrdered(-15.0, 15.0);
  // The result is exactly the starting rectangle, so no earlier layout leaves a trace.
  EXPECT_EQ(layoutAt().axis(AxisId::Left).titleRect, startTitle);
}

TEST_F(ChartLayoutTest, CrowdedLabelsAreThinnedEvenlyWithoutOverlap) {
  // At the style's step of 10, bounds of 0 to 1000 would need 101 labels, more than fit across the
  // plot.
  model.BottomAxis().setBoundsOrdered(0, 1000);
  const ChartLayout layout = layoutAt();
  const AxisLayout& bottom = layout.axis(AxisId::Bottom);
  ASSERT_GE(bottom.labels.size(), 2u);
  EXPECT_LT(bottom.labels.size(), 101u);
  const double step = bottom.labels[1].value - bottom.labels[0].value;
  // The label values are whole numbers held exactly as doubles, so fmod gives an exact 0 when the
  // step is a multiple of 10.
  EXPECT_EQ(std::fmod(step, 10.0), 0.0);
  for (std::size_t i = 0; i < bottom.labels.size(); ++i) {
    EXPECT_EQ(std::fmod(bottom.labels[i].value, step), 0.0);
    if (i > 0) {
      EXPECT_LE(bottom.labels[i - 1].rect.right(), bottom.labels[i].rect.left());
      EXPECT_NEAR(bottom.labels[i].value - bottom.labels[i - 1].value, step, 1e-9);
    }
  }
}

TEST_F(ChartLayoutTest, PlotKeepsItsSizeWhenEverySeriesIsHidden) {
  const ChartLayout before = layoutAt();
  // The two series in kKeepBottom and kKeepTop stay active.
  for (int s : {kFast, kSlow, kNormFast, kNormSlow}) model.series(s).setActive(false);
  const ChartLayout after = layoutAt();
  EXPECT_EQ(after.plot, before.plot);
  for (AxisId id : {AxisId::Left, AxisId::Bottom, AxisId::Top}) {
    SCOPED_TRACE(static_cast<int>(id));
    EXPECT_TRUE(after.axis(id).visible);
    EXPECT_EQ(texts(after.axis(id)), texts(before.axis(id)));
  }
  // No series is on the right axis, so it shows in no case.
  EXPECT_FALSE(after.axis(AxisId::Right).visible);
  EXPECT_EQ(after.axis(AxisId::Bottom).titleText.toStdString(), "Samples");
}

TEST_F(ChartLayoutTest, TopLabelsInTheBackgroundColourKeepTheirRoom) {
  const ChartLayout before = layoutAt();
  // The labels no longer show against the background, yet all eight, from "0" to "70", are still
  // laid out and the plot stays the same size.
  model.TopAxis().setLabelColour(kBackground);
  const ChartLayout after = layoutAt();
  EXPECT_EQ(after.plot, before.plot);
  EXPECT_EQ(texts(after.axis(AxisId::Top)).size(), 8u);
}

TEST_F(ChartLayoutTest, AHiddenAxisTakesNoRoom) {
  const ChartLayout before = layoutAt();
  // These three are every series on the top axis, so hiding them frees its room: the plot grows
  // upwards and its bottom stays where it was.
  for (int s : {kSlow, kNormSlow, kKeepTop}) model.series(s).setActive(false);
  const ChartLayout after = layoutAt();
  EXPECT_FALSE(after.axis(AxisId::Top).visible);
  EXPECT_TRUE(after.axis(AxisId::Top).labels.empty());
  EXPECT_LT(after.plot.top(), before.plot.top());
  EXPECT_EQ(after.plot.bottom(), before.plot.bottom());
}

TEST_F(ChartLayoutTest, MapsSpanThePlotEdges) {
  const ChartLayout layout = layoutAt();
  const QRectF& plot = layout.plot;
  // The plot's edges lie on whole pixels, since each equals its own floor.
  EXPECT_EQ(plot.left(), std::floor(plot.left()));
  EXPECT_EQ(plot.top(), std::floor(plot.top()));
  EXPECT_EQ(plot.right(), std::floor(plot.right()));
  EXPECT_EQ(plot.bottom(), std::floor(plot.bottom()));
  for (AxisId id : {AxisId::Bottom, AxisId::Top}) {
    EXPECT_EQ(layout.map(id).pixelStart, plot.left());
    EXPECT_EQ(layout.map(id).pixelEnd, plot.right());
  }
  // Vertical maps run from the plot's bottom up to its top, so larger values sit higher. The right
  // axis maps over the plot as well, though it is not shown.
  for (AxisId id : {AxisId::Left, AxisId::Right}) {
    EXPECT_EQ(layout.map(id).pixelStart, plot.bottom());
    EXPECT_EQ(layout.map(id).pixelEnd, plot.top());
  }
  EXPECT_EQ(layout.map(AxisId::Bottom).minimum, 0.0);
  EXPECT_EQ(layout.map(AxisId::Bottom).maximum, 70.0);
  EXPECT_EQ(layout.map(AxisId::Left).minimum, -15.0);
}

TEST_F(ChartLayoutTest, TitleIsCentredWithItsTrailingBlanks) {
  const ChartLayout layout = layoutAt();
  // The 34 characters of words plus the 12 trailing blanks set in the fixture make 46, so the
  // layout keeps the blanks rather than trimming them.
  ASSERT_EQ(layout.titleText.size(), 46);
  EXPECT_TRUE(layout.titleText.endsWith(QString(12, QLatin1Char(' '))));
  const QFontMetricsF fm(layout.titleFont);
  EXPECT_EQ(layout.titleFont.pixelSize(), 18);
  EXPECT_TRUE(layout.titleFont.bold());
  const double whole = fm.horizontalAdvance(layout.titleText);
  const double words = fm.horizontalAdvance(layout.titleText.trimmed());
  const double blanks = fm.horizontalAdvance(QString(12, QLatin1Char(' ')));
  // The whole string, blanks included, is centred on x 500, the middle of the 1000-wide window, to
  // within half a pixel.
  EXPECT_NEAR(layout.titleBaseline.x() + whole / 2.0, 500.0, 0.5);
  // The words stand left of the centre by half the width of the blanks.
  EXPECT_NEAR(layout.titleBaseline.x() + words / 2.0, 500.0 - blanks / 2.0, 0.5);
  EXPECT_GT(layout.legendRect.top(), layout.titleRect.bottom());
  EXPECT_GT(layout.plot.top(), layout.titleRect.bottom());
}

// A QRectF can hold negative sizes and non-finite coordinates. This accepts only finite ones with
// width and height of at least zero.
bool sane(const QRectF& r) {
  return std::isfinite(r.x()) && std::isfinite(r.y()) && std::isfinite(r.width()) &&
         std::isfinite(r.height()) && r.width() >= 0.0 && r.height() >= 0.0;
}

TEST_F(ChartLayoutTest, AnySizeAndAnyBoundsGiveSaneRectangles) {
  struct Bounds {
    const char* name;
    double minimum, maximum, increment;
  };
  // "widest" makes the span overflow, because 1.7e308 − (−1.7e308) is beyond the largest double.
  // "equal bounds" gives a span of zero, and "no step" gives an increment of zero.
  const Bounds boundsCases[] = {
      {"as loaded", 0, 70, 10},
      {"huge", -1e300, 1e300, 10},
      {"widest", -1.7e308, 1.7e308, 10},
      {"tiny step", 0, 70, 1e-12},
      {"equal bounds", 5, 5, 10},
      {"far off", 1e15, 1e15 + 70, 10},
      {"no step", 0, 70, 0},
  };
  // The sizes include an empty one and a very large one, and each combines with every set of
  // bounds: 42 layouts in all.
  const QSizeF sizes[] = {{1, 1}, {0, 0}, {5, 300}, {300, 5}, {250, 180}, {7680, 4320}};
  for (const Bounds& b : boundsCases) {
    for (const QSizeF& size : sizes) {
      SCOPED_TRACE(std::string(b.name) + " at " + std::to_string(size.width()) + "x" +
                   std::to_string(size.height()));
      ChartModel m;
      setUpChart(m);
      for (AxisId id : {AxisId::Bottom, AxisId::Top, AxisId::Left}) {
        m.axis(id).setBoundsOrdered(b.minimum, b.maximum);
        AxisStyle style = m.axis(id).style();
        style.increment = b.increment;
        m.axis(id).setStyle(style);
      }
      const ChartLayout layout = computeLayout(m, size);
      for (const QRectF& r : {layout.plot, layout.legendRect, layout.titleRect}) {
        EXPECT_TRUE(sane(r));
        EXPECT_GE(r.x(), 0.0);
        EXPECT_GE(r.y(), 0.0);
      }
      EXPECT_LE(layout.plot.right(), std::max(0.0, size.width()));
      EXPECT_LE(layout.plot.bottom(), std::max(0.0, size.height()));
      for (const LegendRow& row : layout.legendRows) EXPECT_TRUE(sane(row.row));
      for (const AxisLayout& axis : layout.axes) {
        EXPECT_TRUE(sane(axis.titleRect));
        // The layout keeps at most 1001 labels, however many steps the bounds hold.
        EXPECT_LE(axis.labels.size(), 1001u);
        for (const AxisLabel& label : axis.labels) {
          EXPECT_TRUE(sane(label.rect));
          // Labels stay within the map's bounds up to a relative 1e-9. At a bound of 0 that slack
          // is exactly 0.
          EXPECT_GE(label.value, axis.map.minimum - 1e-9 * std::fabs(axis.map.minimum));
          EXPECT_LE(label.value, axis.map.maximum + 1e-9 * std::fabs(axis.map.maximum));
        }
      }
    }
  }
}

TEST(AxisValueText, ReadsCleanly) {
  struct Case {
    double value, step;
    const char* text;
  };
  // The step decides how a value reads: 0.30000000000000004 at step 0.1 reads "0.3", −1e-17 reads
  // "0" with no minus sign, and 1e6 is written out in full.
  const Case cases[] = {
      {70, 10, "70"},      {-15, 5, "-15"},   {0, 5, "0"},        {-1e-17, 0.1, "0"},
      {0.30000000000000004, 0.1, "0.3"},       {2.5, 0.5, "2.5"},  {-0.25, 0.25, "-0.25"},
      {1e6, 1e5, "1000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(formatAxisValue(c.value, c.step).toStdString(), c.text);
  }
}

}  // namespace
}  // namespace velmora::chart
