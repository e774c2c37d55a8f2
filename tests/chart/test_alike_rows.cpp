// Copying a kept picture through the rows above gives the very pixels of a
// plain copy, wherever the parts start and however the rows repeat.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include <QImage>
#include <QRegion>

#include "chart/AlikeRows.h"

namespace velmora::chart::testing {
namespace {

constexpr QRgb kStale = 0xFF123456u;

// Rows that repeat the row above except where a mark stands: a mark at the
// chunks' edges (63, 64, 127, 128), at the picture's last column, a row
// that differs all along, and a band of rows that repeat but differ from
// the rows before them.
QImage markedPicture(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(0xFFFFFFFFu);
  for (int y = 0; y < height; ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < width; x += 17) row[x] = 0xFF808080u;  // in every row alike
    if (y >= 20 && y < 26)
      for (int x = 30; x < width; ++x) row[x] = 0xFF00FF00u;
  }
  const auto mark = [&](int x, int y) {
    if (x < width && y < height) reinterpret_cast<QRgb*>(picture.scanLine(y))[x] = 0xFF000000u | (x * 977u + y * 131u);
  };
  for (int y : {0, 3, 4, 9}) mark(63, y);
  for (int y : {3, 5, 6}) mark(64, y);
  for (int y : {7, 8}) mark(127, y), mark(128, y);
  for (int y : {10, 11, 30}) mark(width - 1, y);
  for (int x = 0; x < width; ++x) mark(x, 15);
  return picture;
}

QImage staleTarget(QSize size) {
  QImage target(size, QImage::Format_RGB32);
  target.fill(kStale);
  return target;
}

// What a plain copy leaves: the picture shifted by `origin` within `parts`,
// the stale pixels elsewhere.
void expectPlainCopy(const QImage& target, const QImage& picture, const QRegion& parts, QPoint origin) {
  for (int y = 0; y < target.height(); ++y)
    for (int x = 0; x < target.width(); ++x) {
      const QRgb expected = parts.contains(QPoint(x, y)) ? picture.pixel(x - origin.x(), y - origin.y()) : kStale;
      ASSERT_EQ(target.pixel(x, y), expected) << "at " << x << ", " << y;
    }
}

TEST(AlikeRows, FindsTheChunksThatRepeatTheRowAbove) {
  QImage picture(150, 4, QImage::Format_RGB32);  // chunks 0-63, 64-127, 128-149
  picture.fill(0xFFFFFFFFu);
  picture.setPixel(64, 1, 0xFF000000u);   // row 1 differs from row 0 in chunk 1
  picture.setPixel(149, 2, 0xFF000000u);  // row 2 from row 1 in chunks 1 (the mark leaves) and 2
  AlikeRows alike;
  EXPECT_FALSE(alike.known());
  alike.find(picture);
  ASSERT_TRUE(alike.known());
  const bool expected[4][3] = {{false, false, false},  // row 0 has no row above: never alike
                               {true, false, true},
                               {true, false, false},
                               {true, true, false}};
  for (int y = 0; y < 4; ++y)
    for (int chunk = 0; chunk < 3; ++chunk)
      EXPECT_EQ(alike.alikeAbove(y, chunk), expected[y][chunk]) << "row " << y << ", chunk " << chunk;
  alike.clear();
  EXPECT_FALSE(alike.known());
}

TEST(AlikeRows, CopiesAsAPlainCopyWouldWhereverThePartsLie) {
  const QImage picture = markedPicture(150, 40);
  AlikeRows alike;
  alike.find(picture);
  struct Case {
    const char* what;
    QSize target;
    QPoint origin;
    QRegion parts;
  };
  QRegion scattered(QRect(0, 0, 150, 40));
  scattered -= QRect(10, 4, 100, 12);  // parts that start at rows that repeat
  QRegion strips;
  for (int x : {1, 62, 63, 64, 65, 127, 129}) strips += QRect(x, 2 + x % 5, 1 + x % 3, 30);
  const Case cases[] = {
      {"the whole picture", {150, 40}, {0, 0}, QRegion(0, 0, 150, 40)},
      {"shifted off the chunks' edges", {170, 50}, {7, 5}, QRegion(7, 5, 150, 40)},
      {"a part starting mid-chunk on a repeating row", {170, 50}, {7, 5}, QRegion(40, 13, 100, 20)},
      {"a part with holes", {150, 40}, {0, 0}, scattered},
      {"narrow strips across the chunks' edges", {150, 40}, {0, 0}, strips},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QImage target = staleTarget(c.target);
    alike.copy(target, c.parts, c.origin, picture);
    expectPlainCopy(target, picture, c.parts, c.origin);
  }
}

TEST(AlikeRows, CopiesPlainlyAPictureItHasNotCompared) {
  const QImage picture = markedPicture(150, 40);
  const QRegion parts(0, 0, 150, 40);
  AlikeRows alike;
  {
    SCOPED_TRACE("nothing compared yet");
    const QImage target = staleTarget({150, 40});
    alike.copy(target, parts, {}, picture);
    expectPlainCopy(target, picture, parts, {});
  }
  {
    SCOPED_TRACE("another picture's rows compared");
    alike.find(markedPicture(150, 41));
    const QImage target = staleTarget({150, 40});
    alike.copy(target, parts, {}, picture);
    expectPlainCopy(target, picture, parts, {});
  }
}

}  // namespace
}  // namespace velmora::chart::testing
