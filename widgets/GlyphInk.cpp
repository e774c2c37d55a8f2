#include "widgets/GlyphInk.h"

#include <algorithm>

#include <QColor>
#include <QList>
#include <QPaintEngine>
#include <QTransform>

#include "widgets/WindowImage.h"

namespace velmora::widgets {

namespace {

// x × a / 255 per byte, rounded as the painter's pixel arithmetic has it.
inline std::uint32_t scaleBytes(std::uint32_t x, std::uint32_t a) {
  std::uint32_t low = (x & 0xff00ffu) * a;
  low = ((low + ((low >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
  std::uint32_t high = ((x >> 8) & 0xff00ffu) * a;
  high = (high + ((high >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
  return high | low;
}

QRgb* pixels(QImage& image, int y) {
  // Written without detaching them from a painter that draws on them.
  return reinterpret_cast<QRgb*>(const_cast<uchar*>(image.constScanLine(y)));
}

// A painter on `image`, whose pixel (0, 0) is `area`'s corner, as the
// target's painter draws there.
class ScratchPainter : public QPainter {
 public:
  ScratchPainter(QImage& image, const QRect& area, const InkTarget& target, QRgb colour)
      : QPainter(&image) {
    setRenderHints(renderHints(), false);
    setRenderHints(target.hints, true);
    setTransform(QTransform(target.scale, 0.0, 0.0, target.scale, -area.left(), -area.top()));
    setPen(QColor::fromRgba(colour));
  }
};

}  // namespace

std::optional<InkTarget> GlyphInk::target(QPainter& painter, const QRegion& region) {
  QImage* image = windowImage(painter);
  if (!image || (image->format() != QImage::Format_RGB32 &&
                 image->format() != QImage::Format_ARGB32_Premultiplied))
    return std::nullopt;
  if (painter.hasClipping() || painter.opacity() != 1.0 ||
      painter.compositionMode() != QPainter::CompositionMode_SourceOver)
    return std::nullopt;
  const QTransform t = painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != t.m22() || !wholePixels(t.m11()) ||
      t.m11() < 1.0 || !wholePixels(t.dx()) || !wholePixels(t.dy()))
    return std::nullopt;
  const int scale = static_cast<int>(t.m11());
  const QBrush brush = painter.pen().brush();
  if (painter.pen().style() == Qt::NoPen || brush.style() != Qt::SolidPattern ||
      brush.color().alpha() != 255)
    return std::nullopt;
  const QPoint offset(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
  QRegion clip;
  for (const QRect& rect : region)
    clip += QRect(rect.topLeft() * scale, rect.size() * scale).translated(offset);
  clip &= image->rect();
  if (const QRegion system = painter.paintEngine()->systemClip(); !system.isEmpty())
    clip &= system;
  return InkTarget{image, scale, offset, clip, brush.color().rgba(), painter.renderHints()};
}

bool GlyphInk::make(const QList<QGlyphRun>& glyphs, QPointF origin, const QRect& area,
                    const InkTarget& target, const std::function<void(QPainter&)>& draw) {
  tried_ = true;
  made_ = false;
  scale_ = target.scale;
  colour_ = target.colour;
  format_ = target.image->format();
  hints_ = target.hints;
  layers_.clear();
  if (area.isEmpty() || glyphs.isEmpty()) return false;
  // The ink is worked out at one place and blended at another, whole pixels
  // away: the glyphs' places must move by exactly that, so they must fall
  // on the layout's own grid of 64ths of a pixel, where moving a place by
  // whole pixels loses nothing.
  const auto onGrid = [](double v) { return wholePixels(v * 64.0); };
  for (const QGlyphRun& run : glyphs) {
    if (run.overline() || run.underline() || run.strikeOut() ||
        run.glyphIndexes().size() != run.positions().size())
      return false;
    for (const QPointF& position : run.positions())
      if (!onGrid(origin.x() + position.x()) || !onGrid(origin.y() + position.y())) return false;
  }
  const QImage::Format format = format_;
  const std::size_t width = static_cast<std::size_t>(area.width());
  const std::size_t size = width * static_cast<std::size_t>(area.height());

  // Each glyph alone, white over black, which leaves its coverage in every
  // channel: a pixel's coverages in the order of the glyphs, one layer for
  // each glyph that reaches it (two glyphs of a line may share a pixel).
  // Each is read within its box and the box made black again; a glyph that
  // reached past its box would leave ink the check below finds.
  std::vector<std::vector<std::uint8_t>> layers;
  std::vector<std::uint8_t> depth(size, 0);
  QImage scratch(area.size(), format);
  scratch.fill(Qt::black);
  ScratchPainter white(scratch, area, target, 0xffffffffu);
  for (const QGlyphRun& run : glyphs) {
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < indexes.size(); ++i) {
      QGlyphRun glyph = run;
      glyph.setGlyphIndexes({indexes[i]});
      glyph.setPositions({positions[i]});
      const QRectF reach = run.rawFont().boundingRect(indexes[i]).translated(origin + positions[i]);
      const QRect box = QRectF(reach.topLeft() * target.scale, reach.size() * target.scale)
                            .translated(-QPointF(area.topLeft()))
                            .toAlignedRect()
                            .adjusted(-2, -2, 2, 2) &
                        scratch.rect();
      if (box.isEmpty()) continue;
      white.drawGlyphRun(origin, glyph);
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
          QRgb& pixel = pixels(scratch, y)[x];
          const int covered = qBlue(pixel);
          if (covered == 0) continue;
          pixel = 0xff000000u;
          // Nothing may reach the area's edge: the glyphs could reach past it.
          if (y == 0 || x == 0 || y == area.height() - 1 || x == area.width() - 1) return false;
          const std::size_t at = static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x);
          if (depth[at] == layers.size()) layers.emplace_back(size, 0);
          layers[depth[at]++][at] = static_cast<std::uint8_t>(covered);
        }
    }
  }
  if (layers.empty()) return false;

  for (const std::vector<std::uint8_t>& coverage : layers) {
    Layer& layer = layers_.emplace_back();
    for (int y = 0; y < area.height(); ++y) {
      const std::uint8_t* row = coverage.data() + static_cast<std::size_t>(y) * width;
      int from = 0;
      int to = area.width();
      while (from < to && row[from] == 0) ++from;
      while (to > from && row[to - 1] == 0) --to;
      if (from == to) continue;
      layer.rows.push_back(Row{area.top() + y, area.left() + from, to - from, layer.ink.size()});
      for (int x = from; x < to; ++x) {
        const std::uint32_t covered = row[x];
        layer.ink.push_back(scaleBytes(target.colour, covered));
        layer.keep.push_back((255u - covered) * 0x01010101u);
      }
    }
  }

  // The line in its colour over noise, drawn as it is drawn and blended
  // from the ink, pixel for pixel.
  QImage under(area.size(), format);
  std::uint32_t noise = 0x9e3779b9u;  // xorshift: every byte value, cheaply
  for (int y = 0; y < area.height(); ++y)
    for (int x = 0; x < area.width(); ++x) {
      noise ^= noise << 13;
      noise ^= noise >> 17;
      noise ^= noise << 5;
      pixels(under, y)[x] = 0xff000000u | noise;
    }
  QImage drawn = under.copy();
  {
    ScratchPainter painter(drawn, area, target, target.colour);
    draw(painter);
  }
  blend(InkTarget{&under, target.scale, -area.topLeft(), QRegion(under.rect()), target.colour,
                  target.hints});
  if (under != drawn) {
    layers_.clear();
    return false;
  }
  made_ = true;
  return true;
}

bool GlyphInk::triedFor(const InkTarget& target) const {
  return tried_ && scale_ == target.scale && colour_ == target.colour &&
         format_ == target.image->format() && hints_ == target.hints;
}

void GlyphInk::blend(const InkTarget& target) const {
  for (const Layer& layer : layers_)
    for (const QRect& rect : target.clip) {
      const int top = rect.top() - target.offset.y();
      const int bottom = rect.bottom() - target.offset.y();
      const int left = rect.left() - target.offset.x();
      const int right = rect.right() + 1 - target.offset.x();
      auto row = std::lower_bound(layer.rows.begin(), layer.rows.end(), top,
                                  [](const Row& r, int y) { return r.y < y; });
      for (; row != layer.rows.end() && row->y <= bottom; ++row) {
        const int from = std::max(row->x, left);
        const int to = std::min(row->x + row->length, right);
        if (from >= to) continue;
        const std::size_t first = row->first + static_cast<std::size_t>(from - row->x);
        auto* bytes = reinterpret_cast<std::uint8_t*>(
            pixels(*target.image, row->y + target.offset.y()) + target.offset.x() + from);
        const auto* ink = reinterpret_cast<const std::uint8_t*>(layer.ink.data() + first);
        const auto* keep = reinterpret_cast<const std::uint8_t*>(layer.keep.data() + first);
        // Byte by byte what scaleBytes does four bytes at a time.
        const std::size_t count = static_cast<std::size_t>(to - from) * sizeof(QRgb);
        for (std::size_t i = 0; i < count; ++i) {
          const auto scaled = static_cast<std::uint16_t>(bytes[i] * keep[i]);
          bytes[i] = static_cast<std::uint8_t>(ink[i] + ((scaled + (scaled >> 8) + 0x80u) >> 8));
        }
      }
    }
}

}  // namespace velmora::widgets
