// Which stretches of each row of a kept picture repeat the row above them.
// Most of a chart's rows do: the plot's white and its vertical grid lines,
// the background round it. Copying the picture into the window, such a
// stretch is taken from the row just written above it, still in the cache,
// so that only what differs is read from the picture in memory, and a
// whole-window copy costs little more than writing the window once.
#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRegion>

namespace velmora::chart {

class AlikeRows {
 public:
  // Stretches are compared in chunks of this many pixels.
  static constexpr int kChunk = 64;

  // Compares each row of `picture` (RGB32 or premultiplied ARGB32) with the
  // row above it.
  void find(const QImage& picture);
  // Forgets the picture: copy() needs find() again.
  void clear();
  bool known() const { return known_; }

  // Whether chunk `chunk` of row `y` is the same as in row y - 1.
  bool alikeAbove(int y, int chunk) const {
    return (bits_[static_cast<std::size_t>(y) * wordsPerRow_ + chunk / 64] >> (chunk % 64)) & 1u;
  }

  // Copies `picture`, the one last given to find() (or plainly, another), into `target` within
  // `parts` (target pixels, inside the picture once shifted by `origin`):
  // the picture's pixel (x, y) goes to (x + origin.x(), y + origin.y()).
  void copy(const QImage& target, const QRegion& parts, QPoint origin, const QImage& picture) const;

 private:
  bool known_ = false;
  int width_ = 0;
  int height_ = 0;
  int wordsPerRow_ = 0;
  std::vector<std::uint64_t> bits_;
};

}  // namespace velmora::chart
