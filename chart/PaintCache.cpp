#include "chart/PaintCache.h"

#include <cmath>

#include <QColor>
#include <QPaintDevice>
#include <QPainter>
#include <QTransform>

namespace velmora::chart {

PaintCache::Key::Key(const ChartModel& model, const ChartLayout& layout, double dpr,
                     QImage::Format format)
    : model(&model),
      layoutRevision(model.layoutRevision()),
      size(layout.size),
      dpr(dpr),
      format(format),
      style(model.style()),
      plot(layout.plot),
      axes(layout.axes) {
  for (std::size_t i = 0; i < axisStyles.size(); ++i)
    axisStyles[i] = model.axis(static_cast<AxisId>(i)).style();
}

bool PaintCache::Key::operator==(const Key& o) const {
  if (model != o.model || size.width() != o.size.width() || size.height() != o.size.height() ||
      dpr != o.dpr || format != o.format)
    return false;
  return layoutRevision == o.layoutRevision ||
         (style == o.style && axisStyles == o.axisStyles && exactlyEqual(plot, o.plot) &&
          axes == o.axes);
}

int PaintCache::firstChangedSeries(const ChartModel& model) const {
  const int count = model.seriesCount();
  const bool samePicture = paintedModel_ == &model && paintedSeriesCount_ == count;
  int first = samePicture ? count : 0;
  // Every series is asked, so that a refill still being compared is
  // settled against the picture this paint draws.
  for (int i = count - 1; i >= 0; --i)
    if (model.series(i).revision() > paintedRevision_) first = i;
  return first;
}

QImage::Format PaintCache::usableFormat(const QPainter& painter, QImage::Format format,
                                        double dpr) const {
  if (!painter.device() || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
      !painter.worldTransform().isIdentity())
    return QImage::Format_Invalid;
  // The image's device pixels must land on the device's one to one.
  const QTransform t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != dpr || t.m22() != dpr ||
      t.dx() != std::round(t.dx()) || t.dy() != std::round(t.dy()))
    return QImage::Format_Invalid;
  switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
      return format;
    default:
      return QImage::Format_Invalid;
  }
}

bool PaintCache::coversMuch(const QRegion& region, QSizeF size) {
  if (region.isEmpty()) return true;
  double area = 0.0;
  for (const QRect& rect : region) area += static_cast<double>(rect.width()) * rect.height();
  return area >= kWideShare * size.width() * size.height();
}

void PaintCache::drawLayer(QPainter& painter, const QRegion& region) const {
  const double dpr = layer_.image.devicePixelRatio();
  // On the device grid each rectangle of the region is copied device pixel
  // for device pixel, through a view of the image at ratio 1; otherwise the
  // image goes whole, clipped.
  if (region.isEmpty() || !onDeviceGrid(painter, dpr)) {
    painter.drawImage(QPointF(0.0, 0.0), layer_.image);
    return;
  }
  const int ratio = static_cast<int>(dpr);
  // Straight into the window's pixels where the painter draws one to one
  // with nothing but its system clip: the kept picture is in their format.
  if (std::optional<DeviceImage> target = deviceImage(painter);
      target && !painter.hasClipping() && target->image->format() == layer_.image.format()) {
    const QPoint origin = target->origin();
    QRegion parts;
    for (const QRect& rect : region)
      parts += QRect(rect.topLeft() * ratio, rect.size() * ratio).intersected(layer_.image.rect());
    layer_.alike.copy(*target->image, target->clip & parts.translated(origin), origin, layer_.image);
    return;
  }
  const QImage view(layer_.image.constBits(), layer_.image.width(), layer_.image.height(),
                    layer_.image.bytesPerLine(), layer_.image.format());
  const DevicePixels inDevicePixels(painter, dpr);
  for (const QRect& rect : region) {
    const QRect source = QRect(rect.topLeft() * ratio, rect.size() * ratio).intersected(view.rect());
    if (!source.isEmpty()) painter.drawImage(source.topLeft(), view, source);
  }
}

void PaintCache::paint(QPainter& painter, const ChartModel& model, const ChartLayout& layout,
                       const PaintOverlay& overlay, QImage::Format deviceFormat,
                       const QRegion& region) {
  double dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  if (!(dpr > 0.0)) dpr = 1.0;
  // Whatever a paint throws, the second thread lets go of the series first.
  const LinesEnd linesEnd(painter_);

  const int firstChanged = firstChangedSeries(model);
  if (layer_.valid && firstChanged < layer_.seriesCount) layer_.valid = false;

  // The frame is kept only once its key has held for two paints in a row:
  // while the layout changes at every frame (a stretch or a zoom being
  // dragged) the image would only cost a copy more. And the picture is
  // drawn or added to only by a paint that covers much of the chart: a
  // small one (under a control that changed, round a hover) would pay for
  // a whole picture it hardly uses, and series still being changed frame
  // after frame would join it only to leave it at the next frame.
  const bool wide = coversMuch(region, layout.size);
  const QImage::Format format = usableFormat(painter, deviceFormat, dpr);
  if (format != QImage::Format_Invalid) {
    const Key key(model, layout, dpr, format);
    if (layer_.valid && !(*layer_.key == key)) layer_.valid = false;
    if (!layer_.valid && wide && lastKey_ && *lastKey_ == key) {
      const QSize deviceSize(static_cast<int>(std::ceil(layout.size.width() * dpr)),
                             static_cast<int>(std::ceil(layout.size.height() * dpr)));
      if (layer_.image.size() != deviceSize || layer_.image.format() != format)
        layer_.image = QImage(deviceSize, format);
      layer_.image.setDevicePixelRatio(dpr);
      // At a fractional ratio the background's edges may cover a device
      // pixel only in part.
      if (dpr != std::round(dpr)) layer_.image.fill(QColor::fromRgba(model.Color()));
      if (!layer_.image.isNull()) {
        QPainter layerPainter(&layer_.image);
        painter_.prepare(layerPainter);
        painter_.prepareLines(layerPainter, model, layout, 0, firstChanged, true);
        painter_.paintFrame(layerPainter, model, layout);
        painter_.paintSeriesRange(layerPainter, model, layout, 0, firstChanged);
        painter_.endLines();
        layerPainter.end();
        layer_.valid = true;
        layer_.key = key;
        layer_.seriesCount = firstChanged;
        layer_.alike.find(layer_.image);
      }
    }
    // Series that stayed as they were join the kept picture, in their turn.
    if (layer_.valid && wide && firstChanged > layer_.seriesCount) {
      QPainter layerPainter(&layer_.image);
      painter_.prepare(layerPainter);
      painter_.prepareLines(layerPainter, model, layout, layer_.seriesCount, firstChanged,
                            false);
      painter_.paintSeriesRange(layerPainter, model, layout, layer_.seriesCount, firstChanged);
      painter_.endLines();
      layerPainter.end();
      layer_.seriesCount = firstChanged;
      layer_.alike.find(layer_.image);
    }
    lastKey_ = key;
  } else {
    lastKey_.reset();
    layer_.valid = false;
  }

  painter_.prepare(painter);
  const int drawnFrom = layer_.valid ? layer_.seriesCount : 0;
  painter_.prepareLines(painter, model, layout, drawnFrom, model.seriesCount(), !layer_.valid,
                        overlay.within);
  if (layer_.valid)
    drawLayer(painter, region);
  else
    painter_.paintFrame(painter, model, layout, overlay.within);
  painter_.paintSeriesRange(painter, model, layout, drawnFrom, model.seriesCount(), overlay.within);
  painter_.endLines();
  painter_.paintTop(painter, model, layout, overlay);

  paintedModel_ = &model;
  paintedSeriesCount_ = model.seriesCount();
  paintedRevision_ = model.revision();
}

}  // namespace velmora::chart
