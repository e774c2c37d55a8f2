#include "chart/PaintCache.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>

#include <QColor>
#include <QPaintDevice>
#include <QPaintEngine>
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

void PaintCache::expectPaint(const ChartModel& model, const ChartLayout& layout,
                             const QRegion& region, double dpr, QImage::Format deviceFormat) {
  // Over the kept picture the series go in bands, the lower one on a
  // thread of its own: that thread is kept ready, not the lines' helper,
  // which would only crowd it.
  if (layer_.valid && *layer_.key == Key(model, layout, dpr, deviceFormat)) {
    const QRectF reached = QRectF(region.boundingRect()) & layout.plotArea();
    if (reached.width() * reached.height() * dpr * dpr >= kBandArea) bandHelper_.expect();
    return;
  }
  painter_.expectLines(model, layout, region, dpr);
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
  // Over the kept picture the series go in bands. A frame drawn anew goes
  // whole, with the helper working out the lines meanwhile: copying the
  // background is bound by memory, which two threads share, and the
  // helper's curves fill that time better than a band of it would.
  if (!layer_.valid || !paintInBands(painter, model, layout, overlay, region, drawnFrom)) {
    painter_.prepareLines(painter, model, layout, drawnFrom, model.seriesCount(), !layer_.valid,
                          overlay.within);
    if (layer_.valid)
      drawLayer(painter, region);
    else
      painter_.paintFrame(painter, model, layout, overlay.within);
    painter_.paintSeriesRange(painter, model, layout, drawnFrom, model.seriesCount(),
                              overlay.within);
    painter_.endLines();
  }
  painter_.paintTop(painter, model, layout, overlay);

  paintedModel_ = &model;
  paintedSeriesCount_ = model.seriesCount();
  paintedRevision_ = model.revision();
}

namespace {

// A band's painter knows the whole paint's clip while it paints the band.
class WholeClip {
 public:
  WholeClip(ChartPainter& painter, const QRegion& clip) : painter_(painter) {
    painter_.setWholeClip(clip);
  }
  ~WholeClip() { painter_.setWholeClip(std::nullopt); }
  WholeClip(const WholeClip&) = delete;
  WholeClip& operator=(const WholeClip&) = delete;

 private:
  ChartPainter& painter_;
};

}  // namespace

bool PaintCache::paintInBands(QPainter& painter, const ChartModel& model,
                              const ChartLayout& layout, const PaintOverlay& overlay,
                              const QRegion& region, int drawnFrom) {
  const QPaintDevice* device = painter.device();
  const std::optional<DeviceImage> target = deviceImage(painter);
  if (!twoCores() || !device || !target || painter.hasClipping() ||
      !painter.worldTransform().isIdentity())
    return false;
  const double dpr = device->devicePixelRatio();
  if (!onDeviceGrid(painter, dpr) || !ChartPainter::paintsAlikeInBands(painter, model, layout))
    return false;
  QImage& image = *target->image;
  const QRect plot =
      target->device.mapRect(layout.plotArea()).toAlignedRect() & target->clip.boundingRect();
  if (static_cast<double>(plot.width()) * plot.height() < kBandArea) return false;

  // Split across the plot, where the lines and markers are, on a row of
  // eight: a drawing kept over the split is kept per band, and is drawn
  // anew when the split moves.
  constexpr int kSplitStep = 8;
  const int rows =
      static_cast<int>(std::lround(plot.height() * upperShare_ / kSplitStep)) * kSplitStep;
  const int split = heldSplit_ ? *heldSplit_ : plot.top() + std::clamp(rows, 1, plot.height() - 1);
  const std::array<QRegion, 2> bands{
      target->clip & QRect(0, 0, image.width(), split),
      target->clip & QRect(0, split, image.width(), image.height() - split)};
  // An empty system clip is no clip at all.
  if (bands[0].isEmpty() || bands[1].isEmpty()) return false;
  for (QImage& view : bandViews_) {
    if (view.constBits() != image.constBits() || view.size() != image.size() ||
        view.bytesPerLine() != image.bytesPerLine() || view.format() != image.format())
      view = QImage(image.bits(), image.width(), image.height(), image.bytesPerLine(),
                    image.format());
    view.setDevicePixelRatio(dpr);
    // Fonts are sized for the window's resolution, not an image's.
    view.setDotsPerMeterX(static_cast<int>(std::lround(device->logicalDpiX() / 0.0254)));
    view.setDotsPerMeterY(static_cast<int>(std::lround(device->logicalDpiY() / 0.0254)));
    if (view.logicalDpiX() != device->logicalDpiX() || view.logicalDpiY() != device->logicalDpiY())
      return false;
  }

  // Each band's painter starts as the window's does.
  const QPoint origin = target->origin();
  const QTransform world = QTransform::fromTranslate(origin.x() / dpr, origin.y() / dpr);
  const QFont font = painter.font();
  const QPen pen = painter.pen();
  const QBrush brush = painter.brush();
  const QPainter::RenderHints hints = painter.renderHints();
  const Qt::LayoutDirection direction = painter.layoutDirection();
  const auto begin = [&](QPainter& band, int which) {
    bandViews_[static_cast<std::size_t>(which)].paintEngine()->setSystemClip(
        bands[static_cast<std::size_t>(which)]);
    if (!band.begin(&bandViews_[static_cast<std::size_t>(which)])) return false;
    band.setWorldTransform(world);
    band.setFont(font);
    band.setPen(pen);
    band.setBrush(brush);
    band.setRenderHints(hints);
    band.setLayoutDirection(direction);
    return band.deviceTransform() == painter.deviceTransform();
  };
  const auto paintBand = [&](QPainter& band, ChartPainter& chartPainter, int which) {
    const QRect reach = bands[static_cast<std::size_t>(which)].boundingRect().translated(-origin);
    QRectF within(reach.left() / dpr, reach.top() / dpr, reach.width() / dpr, reach.height() / dpr);
    if (overlay.within) within &= *overlay.within;
    const std::optional<QRectF> bandWithin = within;
    chartPainter.prepare(band);
    const WholeClip wholeClip(chartPainter, target->clip);
    drawLayer(band, region);
    chartPainter.paintSeriesRange(band, model, layout, drawnFrom, model.seriesCount(), bandWithin);
  };

  QPainter upper;
  if (!begin(upper, 0)) return false;

  using Clock = std::chrono::steady_clock;
  struct Lower {
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<bool> done{false};
    bool painted = false;
    Clock::time_point end;
    std::exception_ptr error;
  } lower;
  const Clock::time_point start = Clock::now();
  bandHelper_.run([&] {
    try {
      QPainter band;
      if (begin(band, 1)) {
        paintBand(band, bandPainter_, 1);
        lower.painted = true;
      }
    } catch (...) {
      lower.error = std::current_exception();
    }
    lower.end = Clock::now();
    const std::lock_guard<std::mutex> lock(lower.mutex);
    lower.done.store(true, std::memory_order_release);
    lower.changed.notify_all();
  });
  // The helper uses what lies on this stack until it is done, whatever
  // this band throws. It is at most a band behind: watched for a while
  // before sleeping, since being woken costs more than most of that wait.
  // Done is told under the lock, and the lock is taken once more before
  // `lower` goes: the helper may still be telling.
  struct AwaitLower {
    Lower& lower;
    ~AwaitLower() {
      const Clock::time_point until = Clock::now() + std::chrono::milliseconds(2);
      while (!lower.done.load(std::memory_order_acquire) && Clock::now() < until) {
      }
      std::unique_lock<std::mutex> lock(lower.mutex);
      lower.changed.wait(lock, [this] { return lower.done.load(std::memory_order_acquire); });
    }
  };
  Clock::time_point upperEnd;
  {
    const AwaitLower await{lower};
    paintBand(upper, painter_, 0);
    upper.end();
    upperEnd = Clock::now();
  }
  if (lower.error) std::rethrow_exception(lower.error);
  // The helper's painter would not start as the window's does: painted
  // whole instead, over the upper band.
  if (!lower.painted) return false;
  const auto micro = [&](Clock::time_point t) {
    return std::chrono::duration<double, std::micro>(t - start).count();
  };
  balanceBands(micro(upperEnd), micro(lower.end));
  return true;
}

void PaintCache::balanceBands(double upperTime, double lowerTime) {
  const double total = upperTime + lowerTime;
  if (!(total > 0.0)) return;
  // A quarter of the way at each paint: the two times are noisy.
  upperShare_ = std::clamp(upperShare_ + 0.25 * (lowerTime - upperTime) / total, 0.1, 0.9);
}

}  // namespace velmora::chart
