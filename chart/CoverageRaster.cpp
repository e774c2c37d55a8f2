#include "chart/CoverageRaster.h"

#include <algorithm>
#include <cmath>

namespace velmora::chart {

namespace {

// Positions inside are in 256ths of a pixel.
constexpr int kPixelBits = 8;
constexpr std::int64_t kOnePixel = std::int64_t{1} << kPixelBits;

// The whole pixel holding a position, rounding down (the shift is an
// arithmetic one for negative positions).
int truncate(std::int64_t v) { return static_cast<int>(v >> kPixelBits); }
std::int64_t subpixels(std::int64_t v) { return v * kOnePixel; }

// A device coordinate on the painter's input grid of 64ths of a pixel,
// rounded half away from zero, then on the 256ths grid.
std::int64_t toFixed(double v) {
  const double scaled = v * 64.0;
  const std::int64_t in64ths =
      scaled >= 0.0 ? static_cast<std::int64_t>(scaled + 0.5) : static_cast<std::int64_t>(scaled - 0.5);
  return in64ths * 4;
}

// p / d rounded down, with what is left over (0 to d - 1).
struct FloorDivision {
  int quotient;
  int remainder;
};
FloorDivision floorDivide(std::int64_t p, std::int64_t d) {
  FloorDivision result;
  // The same quotient either way; a division of 32-bit numbers takes the
  // processor a fraction of the time, and an edge within a window needs
  // no more.
  if (p == static_cast<std::int32_t>(p) && d == static_cast<std::int32_t>(d)) {
    const auto p32 = static_cast<std::int32_t>(p);
    const auto d32 = static_cast<std::int32_t>(d);
    result = FloorDivision{p32 / d32, p32 % d32};
  } else {
    result = FloorDivision{static_cast<int>(p / d), static_cast<int>(p % d)};
  }
  if (result.remainder < 0) {
    --result.quotient;
    result.remainder += static_cast<int>(d);
  }
  return result;
}

// The whole steps along a line from one cell or row boundary to the next:
// each `step` rounded down, one more where the remainders carried from the
// first division on add up to a whole, so that every crossing lies exactly
// where dividing from the line's start would put it.
class Steps {
 public:
  Steps(FloorDivision step, int carried, std::int64_t divisor)
      : lift_(step.quotient),
        remainder_(step.remainder),
        carry_(carried - static_cast<int>(divisor)),
        divisor_(static_cast<int>(divisor)) {}
  int next() {
    int step = lift_;
    carry_ += remainder_;
    if (carry_ >= 0) {
      carry_ -= divisor_;
      ++step;
    }
    return step;
  }

 private:
  int lift_;
  int remainder_;
  int carry_;
  int divisor_;
};

// x × a / 255 rounded, per byte, as Qt's pixel arithmetic has it.
inline std::uint32_t byteMultiply(std::uint32_t x, std::uint32_t a) {
  std::uint32_t t = (x & 0xff00ffu) * a;
  t = (t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8;
  t &= 0xff00ffu;
  x = ((x >> 8) & 0xff00ffu) * a;
  x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u);
  x &= 0xff00ff00u;
  return x | t;
}

// Pixels [from, to) of `line` covered by `coverage` of the opaque `colour`.
inline void blendRun(QRgb* line, int from, int to, QRgb colour, int coverage) {
  if (coverage == 255) {
    std::fill(line + from, line + to, colour);
    return;
  }
  const std::uint32_t source = byteMultiply(colour, static_cast<std::uint32_t>(coverage));
  const std::uint32_t keep = 255u - static_cast<std::uint32_t>(coverage);
  for (int x = from; x < to; ++x) line[x] = source + byteMultiply(line[x], keep);
}

}  // namespace

// Called for every cell an edge enters and every span a row gives: kept
// inline in the walks.
inline void CoverageRaster::recordCell() {
  if (area_ == 0 && cover_ == 0) return;
  // Field by field in place, as a span is (see appendSpan).
  Cell& cell = rows_[static_cast<std::size_t>(ey_)].emplace_back();
  cell.x = ex_;
  cell.cover = cover_;
  cell.area = area_;
  touchedTop_ = std::min(touchedTop_, ey_);
  touchedBottom_ = std::max(touchedBottom_, ey_);
}

inline void CoverageRaster::setCell(int ex, int ey) {
  ey -= bounds_.top();
  ex = std::min(ex - bounds_.left(), bounds_.width());
  // Every cell left of the bounds counts as one just outside: only its
  // cover reaches the pixels inside.
  if (ex < 0) ex = -1;
  if (ex != ex_ || ey != ey_) {
    if (!invalid_) recordCell();
    area_ = 0;
    cover_ = 0;
  }
  ex_ = ex;
  ey_ = ey;
  invalid_ = static_cast<unsigned>(ey) >= static_cast<unsigned>(bounds_.height()) ||
             ex >= bounds_.width();
}

inline void CoverageRaster::addSpan(std::vector<CoverageSpan>& spans, int x, int y,
                                    std::int64_t area, int length) {
  int coverage = static_cast<int>(area >> (kPixelBits * 2 + 1 - 8));
  if (coverage < 0) coverage = -coverage;
  if (coverage >= 256) coverage = 255;
  if (coverage == 0) return;
  x += bounds_.left();
  y += bounds_.top();
  if (!spans.empty()) {
    CoverageSpan& last = spans.back();
    if (last.y == y && last.x + last.length == x && last.coverage == coverage) {
      last.length += length;
      return;
    }
  }
  appendSpan(spans, y, x, length, coverage);
}

void CoverageRaster::rasterise(const QPointF* polygon, int count, const QRect& bounds,
                               std::vector<CoverageSpan>& spans) {
  spans.clear();
  if (count < 2 || bounds.isEmpty()) return;
  bounds_ = bounds;
  if (static_cast<int>(rows_.size()) < bounds.height()) rows_.resize(static_cast<std::size_t>(bounds.height()));
  touchedTop_ = bounds.height();
  touchedBottom_ = -1;
  invalid_ = true;

  const std::int64_t startX = toFixed(polygon[0].x());
  const std::int64_t startY = toFixed(polygon[0].y());
  moveTo(startX, startY);
  for (int i = 1; i < count; ++i) lineTo(toFixed(polygon[i].x()), toFixed(polygon[i].y()));
  lineTo(startX, startY);
  if (!invalid_) recordCell();
  sweep(spans);
}

void CoverageRaster::moveTo(std::int64_t x, std::int64_t y) {
  if (!invalid_) recordCell();
  area_ = 0;
  cover_ = 0;
  invalid_ = true;
  setCell(truncate(x), truncate(y));
  lastEy_ = subpixels(truncate(y));
  x_ = x;
  y_ = y;
}

void CoverageRaster::scanline(int ey, std::int64_t x1, int y1, std::int64_t x2, int y2) {
  std::int64_t dx = x2 - x1;
  int ex1 = truncate(x1);
  const int ex2 = truncate(x2);
  const int fx1 = static_cast<int>(x1 - subpixels(ex1));
  const int fx2 = static_cast<int>(x2 - subpixels(ex2));

  // A horizontal piece moves the pen and adds nothing.
  if (y1 == y2) {
    setCell(ex2, ey);
    return;
  }
  // Within one cell.
  if (ex1 == ex2) {
    const int delta = y2 - y1;
    area_ += static_cast<std::int64_t>(fx1 + fx2) * delta;
    cover_ += delta;
    return;
  }
  // Across a run of cells in the row.
  std::int64_t p = (kOnePixel - fx1) * (y2 - y1);
  int first = static_cast<int>(kOnePixel);
  int increment = 1;
  if (dx < 0) {
    p = static_cast<std::int64_t>(fx1) * (y2 - y1);
    first = 0;
    increment = -1;
    dx = -dx;
  }
  const FloorDivision start = floorDivide(p, dx);
  int delta = start.quotient;
  area_ += static_cast<std::int64_t>(fx1 + first) * delta;
  cover_ += delta;
  ex1 += increment;
  setCell(ex1, ey);
  y1 += delta;

  if (ex1 != ex2) {
    Steps steps(floorDivide(kOnePixel * (y2 - y1 + delta), dx), start.remainder, dx);
    while (ex1 != ex2) {
      delta = steps.next();
      area_ += kOnePixel * delta;
      cover_ += delta;
      y1 += delta;
      ex1 += increment;
      setCell(ex1, ey);
    }
  }
  delta = y2 - y1;
  area_ += static_cast<std::int64_t>(fx2 + kOnePixel - first) * delta;
  cover_ += delta;
}

void CoverageRaster::lineTo(std::int64_t toX, std::int64_t toY) {
  int ey1 = truncate(lastEy_);
  const int ey2 = truncate(toY);
  const int fy1 = static_cast<int>(y_ - lastEy_);
  const int fy2 = static_cast<int>(toY - subpixels(ey2));
  std::int64_t dx = toX - x_;
  std::int64_t dy = toY - y_;

  const int rowMin = std::min(ey1, ey2) - bounds_.top();
  const int rowMax = std::max(ey1, ey2) - bounds_.top();
  if (rowMin >= bounds_.height() || rowMax < 0) {
    // Wholly above or below: only the pen moves.
  } else if (ey1 == ey2) {
    scanline(ey1, x_, fy1, toX, fy2);
  } else if (dx == 0) {
    // Vertical: one cell a row, no run along it.
    const int ex = truncate(x_);
    const int twoFx = static_cast<int>((x_ - subpixels(ex)) * 2);
    int first = static_cast<int>(kOnePixel);
    int increment = 1;
    if (dy < 0) {
      first = 0;
      increment = -1;
    }
    int delta = first - fy1;
    area_ += static_cast<std::int64_t>(twoFx) * delta;
    cover_ += delta;
    ey1 += increment;
    setCell(ex, ey1);
    delta = first + first - static_cast<int>(kOnePixel);
    const std::int64_t area = static_cast<std::int64_t>(twoFx) * delta;
    while (ey1 != ey2) {
      area_ += area;
      cover_ += delta;
      ey1 += increment;
      setCell(ex, ey1);
    }
    delta = fy2 - static_cast<int>(kOnePixel) + first;
    area_ += static_cast<std::int64_t>(twoFx) * delta;
    cover_ += delta;
  } else {
    // Across several rows.
    std::int64_t p = (kOnePixel - fy1) * dx;
    int first = static_cast<int>(kOnePixel);
    int increment = 1;
    if (dy < 0) {
      p = fy1 * dx;
      first = 0;
      increment = -1;
      dy = -dy;
    }
    const FloorDivision start = floorDivide(p, dy);
    std::int64_t x = x_ + start.quotient;
    scanline(ey1, x_, fy1, x, first);
    ey1 += increment;
    setCell(truncate(x), ey1);
    if (ey1 != ey2) {
      Steps steps(floorDivide(kOnePixel * dx, dy), start.remainder, dy);
      while (ey1 != ey2) {
        const std::int64_t x2 = x + steps.next();
        scanline(ey1, x, static_cast<int>(kOnePixel) - first, x2, first);
        x = x2;
        ey1 += increment;
        setCell(truncate(x), ey1);
      }
    }
    scanline(ey1, x, static_cast<int>(kOnePixel) - first, toX, fy2);
  }
  x_ = toX;
  y_ = toY;
  lastEy_ = subpixels(ey2);
}

void CoverageRaster::sweep(std::vector<CoverageSpan>& spans) {
  for (int row = touchedTop_; row <= touchedBottom_; ++row) {
    std::vector<Cell>& cells = rows_[static_cast<std::size_t>(row)];
    if (cells.empty()) continue;
    // A row's cells come mostly in order already (an edge walks along
    // it): an insertion sort does the rest in one pass.
    for (std::size_t i = 1; i < cells.size(); ++i) {
      const Cell cell = cells[i];
      std::size_t j = i;
      for (; j > 0 && cells[j - 1].x > cell.x; --j) cells[j] = cells[j - 1];
      cells[j] = cell;
    }
    int cover = 0;
    int x = 0;
    for (std::size_t i = 0; i < cells.size();) {
      // The records of one cell, added up.
      const int cellX = cells[i].x;
      int cellCover = 0;
      std::int64_t cellArea = 0;
      for (; i < cells.size() && cells[i].x == cellX; ++i) {
        cellCover += cells[i].cover;
        cellArea += cells[i].area;
      }
      if (cellX > x && cover != 0)
        addSpan(spans, x, row, static_cast<std::int64_t>(cover) * (kOnePixel * 2), cellX - x);
      cover += cellCover;
      const std::int64_t area = static_cast<std::int64_t>(cover) * (kOnePixel * 2) - cellArea;
      if (area != 0 && cellX >= 0) addSpan(spans, cellX, row, area, 1);
      x = cellX + 1;
    }
    if (bounds_.width() > x && cover != 0)
      addSpan(spans, x, row, static_cast<std::int64_t>(cover) * (kOnePixel * 2), bounds_.width() - x);
    cells.clear();
  }
}

std::optional<QPoint> wholePixelMove(const QPolygonF& from, const QPolygonF& to) {
  if (from.isEmpty() || from.size() != to.size()) return std::nullopt;
  const std::int64_t dx = toFixed(to[0].x()) - toFixed(from[0].x());
  const std::int64_t dy = toFixed(to[0].y()) - toFixed(from[0].y());
  if (dx % kOnePixel != 0 || dy % kOnePixel != 0) return std::nullopt;
  for (int i = 1; i < from.size(); ++i)
    if (toFixed(to[i].x()) - toFixed(from[i].x()) != dx ||
        toFixed(to[i].y()) - toFixed(from[i].y()) != dy)
      return std::nullopt;
  return QPoint(static_cast<int>(dx / kOnePixel), static_cast<int>(dy / kOnePixel));
}

void blendSpans(QImage& image, const std::vector<CoverageSpan>& spans, QRgb colour,
                const QRegion& clip) {
  constexpr std::ptrdiff_t kLookAhead = 8;
  const QRect imageRect = image.rect();
  // The image's own pixels, written without detaching them (see pixelRow).
  uchar* const bits = const_cast<uchar*>(image.constBits());
  const qsizetype stride = image.bytesPerLine();
  const auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * stride); };
  for (const QRect& rect : clip) {
    const QRect area = rect.intersected(imageRect);
    if (area.isEmpty()) continue;
    const int left = area.left();
    const int right = area.right() + 1;
    const int bottom = area.bottom();
    // Spans come row by row: start at the first in the rectangle's rows.
    auto it = std::lower_bound(spans.begin(), spans.end(), area.top(),
                               [](const CoverageSpan& s, int y) { return s.y < y; });
    const auto end = spans.end();
    for (; it != end && it->y <= bottom; ++it) {
      // The pixels a few spans on are likely out of the cache (the
      // background under them was just copied past it): ask for them now.
#if defined(__GNUC__)
      if (end - it > kLookAhead) {
        const CoverageSpan& ahead = it[kLookAhead];
        if (ahead.y <= bottom) __builtin_prefetch(row(ahead.y) + ahead.x, 1);
      }
#endif
      const int from = std::max(it->x, left);
      const int to = std::min(it->x + it->length, right);
      if (from >= to) continue;
      blendRun(row(it->y), from, to, colour, it->coverage);
    }
  }
}

QRgb blendPixel(QRgb under, QRgb colour, int coverage) {
  QRgb pixel = under;
  blendRun(&pixel, 0, 1, colour, coverage);
  return pixel;
}

void blendClippedSpans(QImage& image, const CoverageSpan* first, const CoverageSpan* last,
                       QRgb colour) {
  // Most spans are a pixel or two at a dash's edge: the row is found from
  // the image's bits, not asked of the image span by span.
  uchar* const bits = const_cast<uchar*>(image.constBits());
  const qsizetype stride = image.bytesPerLine();
  for (const CoverageSpan* span = first; span != last; ++span)
    blendRun(reinterpret_cast<QRgb*>(bits + span->y * stride), span->x, span->x + span->length,
             colour, span->coverage);
}

}  // namespace velmora::chart
