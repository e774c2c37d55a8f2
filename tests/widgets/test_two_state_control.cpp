// What the check box and the switch share through their two-state control:
// a real change raises their event once, after storing; a completed left
// click or the space bar flips them; anything less does not; disabled, they
// take no input; and a throwing handler ends only its own event.
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include <QTest>

#include "WidgetTestSupport.h"
#include "widgets/CheckBox.h"
#include "widgets/ToggleSwitch.h"

namespace velmora::widgets {
namespace {

using testing::ReportRecorder;
using testing::shownHost;

// How each control is made, read, set and listened to.
template <class Control>
struct ControlTraits;

// At 78 x 19 the box holds both click points: (8, 9) on the glyph and (60, 9) on the caption.
template <>
struct ControlTraits<CheckBox> {
  static CheckBox* make(QWidget* host) {
    auto* box = new CheckBox(QStringLiteral("Point #"), host);
    box->setGeometry(40, 40, 78, 19);
    return box;
  }
  static bool state(const CheckBox& box) { return box.isChecked(); }
  static void set(CheckBox& box, bool on) { box.setChecked(on); }
  static std::function<void()>& event(CheckBox& box) { return box.OnChange; }
  // On the glyph, and on the caption: both take the click.
  static std::vector<QPoint> clickPoints() { return {QPoint(8, 9), QPoint(60, 9)}; }
};

// At 44 x 26 the switch holds both click points: (22, 13) near its middle and (6, 6) near its
// top-left corner.
template <>
struct ControlTraits<ToggleSwitch> {
  static ToggleSwitch* make(QWidget* host) {
    auto* toggle = new ToggleSwitch(host);
    toggle->setGeometry(30, 30, 44, 26);
    return toggle;
  }
  static bool state(const ToggleSwitch& toggle) { return toggle.isOn(); }
  static void set(ToggleSwitch& toggle, bool on) { toggle.setOn(on); }
  static std::function<void()>& event(ToggleSwitch& toggle) { return toggle.OnSwitch; }
  static std::vector<QPoint> clickPoints() { return {QPoint(22, 13), QPoint(6, 6)}; }
};

// Each test gets a new shown host and control. Every raised event pushes the state it read at that
// moment onto seen. clickPoint() takes the first of the traits' points.
template <class Control>
class TwoStateControlTest : public ::testing::Test {
 protected:
  using Traits = ControlTraits<Control>;

  void SetUp() override {
    host = shownHost();
    control = Traits::make(host.get());
    control->show();
    // Reading the state inside the handler shows whether it was stored before the event was
    // raised.
    Traits::event(*control) = [this] { seen.push_back(Traits::state(*control)); };
  }

  bool state() const { return Traits::state(*control); }
  QPoint clickPoint() const { return Traits::clickPoints().front(); }

  std::unique_ptr<QWidget> host;
  Control* control = nullptr;
  // The state each event found stored.
  std::vector<bool> seen;
};

using Controls = ::testing::Types<CheckBox, ToggleSwitch>;
TYPED_TEST_SUITE(TwoStateControlTest, Controls);

// Starting from off, the steps are: off stays off with no event; on raises {true}; on again raises
// nothing; off raises {false}; off again raises nothing. So only a real change fires the event.
TYPED_TEST(TwoStateControlTest, StartsOffAndRaisesOnlyOnARealChangeAfterStoring) {
  using Traits = typename TestFixture::Traits;
  EXPECT_FALSE(this->state());
  struct Step {
    bool set;
    bool raises;
  } steps[] = {{false, false}, {true, true}, {true, false}, {false, true}, {false, false}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.set);
    this->seen.clear();
    Traits::set(*this->control, step.set);
    EXPECT_EQ(this->state(), step.set);
    if (step.raises)
      EXPECT_EQ(this->seen, std::vector<bool>({step.set}));
    else
      EXPECT_TRUE(this->seen.empty());
  }
}

// Two clicks and one Space go off, on, off, on, so seen is {true, false, true}. Key_A is not a
// toggle key, so the count stays at 3.
TYPED_TEST(TwoStateControlTest, EachClickAndEachSpaceFlipsOnce) {
  using Traits = typename TestFixture::Traits;
  for (const QPoint& point : Traits::clickPoints())
    QTest::mouseClick(this->control, Qt::LeftButton, {}, point);
  QTest::keyClick(this->control, Qt::Key_Space);
  EXPECT_TRUE(this->state());
  EXPECT_EQ(this->seen, std::vector<bool>({true, false, true}));
  QTest::keyClick(this->control, Qt::Key_A);
  EXPECT_EQ(this->seen.size(), 3u);
}

// A press alone, a release at (8, 90) below the control, a right click, and a release with no
// press in front of it each leave the control off with no event.
TYPED_TEST(TwoStateControlTest, PressAloneReleaseElsewhereOrRightClickDoNotFlip) {
  QTest::mousePress(this->control, Qt::LeftButton, {}, this->clickPoint());
  EXPECT_TRUE(this->seen.empty());
  QTest::mouseRelease(this->control, Qt::LeftButton, {}, QPoint(8, 90));
  QTest::mouseClick(this->control, Qt::RightButton, {}, this->clickPoint());
  QTest::mouseRelease(this->control, Qt::LeftButton, {}, this->clickPoint());
  EXPECT_FALSE(this->state());
  EXPECT_TRUE(this->seen.empty());
}

// A disabled control ignores the mouse and the keyboard, but setting it from code still stores the
// state and raises the event.
TYPED_TEST(TwoStateControlTest, DisabledIgnoresClicksAndKeysButCodeMaySetIt) {
  using Traits = typename TestFixture::Traits;
  this->control->setEnabled(false);
  QTest::mouseClick(this->control, Qt::LeftButton, {}, this->clickPoint());
  QTest::keyClick(this->control, Qt::Key_Space);
  EXPECT_FALSE(this->state());
  EXPECT_TRUE(this->seen.empty());
  Traits::set(*this->control, true);
  EXPECT_EQ(this->seen, std::vector<bool>({true}));
}

// The click still stores on and its message reaches the recorder. The Space after it is still
// handled and flips back to off, so the throw ended only its own event.
TYPED_TEST(TwoStateControlTest, AThrowingHandlerEndsOnlyItsOwnEvent) {
  using Traits = typename TestFixture::Traits;
  ReportRecorder recorder;
  Traits::event(*this->control) = [] { throw std::runtime_error("change failed"); };
  QTest::mouseClick(this->control, Qt::LeftButton, {}, this->clickPoint());
  EXPECT_TRUE(this->state());
  EXPECT_EQ(recorder.messages(), std::vector<std::string>({"change failed"}));
  QTest::keyClick(this->control, Qt::Key_Space);
  EXPECT_FALSE(this->state());
  EXPECT_EQ(recorder.messages().size(), 2u);
  // Set from code, the exception reaches the caller; the state stays stored.
  EXPECT_THROW(Traits::set(*this->control, true), std::runtime_error);
  EXPECT_TRUE(this->state());
}

}  // namespace
}  // namespace velmora::widgets
