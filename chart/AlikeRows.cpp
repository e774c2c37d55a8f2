/*
 * Builds and uses a bit table that marks which 64-pixel chunks of each picture row equal the same
 * chunk of the row above. find() fills the table once per picture. copy() then writes the picture
 * into a target row by row, taking each alike run from the target row it has just written rather
 * than from the picture. clear() drops the table, and copy() then does plain row copies.
 */
#include "chart/AlikeRows.h"

#include <algorithm>
#include <cstring>

#include "chart/CoverageRaster.h"

namespace velmora::chart {

namespace {

const QRgb* pictureRow(const QImage& picture, int y) {
  return reinterpret_cast<const QRgb*>(picture.constScanLine(y));
}

void copyPixels(QRgb* to, const QRgb* from, int count) {
  std::memcpy(to, from, static_cast<std::size_t>(count) * sizeof(QRgb));
}

}  // namespace

void AlikeRows::find(const QImage& picture) {
  width_ = picture.width();
  height_ = picture.height();
  // Worked number: a width of 1000 gives 16 chunks, the last only 40 pixels wide, and 16 bits fit
  // in one 64-bit word per row.
  const int chunks = (width_ + kChunk - 1) / kChunk;
  wordsPerRow_ = (chunks + 63) / 64;
  // Row 0 keeps every bit clear because it has no row above to match.
  bits_.assign(static_cast<std::size_t>(wordsPerRow_) * static_cast<std::size_t>(height_), 0u);
  for (int y = 1; y < height_; ++y) {
    const QRgb* row = pictureRow(picture, y);
    const QRgb* above = pictureRow(picture, y - 1);
    std::uint64_t* bits = &bits_[static_cast<std::size_t>(y) * wordsPerRow_];
    for (int chunk = 0; chunk < chunks; ++chunk) {
      const int x = chunk * kChunk;
      // The last chunk of a row may be narrower than kChunk, so only the pixels that exist are
      // compared.
      const std::size_t bytes = static_cast<std::size_t>(std::min(kChunk, width_ - x)) * sizeof(QRgb);
      if (std::memcmp(row + x, above + x, bytes) == 0)
        bits[chunk / 64] |= std::uint64_t{1} << (chunk % 64);
    }
  }
  known_ = true;
}

void AlikeRows::clear() {
  known_ = false;
  bits_.clear();
}

void AlikeRows::copy(const QImage& target, const QRegion& parts, QPoint origin,
                     const QImage& picture) const {
  // The table is used only for a picture of the size it was built for. Otherwise every row is
  // copied straight from the picture.
  const bool usable = known_ && picture.width() == width_ && picture.height() == height_;
  for (const QRect& part : parts) {
    const int left = part.left();
    const int right = part.right() + 1;
    for (int y = part.top(); y <= part.bottom(); ++y) {
      QRgb* to = pixelRow(target, y);
      const int pictureY = y - origin.y();
      const QRgb* from = pictureRow(picture, pictureY);
      // The part's first row has nothing written above it yet.
      if (y == part.top() || !usable) {
        copyPixels(to + left, from + (left - origin.x()), right - left);
        continue;
      }
      // Target row y - 1 holds picture row pictureY - 1 within this part, written on the previous
      // pass of this loop, so an alike chunk may be copied from it.
      const QRgb* above = pixelRow(target, y - 1);
      // Runs of chunks of one kind, cut to the part's sides.
      int x = left;
      while (x < right) {
        // Chunks are counted in picture columns, so the origin is removed before dividing.
        const int chunk = (x - origin.x()) / kChunk;
        const bool alike = alikeAbove(pictureY, chunk);
        int next = chunk + 1;
        while (next * kChunk + origin.x() < right && alikeAbove(pictureY, next) == alike) ++next;
        // The run stops at the first chunk of the other kind or at the part's right side. Example:
        // origin.x() 0, left 10, right 200, chunks 0 and 1 alike and chunk 2 not, gives a first
        // copy of columns 10 to 127 from above.
        const int end = std::min(right, next * kChunk + origin.x());
        copyPixels(to + x, alike ? above + x : from + (x - origin.x()), end - x);
        x = end;
      }
    }
  }
}

}  // namespace velmora::chart
