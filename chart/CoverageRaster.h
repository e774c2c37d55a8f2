// The coverage of a filled polygon, pixel by pixel, as Qt's antialiasing
// rasteriser works it out: the same fixed-point grid (a 64th of a pixel in,
// a 256th inside), the same cells of area and cover, the same rounding, so
// a solid colour blended through it gives the very pixels a painter's
// antialiased fill gives. Unlike the painter's, its work grows only with the
// edges and the cells they cross: the painter's fits its cells into a small
// pool and goes over the whole outline again for every band of rows that
// fits, which is most of a frame's cost for a long curve on a large window.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRegion>

namespace velmora::chart {

// A run of pixels in one row with the same coverage, 1 to 255.
struct CoverageSpan {
  int y = 0;
  int x = 0;
  int length = 0;
  int coverage = 0;
};

// A span added at the end of `spans`, written field by field in place: one
// built aside and copied in whole is read back as a piece while its four
// stores are still on their way, which stalls the processor.
inline void appendSpan(std::vector<CoverageSpan>& spans, int y, int x, int length,
                       int coverage) {
  CoverageSpan& span = spans.emplace_back();
  span.y = y;
  span.x = x;
  span.length = length;
  span.coverage = coverage;
}

class CoverageRaster {
 public:
  // The spans of `polygon` (device pixels, closed, non-zero winding) that
  // fall inside `bounds`, row by row from the top, left to right in a row.
  // (The painter fills a polygon that is a plain rectangle another way.)
  void rasterise(const QPointF* polygon, int count, const QRect& bounds,
                 std::vector<CoverageSpan>& spans);

 private:
  struct Cell {
    int x;
    int cover;
    std::int64_t area;
  };
  void moveTo(std::int64_t x, std::int64_t y);
  void lineTo(std::int64_t x, std::int64_t y);
  void scanline(int ey, std::int64_t x1, int y1, std::int64_t x2, int y2);
  void setCell(int ex, int ey);
  void recordCell();
  void sweep(std::vector<CoverageSpan>& spans);
  void addSpan(std::vector<CoverageSpan>& spans, int x, int y, std::int64_t area, int length);

  QRect bounds_;
  std::vector<std::vector<Cell>> rows_;
  int touchedTop_ = 0;
  int touchedBottom_ = -1;
  // The cell being added to, relative to bounds_, and the pen's position.
  int ex_ = 0;
  int ey_ = 0;
  bool invalid_ = true;
  std::int64_t area_ = 0;
  int cover_ = 0;
  std::int64_t x_ = 0;
  std::int64_t y_ = 0;
  std::int64_t lastEy_ = 0;
};

// How far `to` lies from `from`, when the raster would see it as the very
// same polygon moved by whole pixels: the same number of corners, each on
// its grid exactly as far from the one before. The coverage of `to` is then
// that of `from`, moved as far. None otherwise.
std::optional<QPoint> wholePixelMove(const QPolygonF& from, const QPolygonF& to);

// Row `y` of `image`'s own pixels, to write into without detaching them: a
// painter drawing on the image holds the same ones.
inline QRgb* pixelRow(const QImage& image, int y) {
  return reinterpret_cast<QRgb*>(const_cast<uchar*>(image.constScanLine(y)));
}

// Blends `colour` (opaque) through `spans` into `image` (RGB32 or
// premultiplied ARGB32), within `clip` (device pixels), with the arithmetic
// of Qt's solid fill: a whole pixel takes the colour, a part of one mixes
// by its coverage.
void blendSpans(QImage& image, const std::vector<CoverageSpan>& spans, QRgb colour,
                const QRegion& clip);
// The pixel `under` covered by `coverage` (0 to 255) of the opaque `colour`,
// with the same arithmetic.
QRgb blendPixel(QRgb under, QRgb colour, int coverage);
// The same for spans in any order, each blended over those before it, all
// already inside the image and the clip.
void blendClippedSpans(QImage& image, const CoverageSpan* first, const CoverageSpan* last,
                       QRgb colour);

}  // namespace velmora::chart
