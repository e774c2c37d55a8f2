// The plain label draws the very pixels of a QLabel with the same text,
// font, geometry and alignment, over a picture that shows every blend, at
// each display scale; and it follows a change of text after it has drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QRandomGenerator>

#include "WidgetTestSupport.h"
#include "widgets/PlainLabel.h"

namespace velmora::widgets {
namespace {

const QString kHint = QStringLiteral(
    "To zoom an area: drag a rectangle down+right.\n"
    "To pan: drag with right button.\n"
    "To reset: drag up+left.");

// Noise at `ratio` device pixels to a logical one, for a label to be drawn on.
QImage noise(QSize size, qreal ratio) {
  QImage image(size * ratio, QImage::Format_ARGB32_Premultiplied);
  QRandomGenerator random(11);
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) row[x] = 0xff000000u | random.generate();
  }
  image.setDevicePixelRatio(ratio);
  return image;
}

struct LabelCase {
  const char* what;
  QString text;
  int pixelSize;
  QSize size;  // empty: fitted to the text
  Qt::Alignment alignment;
  int margin = 0;
};

// Each label alone over the same noise.
QImage drawn(QLabel& label, const LabelCase& c, qreal ratio) {
  QFont font;
  font.setPixelSize(c.pixelSize);
  label.setFont(font);
  label.setWordWrap(false);
  label.setAlignment(c.alignment);
  label.setMargin(c.margin);
  if (c.size.isEmpty())
    label.adjustSize();
  else
    label.resize(c.size);
  QImage image = noise(QSize(440, 90), ratio);
  label.render(&image, QPoint(3, 2), QRegion(), QWidget::DrawChildren);
  return image;
}

TEST(PlainLabel, DrawsAsAQLabelDoes) {
  const LabelCase cases[] = {
      {"the hint, fitted", kHint, 12, {}, Qt::AlignLeft | Qt::AlignVCenter},
      {"the hint in another size", kHint, 13, {}, Qt::AlignLeft | Qt::AlignVCenter},
      {"the hint, small", kHint, 11, {}, Qt::AlignLeft | Qt::AlignVCenter},
      {"the hint in a box too low for it", kHint, 16, {300, 30}, Qt::AlignLeft | Qt::AlignVCenter},
      {"the hint cut at its margin", kHint, 16, {300, 40}, Qt::AlignLeft | Qt::AlignTop, 6},
      {"one line at the bottom of a tall box", QStringLiteral("Stretch"), 16, {80, 60},
       Qt::AlignLeft | Qt::AlignBottom},
      {"one line at the top", QStringLiteral("Points"), 16, {80, 60}, Qt::AlignLeft | Qt::AlignTop},
      {"centred: drawn as QLabel", QStringLiteral("3"), 16, {33, 20}, Qt::AlignCenter},
  };
  for (const qreal ratio : {1.0, 1.25, 1.5, 2.0})
    for (const LabelCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(ratio));
      QLabel reference(c.text);
      PlainLabel plain(c.text);
      EXPECT_EQ(drawn(plain, c, ratio), drawn(reference, c, ratio));
    }
}

TEST(PlainLabel, FollowsItsTextAndFont) {
  const LabelCase first{"hint", kHint, 12, {}, Qt::AlignLeft | Qt::AlignVCenter};
  PlainLabel plain(first.text);
  QLabel reference(first.text);
  ASSERT_EQ(drawn(plain, first, 1.0), drawn(reference, first, 1.0));

  const LabelCase changed{"another text", QStringLiteral("Another text,\non two lines"), 12, {},
                          Qt::AlignLeft | Qt::AlignVCenter};
  plain.setText(changed.text);
  reference.setText(changed.text);
  EXPECT_EQ(drawn(plain, changed, 1.0), drawn(reference, changed, 1.0));

  const LabelCase larger{"larger", changed.text, 15, {}, Qt::AlignLeft | Qt::AlignVCenter};
  EXPECT_EQ(drawn(plain, larger, 2.0), drawn(reference, larger, 2.0));
}

// A paint of part of the label (the chart beneath it redrawn in a strip)
// leaves there what a paint of all of it leaves, and nothing elsewhere.
TEST(PlainLabel, RepaintsPartOfItselfAsAllOfIt) {
  const std::unique_ptr<QWidget> host = testing::shownHost(440, 90);
  auto* label = new PlainLabel(kHint, host.get());
  QFont font;
  font.setPixelSize(12);
  label->setFont(font);
  label->adjustSize();
  label->move(3, 2);
  label->show();
  // Shown, laid out, then painted whole.
  QApplication::processEvents();
  QApplication::processEvents();
  // The window's pixels, as they stand after the last paint.
  const auto windowPixels = [&] { return dynamic_cast<QImage*>(host->backingStore()->paintDevice()); };
  ASSERT_NE(windowPixels(), nullptr);
  const QImage whole = windowPixels()->copy();
  const qreal ratio = whole.devicePixelRatio();

  const int lineHeight = label->height() / 3;
  const std::pair<const char*, QRegion> parts[] = {
      {"a strip down all lines", QRegion(40, 0, 6, label->height())},
      {"the second line alone", QRegion(0, lineHeight + 2, label->width(), 3)},
      {"a strip between two lines", QRegion(0, lineHeight - 2, label->width(), 4)},
      {"two corners",
       QRegion(0, 0, 9, 5) + QRegion(label->width() - 9, label->height() - 5, 9, 5)},
  };
  const QRgb marker = 0xff00ff00u;
  for (const auto& [what, part] : parts) {
    SCOPED_TRACE(what);
    windowPixels()->fill(marker);
    label->update(part);
    QApplication::processEvents();
    const QImage* pixels = windowPixels();
    // Device pixels of the part; a pixel its edge crosses at a fractional
    // ratio is left out.
    QRegion inside, reached;
    for (const QRect& r : part.translated(label->pos())) {
      const QRectF device(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio);
      inside += device.adjusted(1.0, 1.0, -1.0, -1.0).toAlignedRect();
      reached += device.toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    int drawn = 0;
    for (int y = 0; y < pixels->height(); ++y)
      for (int x = 0; x < pixels->width(); ++x) {
        const QPoint at(x, y);
        if (inside.contains(at)) {
          ASSERT_EQ(pixels->pixel(at), whole.pixel(at)) << x << "," << y;
          ++drawn;
        } else if (!reached.contains(at)) {
          ASSERT_EQ(pixels->pixel(at), marker) << x << "," << y;
        }
      }
    EXPECT_GT(drawn, 0);
  }
}

// A picture that is new at every paint, as the plot under the hint is
// while the curves move.
class ChangingPicture : public QWidget {
 public:
  using QWidget::QWidget;
  void setSeed(quint32 seed) { seed_ = seed; }
  QImage picture() const {
    QImage image(size(), QImage::Format_RGB32);
    QRandomGenerator random(seed_);
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x) row[x] = 0xff000000u | random.generate();
    }
    return image;
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, picture());
  }

 private:
  quint32 seed_ = 0;
};

// Paint after paint over a new picture (drawn from its kept lines, then
// from their ink), the label leaves what QLabel leaves over that picture.
TEST(PlainLabel, DrawsAsAQLabelDoesPaintAfterPaint) {
  const std::unique_ptr<QWidget> host = testing::shownHost(440, 90);
  auto* picture = new ChangingPicture(host.get());
  picture->setGeometry(0, 0, 440, 90);
  picture->show();
  QFont font;
  font.setPixelSize(12);
  auto* label = new PlainLabel(kHint, picture);
  label->setFont(font);
  label->adjustSize();
  label->move(7, 5);
  label->show();
  QLabel reference(kHint);
  reference.setFont(font);
  reference.adjustSize();
  ASSERT_EQ(reference.size(), label->size());
  QApplication::processEvents();
  const auto* window = dynamic_cast<QImage*>(host->backingStore()->paintDevice());
  ASSERT_NE(window, nullptr);
  if (window->devicePixelRatio() != 1.0) GTEST_SKIP() << "the window is not at ratio 1";

  for (quint32 paint = 1; paint <= 4; ++paint) {
    SCOPED_TRACE(paint);
    picture->setSeed(paint);
    picture->repaint();
    QImage expected = picture->picture().convertToFormat(window->format());
    reference.render(&expected, label->pos(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(window->copy(picture->geometry()), expected);
  }
}

}  // namespace
}  // namespace velmora::widgets
