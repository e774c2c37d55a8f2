/*
 * Checks that a switch in a shown host tells screen readers it is a checkable check box with its
 * name and state, and that toggling it through the accessibility action flips it and raises
 * OnSwitch once.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QTest>

#include "WidgetTestSupport.h"
#include "widgets/ToggleSwitch.h"

namespace velmora::widgets {
namespace {

using testing::shownHost;

class SwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = shownHost();
    toggle = new ToggleSwitch(host.get());
    toggle->setGeometry(30, 30, 44, 26);
    toggle->show();
    // Reads isOn() inside the handler, so an event raised before the new state is stored would
    // record the old one.
    toggle->OnSwitch = [this] { seen.push_back(toggle->isOn()); };
  }

  std::unique_ptr<QWidget> host;
  ToggleSwitch* toggle = nullptr;
  // The state each OnSwitch found stored.
  std::vector<bool> seen;
};

TEST_F(SwitchTest, ScreenReadersSeeACheckableControlWithItsState) {
  toggle->setAccessibleName("Method");
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(toggle);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::CheckBox);
  EXPECT_EQ(face->text(QAccessible::Name), "Method");
  EXPECT_TRUE(face->state().checkable);
  EXPECT_FALSE(face->state().checked);
  ASSERT_NE(face->actionInterface(), nullptr);
  // Goes through the accessibility action, not a click or a key, so only that path is being
  // tested.
  face->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(face->state().checked);
  EXPECT_EQ(seen, std::vector<bool>({true}));
}

}  // namespace
}  // namespace velmora::widgets
