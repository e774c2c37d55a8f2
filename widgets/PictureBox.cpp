/*
 * Shows a PNG picture scaled to fit the widget with its proportions kept and centred, and
 * registers an accessibility factory so screen readers see it as a graphic. Mouse events pass
 * through it. paintEvent keys a KeptPaint by the image's cache key: restore() copies the kept
 * pixels back when it can, otherwise the picture is drawn and keep() saves the result.
 */
#include "widgets/PictureBox.h"

#include <stdexcept>

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace velmora::widgets {
namespace {

// Screen readers see an image, named by the box's accessible name.
class AccessiblePicture : public QAccessibleWidget {
 public:
  explicit AccessiblePicture(PictureBox* box) : QAccessibleWidget(box, QAccessible::Graphic) {}
};

QAccessibleInterface* accessiblePicture(const QString&, QObject* object) {
  if (auto* box = qobject_cast<PictureBox*>(object)) return new AccessiblePicture(box);
  return nullptr;
}

}  // namespace

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {
  // The static local's initializer runs once, so the factory is installed only for the first box
  // constructed.
  static const bool installed = [] {
    QAccessible::installFactory(accessiblePicture);
    return true;
  }();
  (void)installed;
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PictureBox::loadFromData(const QByteArray& png) {
  QImage image;
  // A failed decode throws before assigning, so the previous picture stays shown.
  if (!image.loadFromData(png, "PNG")) throw std::runtime_error("The picture is not a valid PNG image");
  picture_ = image;
  update();
}

QRectF PictureBox::pictureRect() const {
  if (picture_.isNull() || width() <= 0 || height() <= 0) return {};
  // For example, a 200×100 picture in a 300×300 box fits to 300×150 and is placed at (0, 75).
  const QSizeF fitted = QSizeF(picture_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
  return QRectF(QPointF((width() - fitted.width()) / 2.0, (height() - fitted.height()) / 2.0),
                fitted);
}

void PictureBox::paintEvent(QPaintEvent* event) {
  if (picture_.isNull()) return;
  QPainter painter(this);
  const QByteArray state = (PaintState() << picture_.cacheKey()).bytes();
  // restore() must come before any drawing, since it records the pixels beneath that keep() pairs
  // with what is drawn next.
  if (kept_.restore(painter, size(), event->region(), state)) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(pictureRect(), picture_);
  kept_.keep();
}

}  // namespace velmora::widgets
