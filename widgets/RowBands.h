// Qt's raster painter blends a translucent fill or glyph of more than about
// a hundred spans on its thread pool and waits for the pool to finish. A
// dimmed control's rounded track, knob or caption at a display scale of 2
// is just past that, and the hand-off costs many times the blend itself: a
// frame that dims or brightens the panel's controls spends most of its time
// waiting. Drawn through clips a few device rows high, every blend stays
// small and on this thread; a clip along whole device rows leaves each
// pixel as it would be.
#pragma once

#include <functional>

#include <QRect>

class QPainter;

namespace velmora::widgets {

// Runs `draw`, which paints within `area` (logical pixels, the painter's
// own), once for each band of a few device rows across `area`, clipped to
// it, while the painter draws translucent (its opacity, or `translucent`:
// `draw` fills with a translucent colour). Otherwise, or where the painter's
// pixels do not lie on a whole-number grid (a fractional display scale, a
// world transform), `draw` runs once, unclipped. Fills, outlines and text
// come out the same through the bands; a straight line drawn with a wide
// pen does not (the painter cuts the line itself at the clip), so `draw`
// draws none.
void paintInRowBands(QPainter& painter, const QRect& area, bool translucent,
                     const std::function<void()>& draw);

}  // namespace velmora::widgets
