// Kept pictures of a control: put back only over the pixels they were drawn
// over and for the state they were drawn from, and then exactly what a paint
// anew draws; and the panel's controls, dimmed and brightened through the
// window, show at every step what freshly made controls in the same state
// show.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include <QApplication>
#include <QBuffer>
#include <QBackingStore>
#include <QImage>
#include <QPainter>

#include "WidgetTestSupport.h"
#include "widgets/CheckBox.h"
#include "widgets/FloatSlider.h"
#include "widgets/KeptPaint.h"
#include "widgets/PictureBox.h"
#include "widgets/PlainLabel.h"
#include "widgets/ToggleSwitch.h"

namespace velmora::widgets {
namespace {

// A window's pixels at `ratio`, the control at (13, 7), 60 x 30 logical.
constexpr QPoint kAt(13, 7);
constexpr QSize kControl(60, 30);

QImage window(qreal ratio, QColor background) {
  QImage image(QSize(100, 50) * ratio, QImage::Format_RGB32);
  image.setDevicePixelRatio(ratio);
  image.fill(background);
  return image;
}

// A control's paint: translucent, smoothed shapes whose blend shows what
// lies beneath, in a colour chosen by its state.
void drawControl(QPainter& painter, int state) {
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(0.55);
  painter.setPen(QPen(QColor(20, 40, 60), 1.5));
  painter.setBrush(QColor::fromHsv(state * 70 % 360, 180, 220));
  painter.drawEllipse(QRectF(2.3, 1.7, 55.0, 26.5));
}

// One paint of the control on `image` through `kept`, as a control's
// paintEvent does it: true when the kept picture was put back.
bool paintThrough(KeptPaint& kept, QImage& image, int state,
                  const QRegion& region = QRegion(QRect(QPoint(), kControl))) {
  QPainter painter(&image);
  painter.translate(kAt);
  if (kept.restore(painter, kControl, region, (PaintState() << state).bytes())) return true;
  drawControl(painter, state);
  kept.keep();
  return false;
}

// The same paint with nothing kept.
QImage paintedAnew(QImage image, int state) {
  QPainter painter(&image);
  painter.translate(kAt);
  drawControl(painter, state);
  return image;
}

TEST(KeptPaint, PutsBackOnlyWhatWasDrawnFromTheSameStateOverTheSamePixels) {
  const QColor panel(0xF0, 0xF0, 0xF0);
  const QColor other(0xE0, 0xF0, 0xE8);
  for (const qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE("ratio " + std::to_string(ratio));
    KeptPaint kept;
    struct Step {
      const char* what;
      int state;
      QColor under;
      bool putBack;
    };
    const Step steps[] = {
        {"first look", 1, panel, false},
        {"second look", 2, panel, false},
        {"first look again", 1, panel, true},
        {"second look again", 2, panel, true},
        {"first look over other pixels", 1, other, false},
        {"and over those again", 1, other, true},
        {"a third look", 3, panel, false},
        {"the third again", 3, panel, true},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.what);
      QImage image = window(ratio, step.under);
      const QImage expected = paintedAnew(image, step.state);
      EXPECT_EQ(paintThrough(kept, image, step.state), step.putBack);
      EXPECT_EQ(image, expected);
    }
  }
}

// A paint of part of the control (a chart's change that reaches under it)
// puts back that part, as long as the pixels beneath it there are those it
// was drawn over; the rest of the window stays as it is.
TEST(KeptPaint, PutsBackThePartAPaintReaches) {
  for (const qreal ratio : {1.0, 2.0}) {
    SCOPED_TRACE("ratio " + std::to_string(ratio));
    KeptPaint kept;
    QImage whole = window(ratio, Qt::white);
    paintThrough(kept, whole, 4);
    const QRect part(0, 0, 30, 12);  // of the control, logical
    const QRect devicePart(QPointF(kAt + part.topLeft()).toPoint() * ratio, part.size() * ratio);

    // Other pixels beside the part, as when the control's old picture is
    // still there: the part alone comes back.
    QImage image = window(ratio, Qt::white);
    {
      QPainter painter(&image);
      painter.fillRect(QRectF(kAt + QPointF(0, 12), QSizeF(60, 18)), QColor(90, 10, 10));
    }
    QImage expected = image;
    {
      QPainter painter(&expected);
      painter.drawImage(devicePart.topLeft() / ratio, whole.copy(devicePart));
    }
    EXPECT_TRUE(paintThrough(kept, image, 4, QRegion(part)));
    EXPECT_EQ(image, expected);

    // Other pixels within the part: drawn anew.
    QImage other = window(ratio, QColor(0xE0, 0xF0, 0xE8));
    EXPECT_FALSE(paintThrough(kept, other, 4, QRegion(part)));

    // A control partly outside the window is drawn anew, and the picture
    // kept for the whole control still comes back.
    QImage small(QSize(40, 20) * ratio, QImage::Format_RGB32);
    small.setDevicePixelRatio(ratio);
    small.fill(Qt::white);
    EXPECT_FALSE(paintThrough(kept, small, 4));
    QImage again = window(ratio, Qt::white);
    EXPECT_TRUE(paintThrough(kept, again, 4));
    EXPECT_EQ(again, whole);
  }
}

// What the panel's controls are set to at one step.
struct PanelState {
  bool enabled = true;
  bool checked = false;
  bool on = false;
  float value = 50.0f;
  QString caption =
      QStringLiteral("Normalised curves are drawn dashed, with a circle at each point");
  int picture = 0;
};

// A small translucent picture, one of two, as PNG data.
QByteArray picturePng(int which) {
  QImage image(23, 17, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(which == 0 ? QColor(200, 40, 40, 160) : QColor(40, 90, 200, 200));
  painter.drawEllipse(QRectF(1.5, 1.5, 20.0, 14.0));
  painter.end();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return png;
}

struct Panel {
  std::unique_ptr<QWidget> host;
  CheckBox* box;
  ToggleSwitch* toggle;
  FloatSlider* slider;
  PlainLabel* label;
  PictureBox* picture;
  int shownPicture = -1;

  void set(const PanelState& s) {
    host->setEnabled(s.enabled);
    box->setChecked(s.checked);
    toggle->setOn(s.on);
    slider->setValue(s.value);
    label->setText(s.caption);
    if (s.picture != shownPicture) picture->loadFromData(picturePng(s.picture));
    shownPicture = s.picture;
  }
  QList<QWidget*> controls() const { return {box, toggle, slider, label, picture}; }
};

void fill(Panel& panel, QWidget* host) {
  panel.box = new CheckBox(QStringLiteral("Point #"), host);
  panel.box->setGeometry(10, 10, 120, 22);
  panel.toggle = new ToggleSwitch(host);
  panel.toggle->setGeometry(10, 40, 44, 22);
  panel.slider = new FloatSlider(Qt::Horizontal, host);
  panel.slider->setRange(3.0f, 100.0f);
  panel.slider->setGeometry(10, 70, 180, 22);
  panel.label = new PlainLabel(host);
  panel.label->setWordWrap(true);
  panel.label->setGeometry(10, 100, 180, 44);
  // Scaled up smoothly, so that its edges blend with what lies beneath.
  panel.picture = new PictureBox(host);
  panel.picture->setGeometry(140, 8, 57, 41);
}

TEST(KeptPaint, DimmedAndBrightenedControlsShowWhatFreshOnesShow) {
  Panel shown;
  shown.host = testing::shownHost(220, 160);
  fill(shown, shown.host.get());
  for (QWidget* control : shown.controls()) control->show();

  PanelState changed;
  changed.checked = true;
  changed.on = true;
  changed.value = 80.0f;
  changed.caption = QStringLiteral("Resampled to N points");
  changed.picture = 1;
  // Each dimmed or brightened look comes twice, and between two alike
  // looks only one thing differs, so that a picture kept for the other
  // would show.
  const auto dimmed = [](PanelState s) {
    s.enabled = false;
    return s;
  };
  const std::pair<const char*, PanelState> steps[] = {
      {"bright", PanelState()},
      {"dimmed", dimmed(PanelState())},
      {"bright again", PanelState()},
      {"dimmed again", dimmed(PanelState())},
      {"bright, every control changed", changed},
      {"dimmed, every control changed", dimmed(changed)},
      {"bright as changed again", changed},
      {"dimmed as at first", dimmed(PanelState())},
  };
  for (const auto& [what, state] : steps) {
    SCOPED_TRACE(what);
    shown.set(state);
    QApplication::processEvents();
    const QImage* pixels = dynamic_cast<QImage*>(shown.host->backingStore()->paintDevice());
    ASSERT_NE(pixels, nullptr);

    Panel fresh;
    fresh.host = std::make_unique<QWidget>();
    fresh.host->resize(shown.host->size());
    fill(fresh, fresh.host.get());
    fresh.set(state);
    const QImage expected =
        testing::renderAt(*fresh.host, pixels->devicePixelRatio(),
                          shown.host->palette().color(QPalette::Window));
    for (int i = 0; i < shown.controls().size(); ++i) {
      const QRect device(shown.controls()[i]->geometry().topLeft() * pixels->devicePixelRatio(),
                         shown.controls()[i]->size() * pixels->devicePixelRatio());
      EXPECT_EQ(pixels->copy(device).convertToFormat(QImage::Format_RGB32),
                expected.copy(device).convertToFormat(QImage::Format_RGB32))
          << shown.controls()[i]->metaObject()->className();
    }
  }
}

}  // namespace
}  // namespace velmora::widgets
