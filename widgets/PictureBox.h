// A picture scaled to fit its box with its proportions kept, centred. It
// sits over the chart, which redraws beneath it at every frame: what it
// drew is kept and copied back over the same pixels rather than scaled
// again.
#pragma once

#include <QImage>
#include <QWidget>

#include "widgets/KeptPaint.h"

namespace velmora::widgets {

class PictureBox : public QWidget {
  Q_OBJECT

 public:
  explicit PictureBox(QWidget* parent = nullptr);

  // Loads a picture from PNG data; throws when the data is not a picture.
  void loadFromData(const QByteArray& png);
  const QImage& picture() const { return picture_; }
  // Where the picture is drawn, in the box's coordinates.
  QRectF pictureRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage picture_;
  KeptPaint kept_;
};

}  // namespace velmora::widgets
