// What the pointer shows: the hover highlight of one point or one segment,
// cleared when the pointer goes; the pointer's shape in each state. And the
// window's size and place: never smaller than its parts need, never off the
// screen.
#include <cmath>
#include <string>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

#include "WindowFixture.h"
#include "ui/WindowPlacement.h"

using nlohmann::json;

namespace {

// Fixture over WindowTest with two helpers: mapping a data point to window pixels from the state
// dump, and counting hover-red pixels in a grabbed image.
class PointerTest : public WindowTest {
 protected:
  // Where a series' point is drawn, from the dump's axes and plot.
  QPointF pixelOf(const json& state, const std::string& series, int index) {
    // Linear map into the plot rectangle: the horizontal axis is the one the series names, the
    // vertical one is always "left". A point halfway between the horizontal axis's min and max
    // lands at plot x + width / 2.
    const json& point = state["series"][series]["points"][index];
    const std::string axis = state["series"][series]["axis"].get<std::string>();
    const json& plot = state["chart"]["plot"];
    const json& horizontal = state["axes"][axis];
    const json& left = state["axes"]["left"];
    const double x = plot["x"].get<double>() +
                     (point["x"].get<double>() - horizontal["min"].get<double>()) /
                         (horizontal["max"].get<double>() - horizontal["min"].get<double>()) *
                         plot["width"].get<double>();
    // Screen y grows downward, so the fraction is taken from the plot's bottom edge: a value at
    // the left axis's max lands on plot y, one at its min on plot y + height.
    const double y = plot["y"].get<double>() + plot["height"].get<double>() -
                     (point["y"].get<double>() - left["min"].get<double>()) /
                         (left["max"].get<double>() - left["min"].get<double>()) *
                         plot["height"].get<double>();
    return {x, y};
  }
  // Formats a position as the "x y" pair the command scripts take; std::to_string writes six
  // decimals, e.g. "412.500000 230.250000".
  std::string at(QPointF p) { return std::to_string(p.x()) + " " + std::to_string(p.y()); }
  // Pixels of the hover's translucent red within `area`.
  int reddish(const QImage& image, const QRectF& area) {
    int count = 0;
    // toAlignedRect rounds the area outward to whole pixels, and the intersection keeps pixelColor
    // inside the image when a box reaches past its edge.
    const QRect r = area.toAlignedRect().intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // A pixel counts only when red beats both green and blue by more than 50: (200, 120, 100)
        // counts, (150, 120, 100) does not, and grey, black or white never do.
        if (c.red() - std::max(c.green(), c.blue()) > 50) ++count;
      }
    return count;
  }
};

TEST_F(PointerTest, HoverHighlightsOneSegmentOnlyAndGoesWithThePointer) {
  // Switch1 selects the spline method, which makes Series7, the fast spline curve, active and
  // filled.
  run("set TrackBar2 20\nclick Switch1");
  json state = dump();
  // pixelOf reads the axis this series names, so the rest of the test relies on it being "bottom".
  ASSERT_EQ(state["series"]["Series7"]["axis"], "bottom");
  // The middle of one segment of the fast spline curve.
  const QPointF a = pixelOf(state, "Series7", 300);
  const QPointF b = pixelOf(state, "Series7", 301);
  // The halfway point of two neighbouring points lies on the straight segment drawn between them.
  const QPointF middle = (a + b) / 2.0;
  run("hover " + at(middle));
  state = dump();
  // The hover names a segment by the index of its first point, 300 here.
  EXPECT_EQ(state["hover"], json({{"series", "Series7"}, {"segment", 300}}));
  EXPECT_EQ(state["cursor"], "CrossCursor");
  QImage image = form().grab().toImage();
  EXPECT_GT(reddish(image, QRectF(middle.x() - 6, middle.y() - 6, 12, 12)), 0);
  // Nowhere else along the curve: two segments on, the line is plain.
  const QPointF further = pixelOf(state, "Series7", 306);
  EXPECT_EQ(reddish(image, QRectF(further.x() - 3, further.y() - 3, 6, 6)), 0);

  run("leave");
  EXPECT_TRUE(dump()["hover"].is_null());
  image = form().grab().toImage();
  // A larger box than the one checked during the hover, so a highlight left anywhere near the
  // middle is caught.
  EXPECT_EQ(reddish(image, QRectF(middle.x() - 8, middle.y() - 8, 16, 16)), 0);
}

TEST_F(PointerTest, APointsHighlightGoesWhenThePointerEntersAControl) {
  run("set TrackBar2 20");
  const json state = dump();
  const QPointF diamond = pixelOf(state, "Series1", 20);
  run("hover " + at(diamond));
  EXPECT_EQ(dump()["hover"], json({{"series", "Series1"}, {"point", 20}}));
  // Straight onto a panel control: the chart gets no move, only the
  // control's enter.
  QEvent enter(QEvent::Enter);
  // sendEvent delivers synchronously, so the dump that follows already sees the enter's effect.
  QApplication::sendEvent(form().CheckBox3, &enter);
  EXPECT_TRUE(dump()["hover"].is_null());
  // A box 20 wide and 28 tall, large enough to cover the whole highlighted diamond.
  EXPECT_EQ(reddish(form().grab().toImage(),
                    QRectF(diamond.x() - 10, diamond.y() - 14, 20, 28)),
            0);
}

TEST_F(PointerTest, TheHighlightStaysBeneathTheOtherSeriesMarkers) {
  run("set TrackBar2 20");
  const json state = dump();
  // A raw diamond close under a normalised circle: fast sample 21 (x = 20)
  // and normalised point 8 (x = 52 / 19 * 7 = 19.16).
  const QPointF circle = pixelOf(state, "Series3", 7);
  run("hover " + at(pixelOf(state, "Series1", 20)));
  ASSERT_EQ(dump()["hover"], json({{"series", "Series1"}, {"point", 20}}));
  // The circle's white centre is still white.
  const QColor centre = form().grab().toImage().pixelColor(circle.toPoint());
  EXPECT_EQ(centre, QColor(Qt::white));
}

TEST_F(PointerTest, ThePointersShapeTellsTheMode) {
  const json plot = dump()["chart"]["plot"];
  const QPointF centre(plot["x"].get<double>() + plot["width"].get<double>() / 2.0,
                       plot["y"].get<double>() + plot["height"].get<double>() / 2.0);
  // The legend's place comes from the chart's last layout, so it matches what the window last
  // drew.
  const QRectF legend = form().Chart1->lastLayout()->legendRect;
  // The steps run in order and each depends on what the previous left, e.g. each release ends the
  // drag the press before it began.
  struct Step {
    std::string command;
    const char* cursor;
  } steps[] = {
      {"hover " + at(centre), "CrossCursor"},
      {"press right " + at(centre), "ClosedHandCursor"},
      {"move right " + at(centre + QPointF(20, 10)), "ClosedHandCursor"},
      {"release right " + at(centre + QPointF(20, 10)), "CrossCursor"},
      {"hover " + at(legend.center()), "ArrowCursor"},
      {"hover 5 5", "ArrowCursor"},
      {"press left " + at(centre), "CrossCursor"},
      {"move left " + at(centre + QPointF(60, 60)), "CrossCursor"},
      {"release left " + at(centre + QPointF(60, 60)), "CrossCursor"},
      {"leave", "ArrowCursor"},
  };
  for (const Step& step : steps) {
    // Names the command in a failure, since all steps share one EXPECT.
    SCOPED_TRACE(step.command);
    run(step.command);
    EXPECT_EQ(dump()["cursor"], step.cursor);
  }
}

TEST_F(WindowTest, TheWindowGoesNoSmallerThanItsPartsNeed) {
  const QSize minimum = form().minimumSize();
  EXPECT_GE(minimum.width(), 500);
  EXPECT_LE(minimum.width(), 1000);
  EXPECT_GE(minimum.height(), 500);
  EXPECT_LE(minimum.height(), 600);
  // A size below the minimum in both directions is clamped to the minimum.
  run("resize 300 200");
  EXPECT_EQ(form().size(), minimum);
  // At the minimum nothing runs into anything.
  const auto& layout = *form().Chart1->lastLayout();
  const QFontMetricsF title(layout.titleFont);
  const double titleLeft = layout.titleBaseline.x();
  EXPECT_GE(titleLeft, form().Image1->geometry().right()) << "the title clears the logo";
  EXPECT_LE(form().Label7->geometry().right(), layout.legendRect.left()) << "the hint clears the legend";
  EXPECT_LE(layout.legendRect.bottom(), form().CheckBox2->geometry().top())
      << "the legend ends above the panel's column";
  // The plot's right edge plus one pixel must still not pass the legend's left edge.
  EXPECT_LE(layout.plot.right() + 1, layout.legendRect.left());
  EXPECT_LT(form().CheckBox1->geometry().bottom(), form().Label6->geometry().top());
  EXPECT_GE(layout.plot.width(), 200.0);
  // Above the minimum the window takes any size.
  run("resize 900 590");
  EXPECT_EQ(form().size(), QSize(900, 590));
  run("resize 1000 600");
  EXPECT_EQ(form().size(), QSize(1000, 600));
}

// placeInside moves the frame only as far as needed to put it inside the available area. Off the
// right edge: left 900 with width 500 ends at 1400, past 1280, so it moves to 1280 - 500 = 780 and
// keeps y 100. At 150 %: 1280 - 1002 = 278 and 680 - 632 = 48. Larger than the screen: it goes to
// the area's top left.
TEST(WindowPlacement, TheStoredPlaceStandsUnlessItLeavesTheScreen) {
  struct Case {
    const char* what;
    QRect frame;
    QRect available;
    QPoint expected;
  } cases[] = {
      {"fits at its place", {360, 180, 1002, 632}, {0, 0, 1920, 1040}, {360, 180}},
      {"150 % on 1920 x 1080: 1280 x 680 available",
       {360, 180, 1002, 632}, {0, 0, 1280, 680}, {278, 48}},
      {"off the right edge only", {900, 100, 500, 300}, {0, 0, 1280, 1024}, {780, 100}},
      {"a panel at the top", {360, 10, 400, 300}, {0, 32, 1920, 1048}, {360, 32}},
      {"a second screen to the right", {360, 180, 1002, 632}, {1920, 0, 1920, 1080}, {1920, 180}},
      {"larger than the screen", {360, 180, 1002, 632}, {0, 0, 800, 600}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(velmora::ui::placeInside(c.frame, c.available), c.expected);
  }
}

TEST_F(WindowTest, TheWindowOpensInsideTheScreen) {
  const QRect available = form().screen()->availableGeometry();
  const QRect frame = form().frameGeometry();
  // QRect's right() is left + width - 1, so a frame exactly as wide as the area still passes.
  if (frame.width() <= available.width()) {
    EXPECT_GE(frame.left(), available.left());
    EXPECT_LE(frame.right(), available.right());
  } else {
    EXPECT_EQ(frame.left(), available.left());
  }
  if (frame.height() <= available.height()) {
    EXPECT_GE(frame.top(), available.top());
    EXPECT_LE(frame.bottom(), available.bottom());
  } else {
    EXPECT_EQ(frame.top(), available.top());
  }
  // Placement moves the window; the client size stays what the start-up set.
  EXPECT_EQ(form().size(), QSize(1000, 600)) << "the client area keeps its size";
}

}  // namespace
