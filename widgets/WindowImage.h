// The pixels a control's painter draws straight into, for the controls
// that write or read them themselves.
#pragma once

class QImage;
class QPainter;

namespace velmora::widgets {

// The image a raster painter draws into, as a control's painter does on
// the window's backing store; null for any other device or paint engine.
QImage* windowImage(QPainter& painter);

// Whether `v` is a whole number, small enough that a mapping holds it
// exactly: a painter's offset or scale that lands on whole pixels.
bool wholePixels(double v);

}  // namespace velmora::widgets
