/*
 * Tests for CheckBox from velmora::widgets, each on a box placed in a fresh shown host window: its
 * text and pixel size, which glyph it shows as check state, pointer, focus and enabled state
 * change, where glyph and caption sit at two sizes, and what accessibility reports.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "WidgetTestSupport.h"
#include "widgets/CheckBox.h"

namespace velmora::widgets {
namespace {

using Glyph = CheckBox::Glyph;
using testing::shownHost;

class CheckBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = shownHost();
    box = new CheckBox(QStringLiteral("Point #"), host.get());
    box->setGeometry(40, 40, 78, 19);
    box->show();
    box->OnChange = [this] { seen.push_back(box->isChecked()); };
  }

  std::unique_ptr<QWidget> host;
  CheckBox* box = nullptr;
  // The state each OnChange found stored.
  std::vector<bool> seen;
};

TEST_F(CheckBoxTest, TextAndTextSize) {
  EXPECT_EQ(box->text(), "Point #");
  // A default-constructed box starts at pixel size 16.
  EXPECT_EQ(CheckBox().textPixelSize(), 16);
  box->setTextPixelSize(15);
  EXPECT_EQ(box->textPixelSize(), 15);
  EXPECT_EQ(box->font().pixelSize(), 15);
}

TEST_F(CheckBoxTest, GlyphFollowsStateAndPointer) {
  EXPECT_EQ(box->glyph(), Glyph::Unchecked);
  EXPECT_FALSE(box->hoverGlyph());

  // The pointer comes over the box through the platform's own enter events.
  QTest::mouseMove(box, QPoint(30, 9));
  EXPECT_TRUE(box->underMouse());
  EXPECT_TRUE(box->hoverGlyph());
  EXPECT_EQ(box->glyph(), Glyph::UncheckedHover);
  box->setChecked(true);
  EXPECT_EQ(box->glyph(), Glyph::CheckedHover);

  QTest::mouseMove(host.get(), QPoint(300, 150));
  EXPECT_FALSE(box->underMouse());
  EXPECT_FALSE(box->hoverGlyph());
  EXPECT_EQ(box->glyph(), Glyph::Checked);

  // A disabled box shows no hover glyph even with the pointer over it.
  box->setEnabled(false);
  QTest::mouseMove(box, QPoint(30, 9));
  EXPECT_FALSE(box->hoverGlyph());
  EXPECT_EQ(box->glyph(), Glyph::Checked);
}

TEST_F(CheckBoxTest, FocusShowsTheHoverGlyph) {
  ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
  box->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(box->hasFocus());
  EXPECT_TRUE(box->hoverGlyph());
  EXPECT_EQ(box->glyph(), Glyph::UncheckedHover);
  box->setChecked(true);
  EXPECT_EQ(box->glyph(), Glyph::CheckedHover);
  box->clearFocus();
  EXPECT_EQ(box->glyph(), Glyph::Checked);
}

TEST_F(CheckBoxTest, GlyphAndCaptionPlaces) {
  // The 13-pixel glyph sits 2 from the left and centred down: (19 - 13) / 2 = 3, and at 30 tall
  // (30 - 13) / 2 rounds down to 8; the caption starts at 21 and takes the rest, 78 - 21 = 57 and
  // 197 - 21 = 176.
  EXPECT_EQ(box->glyphRect(), QRect(2, 3, 13, 13));
  EXPECT_EQ(box->captionRect(), QRectF(21, 0, 57, 19));
  box->setGeometry(796, 496, 197, 30);
  EXPECT_EQ(box->glyphRect(), QRect(2, 8, 13, 13));
  EXPECT_EQ(box->captionRect(), QRectF(21, 0, 176, 30));
}

TEST_F(CheckBoxTest, ScreenReadersSeeACheckBox) {
  QAccessibleInterface* face = QAccessible::queryAccessibleInterface(box);
  ASSERT_NE(face, nullptr);
  EXPECT_EQ(face->role(), QAccessible::CheckBox);
  EXPECT_EQ(face->text(QAccessible::Name), "Point #");
  box->setAccessibleName("Point numbers");
  EXPECT_EQ(face->text(QAccessible::Name), "Point numbers");
  EXPECT_TRUE(face->state().checkable);
  EXPECT_FALSE(face->state().checked);
  box->setChecked(true);
  EXPECT_TRUE(face->state().checked);
}

}  // namespace
}  // namespace velmora::widgets
