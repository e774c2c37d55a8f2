// The chart widget: after each paint PosAxis holds the plot's edges and
// OnAfterDraw runs once; the pointer's hover highlight; the layout cache.
#include <cmath>

#include <QFocusEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPointingDevice>
#include <gtest/gtest.h>

#include <QAccessible>

#include "guard/EventGuard.h"
#include "chart/ChartWidget.h"
#include "tests/chart/test_paint_fixture.h"

namespace velmora::chart {
namespace {

using namespace velmora::chart::testing;

// Each test gets a fresh ChartWidget whose model is passed to setUpChart and which is sized 1000
// by 600. The send helpers deliver events synchronously through sendEvent, so a test can check
// each effect right after the call.
class ChartWidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // An application object must exist before any widget is constructed, so this comes first.
    ensureApplication();
    widget = std::make_unique<ChartWidget>();
    setUpChart(widget->model());
    widget->resize(1000, 600);
  }
  ChartModel& model() { return widget->model(); }
  void sendMove(QPointF position) {
    QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget.get(), &move);
  }
  void sendButton(QEvent::Type type, QPointF position, Qt::MouseButton button,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // A release reports the button that changed but no button still held, so held is empty; a
    // press also lists its button as held.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, position, widget->mapToGlobal(position), button, held, modifiers);
    QApplication::sendEvent(widget.get(), &event);
  }
  void sendWheel(int delta) {
    const QPointF position(400, 300);
    // The delta is the vertical angle delta in eighths of a degree, so 120 is one notch and 360 is
    // three.
    QWheelEvent event(position, widget->mapToGlobal(position), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget.get(), &event);
  }
  std::unique_ptr<ChartWidget> widget;
};

TEST_F(ChartWidgetTest, EachPaintSetsPosAxisAndRaisesOnAfterDrawOnce) {
  int raised = 0;
  // The checks run inside the handler, so they prove PosAxis is written before OnAfterDraw is
  // raised, not after it.
  model().OnAfterDraw = [&] {
    ++raised;
    // PosAxis already holds this paint's values when the handler runs.
    const QRectF& plot = widget->lastLayout()->plot;
    EXPECT_EQ(model().LeftAxis().PosAxis(), static_cast<int>(plot.left()));
    EXPECT_EQ(model().TopAxis().PosAxis(), static_cast<int>(plot.top()));
    EXPECT_EQ(model().BottomAxis().PosAxis(), static_cast<int>(plot.bottom()));
  };
  // grab renders the widget offscreen, which runs one paint.
  widget->grab();
  EXPECT_EQ(raised, 1);
  ASSERT_TRUE(widget->lastLayout().has_value());
  const QRectF first = widget->lastLayout()->plot;
  EXPECT_EQ(model().LeftAxis().PosAxis(), static_cast<int>(first.left()));

  // A new size gives a new plot rectangle, so the second paint must publish new edges and raise
  // the event a second time.
  widget->resize(1200, 700);
  widget->grab();
  EXPECT_EQ(raised, 2);
  const QRectF second = widget->lastLayout()->plot;
  EXPECT_NE(second, first);
  EXPECT_EQ(model().BottomAxis().PosAxis(), static_cast<int>(second.bottom()));
}

TEST_F(ChartWidgetTest, AHandlerMayThrowFromOnAfterDraw) {
  std::string reported;
  // The reporter captures the thrown message; the test also needs grab to return normally despite
  // the throw.
  velmora::setExceptionReporter([&](const std::string& message) { reported = message; });
  model().OnAfterDraw = [] { throw std::runtime_error("after draw failed"); };
  widget->grab();
  EXPECT_EQ(reported, "after draw failed");
  // Cleared so that later tests cannot write into this test's destroyed local string.
  velmora::setExceptionReporter(nullptr);
}

TEST_F(ChartWidgetTest, LayoutIsReusedUntilAnInputChanges) {
  widget->grab();
  // The address is kept to show that the same cached object is reused after an input changes.
  const ChartLayout* address = &*widget->lastLayout();
  const double right = widget->lastLayout()->plot.right();
  // New bottom bounds change that axis map but not the plot width, so the right edge stays put
  // while the maximum becomes 52.
  model().BottomAxis().setBoundsOrdered(0, 52);
  widget->grab();
  // Renewed in place, so the pointer the input holds stays good.
  EXPECT_EQ(&*widget->lastLayout(), address);
  EXPECT_EQ(widget->lastLayout()->map(AxisId::Bottom).maximum, 52.0);
  EXPECT_EQ(widget->lastLayout()->plot.right(), right);
}

TEST_F(ChartWidgetTest, TheMarkerUnderThePointerIsHighlighted) {
  Series& fast = model().series(kFast);
  fast.add(20, 0);
  fast.add(40, 5);
  widget->grab();  // a layout to hit-test against
  const ChartLayout& layout = *widget->lastLayout();
  // The marker's pixel comes from the painted layout's maps for x 40 and y 5.
  const QPointF marker(layout.map(AxisId::Bottom).toPixel(40), layout.map(AxisId::Left).toPixel(5));

  // Offset by (1, 2) to show that the hit test accepts a point near the marker, not only one
  // exactly on it.
  sendMove(marker + QPointF(1, 2));
  ASSERT_TRUE(widget->hover().has_value());
  EXPECT_EQ(widget->hover()->series, kFast);
  // Index 1 is the second point added, (40, 5).
  EXPECT_EQ(widget->hover()->point, 1);
  const QImage lit = widget->grab().toImage();
  // An 18 by 26 box centred on the marker, where the red highlight is looked for.
  const QRectF ring(marker.x() - 9, marker.y() - 13, 18, 26);
  EXPECT_TRUE(anyPixel(lit, ring, reddish));

  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(widget.get(), &leave);
  EXPECT_FALSE(widget->hover().has_value());
  EXPECT_FALSE(anyPixel(widget->grab().toImage(), ring, reddish));

  // A hidden series answers no hover.
  sendMove(marker);
  // The pointer stays on the marker; hiding the series and repainting clears the hover with no
  // further move.
  fast.setActive(false);
  widget->grab();
  EXPECT_FALSE(widget->hover().has_value());
}

TEST_F(ChartWidgetTest, AFastLineIsHighlightedAlongItsLine) {
  Series& line = model().addSeries("Series5", "LinearFast", SeriesKind::FastLine, AxisId::Bottom,
                                   kBlue);
  line.setShowInLegend(false);
  line.setLine({true, false, 2});
  line.add(10, -10);
  line.add(60, -10);
  widget->grab();
  const ChartLayout& layout = *widget->lastLayout();
  const double y = layout.map(AxisId::Left).toPixel(-10);
  const double x = layout.map(AxisId::Bottom).toPixel(35);
  // Two pixels below the line still hits; the move at 141, twenty pixels below, does not.
  sendMove(QPointF(x, y + 2));
  ASSERT_TRUE(widget->hover().has_value());
  EXPECT_EQ(widget->hover()->series, model().seriesCount() - 1);
  // A point of -1 means the line itself is hit, not any one marker.
  EXPECT_EQ(widget->hover()->point, -1);
  // The highlight is looked for 100 pixels right of the pointer, so it runs along the line.
  EXPECT_TRUE(anyPixel(widget->grab().toImage(), QRectF(x + 100, y - 3, 4, 6), reddish));
  sendMove(QPointF(x, y + 20));
  EXPECT_FALSE(widget->hover().has_value());
}

TEST_F(ChartWidgetTest, PressesOnLegendRowsReachTheModelWithButtonAndShift) {
  struct Case {
    Qt::MouseButton button;
    Qt::KeyboardModifiers modifiers;
    MouseButton expected;
    bool shift;
  };
  const Case cases[] = {{Qt::LeftButton, Qt::NoModifier, MouseButton::Left, false},
                        {Qt::RightButton, Qt::ShiftModifier, MouseButton::Right, true}};
  widget->grab();
  const LegendRow row = widget->lastLayout()->legendRows[kNormFast];
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.expected));
    int clicks = 0;
    model().OnClickLegend = [&](MouseButton button, ShiftState shift, int x, int y) {
      ++clicks;
      EXPECT_EQ(button, c.expected);
      EXPECT_EQ(shift.shift, c.shift);
      EXPECT_EQ(x, 900);
      // x and y reach the handler as whole pixels, with the row's centre rounded.
      EXPECT_EQ(y, static_cast<int>(std::lround(row.row.center().y())));
    };
    const bool before = model().series(kNormFast).Active();
    sendButton(QEvent::MouseButtonPress, QPointF(900, row.row.center().y()), c.button, c.modifiers);
    sendButton(QEvent::MouseButtonRelease, QPointF(900, row.row.center().y()), c.button, c.modifiers);
    EXPECT_EQ(clicks, 1);
    // Each press toggles the row's series, whichever button is used.
    EXPECT_NE(model().series(kNormFast).Active(), before);
  }
}

TEST_F(ChartWidgetTest, EachWheelEventIsOneStepWhateverItsSize) {
  widget->grab();
  int zooms = 0;
  model().OnZoom = [&] { ++zooms; };
  sendWheel(360);  // three notches in one event: still one step
  EXPECT_EQ(zooms, 1);
  EXPECT_TRUE(model().Zoomed());
  // A tenth of the span off each end, to within a pixel's worth of value.
  const double pixel = 70.0 / widget->lastLayout()->plot.width();
  EXPECT_NEAR(model().BottomAxis().Minimum(), 7.0, pixel);
  EXPECT_NEAR(model().BottomAxis().Maximum(), 63.0, pixel);
  // A wheel event with no delta is not a step.
  sendWheel(0);
  EXPECT_EQ(zooms, 1);
}

TEST_F(ChartWidgetTest, TheZoomRectangleIsDrawnWhileDraggingAndGoesOnFocusLoss) {
  widget->grab();
  sendButton(QEvent::MouseButtonPress, QPointF(200, 200), Qt::LeftButton);
  sendMove(QPointF(320, 300));
  ASSERT_TRUE(widget->input().zoomRectangle().has_value());
  const QImage dragging = widget->grab().toImage();
  const QColor silver = QColor::fromRgba(0xFFC0C0C0);
  // Dragging from (200, 200) to (320, 300) puts (250, 200) on the top edge and (320, 250) on the
  // right edge.
  EXPECT_EQ(dragging.pixelColor(250, 200), silver);
  EXPECT_EQ(dragging.pixelColor(320, 250), silver);

  QFocusEvent focusOut(QEvent::FocusOut);
  QApplication::sendEvent(widget.get(), &focusOut);
  EXPECT_FALSE(widget->input().zoomRectangle().has_value());
  EXPECT_NE(widget->grab().toImage().pixelColor(250, 200), silver);
  // Losing focus mid-drag drops the rectangle without zooming.
  EXPECT_FALSE(model().Zoomed());
}

TEST_F(ChartWidgetTest, ScreenReadersSeeAChartNamedByItsTitle) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget.get());
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::Chart);
  EXPECT_EQ(face->text(QAccessible::Name), "Gait curves at fast and slow speed");
  // Mouse tracking delivers moves with no button held, which the hover highlight relies on.
  EXPECT_TRUE(widget->hasMouseTracking());
  EXPECT_TRUE(widget->testAttribute(Qt::WA_OpaquePaintEvent));
}

}  // namespace
}  // namespace velmora::chart
