// The chart control: owns the model, paints it, and feeds mouse events to the
// input state machine. The panel's controls are its children.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include "chart/ChartAccessible.h"
#include "chart/ChartInput.h"
#include "chart/ChartLayout.h"
#include "chart/ChartModel.h"
#include "chart/ChartPainter.h"
#include "chart/HitTest.h"
#include "chart/OverlayItem.h"
#include "chart/PaintCache.h"
#include "chart/PaintRecord.h"

namespace velmora::chart {

class ChartWidget : public QWidget, public AccessibleChartHost {
  Q_OBJECT

 public:
  explicit ChartWidget(QWidget* parent = nullptr);
  ~ChartWidget() override;

  ChartModel& model() { return model_; }
  const ChartModel& model() const { return model_; }
  ChartInput& input() { return input_; }

  // Items drawn over the series, in order; owned by whoever adds them, and
  // drawn while they say they are visible. Ask for a paint when one changes.
  void addOverlay(const OverlayItem* item) { overlays_.push_back(item); }
  void overlayChanged();

  // What screen readers are told about the chart, in its owner's words.
  const ChartDescriber& describer() const override { return describer_; }
  void setDescriber(ChartDescriber describer);
  QString description() const;

  // True while the chart shows that it has the keyboard focus: it has the
  // focus, and the keyboard has been used to move it or on the chart.
  bool showsFocusFrame() const;

  // The layout of the last paint; empty before the first one.
  const std::optional<ChartLayout>& lastLayout() const { return layout_; }

  // For the chart's accessible interface.
  const ChartModel& accessibleModel() const override { return model_; }
  const ChartLayout* accessibleLayout() const override { return layout_ ? &*layout_ : nullptr; }
  void pressLegendRow(int row) override { input_.pressLegendRow(row); }

  // The series part under the mouse pointer at the last pointer move.
  std::optional<SeriesHit> hover() const { return hover_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  // On the focused chart: 1 to 4 press a legend row, + (or =) and - are
  // wheel steps about the plot's centre, the arrow keys pan by a tenth of
  // the plot, Home resets the view, and Escape cancels a drag or, with none
  // under way, resets.
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // The pointer entering a control on the chart leaves the plot.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void childEvent(QChildEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  // The layout for the current model and size, recomputed only when one of
  // its inputs changed.
  const ChartLayout& currentLayout();
  // One update() per frame: a handler that refills a series changes the
  // model once per point. It asks for the plot, where nearly every change
  // shows; what else changed is added just before the paint, once the
  // handler that made the changes has returned (see eventFilter).
  void requestPaint();
  // The window's update requests pass through eventFilter.
  void watchWindow();
  // What the next paint shows besides the model.
  PaintScene scene(const ChartLayout& layout) const;
  // Asks for a paint of `region`, or of the whole chart at a fractional
  // device-pixel ratio.
  void updatePart(const QRegion& region);
  // The plot area in whole pixels, or the whole chart before the first paint.
  QRegion plotRegion() const;
  // Where a zoom rectangle's outline is drawn; empty for none.
  static QRegion outlineRegion(const std::optional<QRectF>& rectangle);
  // The pixel format the window is finally drawn in.
  QImage::Format deviceFormat() const;
  void updateHover(std::optional<QPointF> position);
  // Tells screen readers what a paint changed: the description, and the
  // legend rows that were shown or hidden.
  void announceChanges();
  void focusFrameMayHaveChanged();
  // The pointer's shape tells what a press would do where it is: a cross
  // over the plot, a closed hand while panning, the arrow elsewhere.
  void updateCursor(std::optional<QPointF> position);

  ChartModel model_;
  ChartInput input_;
  PaintCache cache_;
  PaintRecord record_;  // what the window shows of the chart
  QPointer<QWidget> watchedWindow_;
  std::optional<QRectF> zoomRectangle_;  // as last asked to be drawn
  std::optional<ChartLayout> layout_;
  std::uint64_t layoutRevision_ = 0;  // the model's, when layout_ was computed
  std::optional<QPointF> pointer_;
  std::optional<SeriesHit> hover_;
  bool paintRequested_ = false;  // update() called since the last paint
  ChartDescriber describer_;
  std::vector<const OverlayItem*> overlays_;
  bool keyUsed_ = false;  // a key was handled since the chart took the focus
  bool focusFrameDrawn_ = false;
  QString announcedDescription_;
  std::vector<bool> announcedRows_;  // the legend rows' shown states, as last told
};

}  // namespace velmora::chart
