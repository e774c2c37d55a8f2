// A line of glyphs kept as the coverage each of its glyphs leaves on each
// device pixel. The painter blits glyph after glyph, each pixel taking the
// pen's colour by its coverage; the kept coverages blended in the same
// order with the same arithmetic leave the very pixels drawGlyphRun
// leaves, at a fraction of the cost. The hint over the plot is drawn again
// at every frame that moves the curves beneath it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QGlyphRun>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>

namespace velmora::widgets {

// Where a painter's glyphs land in the pixels of an image: each logical
// pixel on `scale` × `scale` of them, moved by whole pixels.
struct InkTarget {
  QImage* image;
  int scale;      // device pixels to a logical one
  QPoint offset;  // the painter's translation to the image, device pixels
  QRegion clip;   // the image's pixels this paint may change
  QRgb colour;    // the pen's, opaque
  QPainter::RenderHints hints;
};

class GlyphInk {
 public:
  // The pixels `painter` draws glyphs into within `region` (the painter's
  // coordinates), where ink can stand for them: the raster engine on an
  // RGB32 or premultiplied ARGB32 image, scaled by a whole number and
  // moved by whole pixels and no more, clipped by the system alone, source
  // over at full opacity, an opaque solid pen. None otherwise.
  static std::optional<InkTarget> target(QPainter& painter, const QRegion& region);

  // Works out the ink of a line of `glyphs` drawn at `origin` (the
  // painter's coordinates), which `draw` draws as the line is drawn (at
  // `origin`, through the painter it is given). `area`, in device pixels
  // from the painter's translation, reaches every pixel the line can
  // change. For the scale, colour, hints and pixel format of `target`.
  // False, with no ink kept, where ink cannot stand for the line: it
  // draws lines besides its glyphs, or its glyphs blended in turn are not
  // what `draw` leaves.
  bool make(const QList<QGlyphRun>& glyphs, QPointF origin, const QRect& area,
            const InkTarget& target, const std::function<void(QPainter&)>& draw);
  // Whether make() was last asked for what `target` draws (the same
  // scale, colour, hints and pixel format), and whether it then made it.
  bool triedFor(const InkTarget& target) const;
  bool madeFor(const InkTarget& target) const { return made_ && triedFor(target); }
  // Blends the ink into `target`'s pixels within its clip.
  void blend(const InkTarget& target) const;

 private:
  bool tried_ = false;
  bool made_ = false;
  int scale_ = 0;
  QRgb colour_ = 0;
  QImage::Format format_ = QImage::Format_Invalid;
  QPainter::RenderHints hints_;
  // Where the ink lies, relative to the painter: each row's pixels from
  // the first it covers to the last. A pixel there becomes `ink` plus the
  // pixel scaled by `keep` (255 less its coverage), byte by byte: the
  // blend's arithmetic, the same for every pixel, so that a row is blended
  // many bytes at a time.
  struct Row {
    int y;
    int x;
    int length;
    std::size_t first;  // its first pixel in `ink` and `keep`
  };
  // The first glyph on each pixel, then the second where two share one,
  // and so on, blended in turn.
  struct Layer {
    std::vector<Row> rows;
    std::vector<QRgb> ink;
    std::vector<QRgb> keep;
  };
  std::vector<Layer> layers_;
};

}  // namespace velmora::widgets
