// The window as screen readers read it, through Qt's accessibility
// interfaces: the chart's name, description, legend rows and point lists,
// the panel's roles, states, values and labels, and the focus marks.
#include <cmath>
#include <string>
#include <vector>

#include <QAccessible>
#include <QApplication>
#include <QImage>

#include "WindowFixture.h"
#include "chart/ChartAccessible.h"

using nlohmann::json;

namespace {

// Accessibility events as clients receive them, while a test runs.
std::vector<std::pair<QObject*, QAccessible::Event>>* recorded = nullptr;

// Events are kept only while a test has set recorded. Outside SetUp and TearDown they are dropped.
void recordEvent(QAccessibleEvent* event) {
  if (recorded) recorded->push_back({event->object(), event->type()});
}

class AccessibilityTest : public WindowTest {
 protected:
  // recorded is pointed at events before the receiver is installed and accessibility turned on, so
  // any event from activation lands in this test's vector.
  void SetUp() override {
    WindowTest::SetUp();
    recorded = &events;
    velmora::chart::setAccessibilityEventReceiver(recordEvent);
    QAccessible::setActive(true);
  }
  // Teardown runs in reverse of SetUp: the receiver is removed and accessibility turned off before
  // recorded is cleared, so no late event reaches a dead vector.
  void TearDown() override {
    velmora::chart::setAccessibilityEventReceiver(nullptr);
    QAccessible::setActive(false);
    recorded = nullptr;
    WindowTest::TearDown();
  }

  QAccessibleInterface* chart() { return QAccessible::queryAccessibleInterface(form().Chart1); }
  QAccessibleInterface* of(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
  // Settles first so pending updates have reached the description before it is read.
  QString description() {
    velmora::script::ScriptDriver::settle();
    return chart()->text(QAccessible::Description);
  }
  // The chart's child with this role and name.
  QAccessibleInterface* chartChild(QAccessible::Role role, const QString& name) {
    QAccessibleInterface* face = chart();
    for (int i = 0; i < face->childCount(); ++i) {
      QAccessibleInterface* child = face->child(i);
      if (child && child->role() == role && child->text(QAccessible::Name) == name) return child;
    }
    return nullptr;
  }
  // Only DescriptionChanged on Chart1 counts. Events on other objects or of other types are
  // ignored.
  int descriptionEvents() {
    int count = 0;
    for (const auto& [object, type] : events)
      if (object == form().Chart1 && type == QAccessible::DescriptionChanged) ++count;
    return count;
  }

  std::vector<std::pair<QObject*, QAccessible::Event>> events;
};

TEST_F(AccessibilityTest, TheChartIsNamedByItsTitleAndDescribedInWords) {
  QAccessibleInterface* face = chart();
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::Chart);
  EXPECT_EQ(face->text(QAccessible::Name), "Gait curves at fast and slow speed");
  // Steps run in order, each on the state the previous one left, so each description reflects
  // every command before it.
  struct Step {
    const char* commands;
    const char* description;
  } steps[] = {
      {"",
       "Sample mode, not resampled yet, showing Fast gait, Slow gait. Visible: fast curve "
       "samples 0 to 70, slow curve samples 0 to 70, angle -15 to 15 degrees."},
      {"set TrackBar2 20\nclick Switch1",
       "Sample mode, 20 points by spline, showing Fast gait, Slow gait, Normalised Fast, "
       "Normalised Slow. Visible: fast curve samples 0 to 70, slow curve samples 0 to 70, angle "
       "-15 to 15 degrees."},
      {"legend 1\nset TrackBar1 100",
       "Sample mode, 20 points by spline, showing Fast gait, Normalised Fast, Normalised Slow. "
       "Visible: fast curve samples 0 to 52, slow curve samples 5 to 65, angle -15 to 15 "
       "degrees."},
      {"set CheckBox1 1",
       "Gait-cycle mode, 20 points by spline, showing Fast gait, Normalised Fast, Normalised "
       "Slow. Visible: gait cycle 0 to 100 %, angle -15 to 15 degrees."},
      // A wheel step narrows every span by a tenth at each end.
      {"wheel 1",
       "Gait-cycle mode, 20 points by spline, showing Fast gait, Normalised Fast, Normalised "
       "Slow. Visible: gait cycle 10 to 90 %, angle -12 to 12 degrees."},
  };
  // A baseline, so events raised while the window was set up are not counted.
  int before = descriptionEvents();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.commands);
    run(step.commands);
    EXPECT_EQ(description().toStdString(), step.description);
    // The empty first step only checks the opening description. After each later step the count
    // must grow, and then becomes the new baseline.
    if (*step.commands) {
      EXPECT_GT(descriptionEvents(), before) << "clients are told the description changed";
      before = descriptionEvents();
    }
  }
  // A paint that changes nothing tells nothing.
  form().Chart1->repaint();
  // A repaint with no state change must leave the count where it was.
  EXPECT_EQ(descriptionEvents(), before);
}

TEST_F(AccessibilityTest, LegendRowsAreCheckBoxesWhoseToggleIsALegendPress) {
  QAccessibleInterface* face = chart();
  const char* const titles[] = {"Fast gait", "Slow gait", "Normalised Fast", "Normalised Slow"};
  // The first four children are the legend rows, in series order. Only the first two are checked,
  // matching the two raw curves shown at the start.
  for (int row = 0; row < 4; ++row) {
    QAccessibleInterface* child = face->child(row);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->role(), QAccessible::CheckBox);
    EXPECT_EQ(child->text(QAccessible::Name), titles[row]);
    EXPECT_TRUE(child->state().checkable);
    // The checked state is cast to bool because the state flag is a bitfield, and the comparison
    // needs a plain bool.
    EXPECT_EQ(static_cast<bool>(child->state().checked), row < 2) << "checked while shown";
  }
  // With "Point #" on, a legend press runs Chart1ClickLegend, which hides the
  // point numbers of a hidden curve: the toggle action takes that path.
  run("set TrackBar2 20\nset CheckBox2 1");
  EXPECT_TRUE(active("Series9"));
  QAccessibleInterface* fast = face->child(0);
  ASSERT_NE(fast->actionInterface(), nullptr);
  // Toggles through Qt's action interface, the same path a screen reader takes.
  fast->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  // Settles before reading, so the handlers the toggle set off have run.
  velmora::script::ScriptDriver::settle();
  EXPECT_FALSE(active("Series1"));
  EXPECT_FALSE(active("Series9"));
  EXPECT_FALSE(static_cast<bool>(fast->state().checked));
  bool told = false;
  // Any StateChanged event counts, whatever object raised it.
  for (const auto& [object, type] : events) told = told || type == QAccessible::StateChanged;
  EXPECT_TRUE(told) << "clients are told the row's state changed";
  // The same through the driver's path to the node.
  run("act 0/0 Toggle");
  // Toggling the row back brings both series back.
  EXPECT_TRUE(active("Series1"));
  EXPECT_TRUE(active("Series9"));
  // The companion rule ran as well: hiding "Normalised Fast" hides its curve.
  run("act 0/2 Toggle");
  // Both series go when the "Normalised Fast" row is toggled off.
  EXPECT_FALSE(active("Series3"));
  EXPECT_FALSE(active("Series5"));
}

TEST_F(AccessibilityTest, PointListsReadEachDrawnPointInTheModesUnits) {
  // Nothing resampled yet: lists for the two raw curves only.
  EXPECT_NE(chartChild(QAccessible::List, "Fast gait"), nullptr);
  EXPECT_EQ(chartChild(QAccessible::List, "Normalised Fast"), nullptr);

  run("set TrackBar2 20");
  // Each case names a list, its item count, and the exact text of its first and last items.
  struct Case {
    const char* list;
    int count;
    const char* first;
    const char* last;
  };
  // Sample mode: x in samples (the slow curve's start at 5, after its null
  // points), y in degrees; two decimals at most.
  const Case sampleMode[] = {
      {"Fast gait", 53, "point 1 of 53: 0 samples, 0.48\u00B0", "point 53 of 53: 52 samples, 1.7\u00B0"},
      {"Slow gait", 61, "point 1 of 61: 5 samples, 0.88\u00B0",
       "point 61 of 61: 65 samples, 2.41\u00B0"},
      {"Normalised Fast", 20, "point 1 of 20: 0 samples, 0.48\u00B0",
       "point 20 of 20: 52 samples, 1.7\u00B0"},
      {"Normalised Slow", 20, "point 1 of 20: 5 samples, 0.88\u00B0",
       "point 20 of 20: 65 samples, 2.41\u00B0"},
  };
  // Cycle mode: x in percent of the cycle; point 7 of 20 at 6 / 19 = 31.58 %.
  const Case cycleMode[] = {
      {"Fast gait", 53, "point 1 of 53: 0 %, 0.48\u00B0", "point 53 of 53: 100 %, 1.7\u00B0"},
      {"Normalised Fast", 20, "point 1 of 20: 0 %, 0.48\u00B0", "point 20 of 20: 100 %, 1.7\u00B0"},
      {"Normalised Slow", 20, "point 1 of 20: 0 %, 0.88\u00B0", "point 20 of 20: 100 %, 2.41\u00B0"},
  };
  // An assertion inside the lambda only returns from the lambda, so a missing list ends that case
  // while the loops go on.
  const auto check = [&](const Case& c) {
    SCOPED_TRACE(c.list);
    QAccessibleInterface* list = chartChild(QAccessible::List, QString::fromUtf8(c.list));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->childCount(), c.count);
    EXPECT_EQ(list->child(0)->role(), QAccessible::ListItem);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name).toStdString(), c.first);
    EXPECT_EQ(list->child(c.count - 1)->text(QAccessible::Name).toStdString(), c.last);
    // The last child's index must round-trip through indexOfChild.
    EXPECT_EQ(list->indexOfChild(list->child(c.count - 1)), c.count - 1);
  };
  for (const Case& c : sampleMode) check(c);
  // After the switch, the cycle-mode table has no case for the raw slow curve, so that list is not
  // checked.
  run("set CheckBox1 1");
  for (const Case& c : cycleMode) check(c);
  QAccessibleInterface* normalised = chartChild(QAccessible::List, "Normalised Fast");
  // left(20) pins only the text up to the percentage, "point 7 of 20: 31.58". The unit and degrees
  // after it are left free.
  EXPECT_EQ(normalised->child(6)->text(QAccessible::Name).left(20), "point 7 of 20: 31.58");
}

TEST_F(AccessibilityTest, TheSwitchIsACheckableControlThatReadsAsTheSplineMethod) {
  QAccessibleInterface* face = of(form().Switch1);
  EXPECT_EQ(face->role(), QAccessible::CheckBox);
  EXPECT_EQ(face->text(QAccessible::Name), "Spline method");
  EXPECT_EQ(face->text(QAccessible::Description), "off: linear, on: spline");
  EXPECT_TRUE(face->state().checkable);
  EXPECT_FALSE(face->state().checked);
  run("click Switch1");
  EXPECT_TRUE(face->state().checked);
  // Disabled in cycle mode, and reported so.
  run("set CheckBox1 1");
  // Cycle mode must report the switch as disabled, not merely leave it unresponsive.
  EXPECT_TRUE(face->state().disabled);
}

// A slider's value is read as it is displayed, not as it was set. 50.8446 reads 50, and 37.6 reads
// 38 % with its unit.
TEST_F(AccessibilityTest, SlidersAreLabelledByTheirCaptionsAndReadTheirValuesAsShown) {
  struct Case {
    velmora::widgets::FloatSlider* slider;
    QLabel* label;
    const char* set;
    const char* value;
  } cases[] = {
      {form().TrackBar2, form().Label2, "set TrackBar2 50.8446", "50"},
      {form().TrackBar1, form().Label1, "set TrackBar1 37.6", "38 %"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    run(c.set);
    QAccessibleInterface* slider = of(c.slider);
    EXPECT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->text(QAccessible::Value), c.value);
    QAccessibleTextInterface* text = slider->textInterface();
    ASSERT_NE(text, nullptr);
    // The text interface must give the same string as the Value text.
    EXPECT_EQ(text->text(0, text->characterCount()), c.value);
    // The label relation must hold in both directions: the slider names its label, and the label
    // names the slider as what it labels.
    const auto relations = slider->relations(QAccessible::Label);
    ASSERT_EQ(relations.size(), 1);
    EXPECT_EQ(relations.front().first->object(), c.label);
    const auto labels = of(c.label)->relations(QAccessible::Labelled);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.front().first->object(), c.slider);
  }
}

TEST_F(AccessibilityTest, TheLogoIsAnImageAndThePanSlidersAreNamedAndInvisible) {
  EXPECT_EQ(of(form().Image1)->role(), QAccessible::Graphic);
  EXPECT_EQ(of(form().Image1)->text(QAccessible::Name), "Velmora logo");
  EXPECT_EQ(of(form().TrackBar3)->text(QAccessible::Name), "Horizontal pan");
  EXPECT_EQ(of(form().TrackBar4)->text(QAccessible::Name), "Vertical pan");
  EXPECT_TRUE(of(form().TrackBar3)->state().invisible);
  EXPECT_TRUE(of(form().TrackBar4)->state().invisible);
  // The application object itself is queried for its accessible name.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(qApp)->text(QAccessible::Name), "Velmora");
}

TEST_F(AccessibilityTest, TheDriverPrintsTheWholeTree) {
  // The driver's "accessible" command prints the tree as JSON. Child 0 of the root is the chart.
  const json tree = json::parse(run("accessible"));
  const json& chart = tree["children"][0];
  EXPECT_EQ(chart["role"], "chart");
  EXPECT_EQ(chart["children"][0]["role"], "check box");
  EXPECT_EQ(chart["children"][0]["actions"], json::array({"Toggle"}));
  // The chart's first four children are the legend rows, so index 4 is the first point list, the
  // fast curve's.
  EXPECT_EQ(chart["children"][4]["role"], "list");
  EXPECT_EQ(chart["children"][4]["children"][0]["name"], "point 1 of 53: 0 samples, 0.48\u00B0");
}

// Relative luminance and contrast ratio as WCAG 2 defines them.
double luminance(QColor c) {
  // Linearises one 0-255 channel. For the background 0xF0 (240): 240/255 = 0.9412, then ((0.9412 +
  // 0.055) / 1.055)^2.4 gives about 0.871. Because all three channels are equal and the weights
  // sum to 1, the grey's luminance is also about 0.871.
  const auto channel = [](double v) {
    v /= 255.0;
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrast(QColor a, QColor b) {
  const double la = luminance(a), lb = luminance(b);
  // The ratio does not depend on argument order and runs from 1 to 21. Black against the
  // background gives (0.871 + 0.05) / 0.05, about 18.4.
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast against the chart's background among the pixels of
// `area` that the focus changed.
double focusMarkContrast(const QImage& unfocused, const QImage& focused, const QRect& area) {
  // A fixed light grey is taken as the chart's background, not sampled from the image.
  const QColor background(0xF0, 0xF0, 0xF0);
  // Starts at 1.0, so an area where the focus changed no pixel scores 1 and fails the 3:1 checks.
  double best = 1.0;
  // Both bounds are inclusive, because a QRect's bottom and right are its last pixel rows, not one
  // past them.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (focused.pixel(x, y) != unfocused.pixel(x, y))
        best = std::max(best, contrast(focused.pixelColor(x, y), background));
  return best;
}

TEST_F(AccessibilityTest, FocusMarksStandOutThreeToOneOnceTheKeyboardMovesTheFocus) {
  run("focus Switch1\nkey Tab\nkey Tab\nkey Tab");  // now on CheckBox3, by the keyboard
  struct Case {
    const char* name;
    QWidget* widget;
  } cases[] = {
      {"CheckBox2", form().CheckBox2}, {"TrackBar1", form().TrackBar1},
      {"Switch1", form().Switch1},     {"Chart1", form().Chart1},
  };
  // Focus goes to CheckBox1 and is grabbed, then the target is focused and grabbed again, so the
  // two images differ only by the focus move.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run("focus CheckBox1");
    const QImage before = form().grab().toImage();
    run(std::string("focus ") + c.name);
    const QImage after = form().grab().toImage();
    // The chart's mark is searched within its plot rectangle. For other widgets, the geometry is
    // widened by 2 pixels on each side so a frame drawn just outside the widget still counts.
    const QRect area = c.widget == form().Chart1
                           ? form().Chart1->lastLayout()->plot.toAlignedRect()
                           : c.widget->geometry().adjusted(-2, -2, 2, 2);
    EXPECT_GE(focusMarkContrast(before, after, area), 3.0);
  }
  // The check box's mark is a frame round its caption, beyond its glyph.
  run("focus CheckBox1");
  const QImage before = form().grab().toImage();
  run("focus CheckBox2");
  const QImage after = form().grab().toImage();
  // Starts 19 pixels in from the box's left edge, so changes to the glyph are excluded and only
  // the caption's frame can reach 3:1.
  const QRect caption = form().CheckBox2->geometry().adjusted(19, 0, 0, 0);
  EXPECT_GE(focusMarkContrast(before, after, caption), 3.0);
}

}  // namespace
