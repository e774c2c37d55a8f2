// Draws the program's logo (a stylised leg in mid-stride over a gait curve)
// and its desktop icons, all from the one design below.
//   velmora-icons icons DIR NAME   NAME.svg and NAME-SIZE.png for every size
//   velmora-icons logo FILE        the logo shown in the window (kept in
//                                  data/resources as PngImage_1)
// The icons are made at build time. Each size is drawn for itself: below
// 48 pixels the small joints and markers would only blur, so the small
// icons leave them out and keep their lines at least a pixel and a half wide.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <QColor>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QTextStream>

namespace {

const QColor kCurveBlue(0x1f, 0x5f, 0xd0);
const QColor kLegGreen(0x0b, 0x6e, 0x3b);
const QColor kJointYellow(0xff, 0xf5, 0x0e);
const QColor kTile(0xf0, 0xf0, 0xf0);

// The design on a 218 x 166 grid.
const QPointF kCurveKnots[] = {{10, 120}, {105, 128}, {208, 98}};
const QPointF kHip(112, 18), kKnee(86, 72), kAnkle(58, 118), kToe(88, 130);

QPainterPath gaitCurve() {
  QPainterPath curve;
  curve.moveTo(kCurveKnots[0]);
  curve.cubicTo(45, 95, 70, 150, kCurveKnots[1].x(), kCurveKnots[1].y());
  curve.cubicTo(140, 106, 160, 60, kCurveKnots[2].x(), kCurveKnots[2].y());
  return curve;
}

QPainterPath leg() {
  QPainterPath path;
  path.moveTo(kHip);
  path.lineTo(kKnee);
  path.lineTo(kAnkle);
  path.lineTo(kToe);
  return path;
}

// One stroked or filled shape of the design, in grid units.
struct Shape {
  QPainterPath path;
  QColor stroke;  // invalid: not stroked
  double width = 0.0;
  QColor fill;    // invalid: not filled
  bool detail = false;  // left out of the small icons
};

std::vector<Shape> design() {
  std::vector<Shape> shapes;
  shapes.push_back({gaitCurve(), kCurveBlue, 7.0, QColor(), false});
  for (const QPointF& knot : kCurveKnots) {
    QPainterPath dot;
    dot.addEllipse(knot, 7, 7);
    shapes.push_back({dot, kCurveBlue, 3.0, Qt::white, true});
  }
  shapes.push_back({leg(), kLegGreen, 16.0, QColor(), false});
  for (const QPointF& joint : {kHip, kKnee, kAnkle}) {
    QPainterPath dot;
    dot.addEllipse(joint, 9, 9);
    shapes.push_back({dot, kLegGreen, 2.0, kJointYellow, true});
  }
  return shapes;
}

// Where the design stands on an icon of `size` pixels: a light tile with
// rounded corners, the design centred on it.
struct IconFrame {
  QRectF tile;
  double radius;
  QRectF art;  // the 218 x 166 grid's box
};

IconFrame frameFor(double size, bool small) {
  // Small icons use nearly the whole square; their tile edge on whole pixels.
  const double inset = small ? 0.0 : size * 8.0 / 256.0;
  const QRectF tile(inset, inset, size - 2.0 * inset, size - 2.0 * inset);
  const double artWidth = size * (small ? 236.0 : 218.0) / 256.0;
  const double artHeight = artWidth * 166.0 / 218.0;
  const QRectF art((size - artWidth) / 2.0, (size - artHeight) / 2.0 + size * 5.0 / 256.0,
                   artWidth, artHeight);
  return {tile, tile.width() * 40.0 / 240.0, art};
}

QPen shapePen(const Shape& shape, double width) {
  QPen pen(shape.stroke, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  return pen;
}

void drawDesign(QPainter& p, const QRectF& box, bool small) {
  const double scale = box.width() / 218.0;
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  for (const Shape& shape : design()) {
    if (small && shape.detail) continue;
    const QPainterPath path = QTransform(scale, 0, 0, scale, box.left(), box.top()).map(shape.path);
    // On a small icon a line keeps at least a pixel and a half.
    const double width = small ? std::max(1.5, shape.width * scale) : shape.width * scale;
    p.setPen(shape.stroke.isValid() ? shapePen(shape, width) : QPen(Qt::NoPen));
    p.setBrush(shape.fill.isValid() ? QBrush(shape.fill) : QBrush(Qt::NoBrush));
    p.drawPath(path);
  }
  p.restore();
}

QImage icon(int size) {
  const bool small = size < 48;
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const IconFrame frame = frameFor(size, small);
  p.setPen(Qt::NoPen);
  p.setBrush(kTile);
  p.drawRoundedRect(frame.tile, frame.radius, frame.radius);
  drawDesign(p, frame.art, small);
  return image;
}

QString svgNumber(double value) { return QString::number(value, 'f', 2); }

QString svgPathData(const QPainterPath& path) {
  QString data;
  for (int i = 0; i < path.elementCount(); ++i) {
    const QPainterPath::Element e = path.elementAt(i);
    switch (e.type) {
      case QPainterPath::MoveToElement:
        data += QStringLiteral("M%1 %2").arg(svgNumber(e.x), svgNumber(e.y));
        break;
      case QPainterPath::LineToElement:
        data += QStringLiteral("L%1 %2").arg(svgNumber(e.x), svgNumber(e.y));
        break;
      case QPainterPath::CurveToElement: {
        const QPainterPath::Element c2 = path.elementAt(i + 1);
        const QPainterPath::Element end = path.elementAt(i + 2);
        data += QStringLiteral("C%1 %2 %3 %4 %5 %6")
                    .arg(svgNumber(e.x), svgNumber(e.y), svgNumber(c2.x), svgNumber(c2.y),
                         svgNumber(end.x), svgNumber(end.y));
        i += 2;
        break;
      }
      case QPainterPath::CurveToDataElement:
        break;
    }
  }
  return data;
}

QString svgColour(const QColor& colour) {
  return colour.isValid() ? colour.name(QColor::HexRgb) : QStringLiteral("none");
}

// The icon at 256 units as scalable vector graphics.
QString svgIcon() {
  const double size = 256.0;
  const IconFrame frame = frameFor(size, false);
  QString svg;
  QTextStream out(&svg);
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" "
         "viewBox=\"0 0 256 256\">\n"
      << "  <title>Velmora</title>\n"
      << "  <rect x=\"" << svgNumber(frame.tile.x()) << "\" y=\"" << svgNumber(frame.tile.y())
      << "\" width=\"" << svgNumber(frame.tile.width()) << "\" height=\""
      << svgNumber(frame.tile.height()) << "\" rx=\"" << svgNumber(frame.radius)
      << "\" fill=\"" << svgColour(kTile) << "\"/>\n";
  const double scale = frame.art.width() / 218.0;
  out << "  <g transform=\"translate(" << svgNumber(frame.art.left()) << " "
      << svgNumber(frame.art.top()) << ") scale(" << QString::number(scale, 'f', 6)
      << ")\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n";
  for (const Shape& shape : design()) {
    out << "    <path d=\"" << svgPathData(shape.path) << "\" fill=\"" << svgColour(shape.fill)
        << "\" stroke=\"" << svgColour(shape.stroke) << "\" stroke-width=\""
        << svgNumber(shape.width) << "\"/>\n";
  }
  out << "  </g>\n</svg>\n";
  return svg;
}

bool writeText(const QString& fileName, const QString& text) {
  QFile file(fileName);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(text.toUtf8()) >= 0;
}

int usage() {
  std::fprintf(stderr, "usage: velmora-icons icons DIR NAME | velmora-icons logo FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 2) return usage();
  const std::string mode = argv[1];
  if (mode == "logo" && argc == 3) {
    QImage logo(218, 166, QImage::Format_ARGB32);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    drawDesign(p, QRectF(0, 0, 218, 166), false);
    p.end();
    return logo.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
  }
  if (mode == "icons" && argc == 4) {
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
      const QString file = QStringLiteral("%1/%2-%3.png").arg(dir, name).arg(size);
      if (!icon(size).save(file, "PNG")) {
        std::fprintf(stderr, "velmora-icons: cannot write %s\n", qPrintable(file));
        return 1;
      }
    }
    const QString svg = QStringLiteral("%1/%2.svg").arg(dir, name);
    if (!writeText(svg, svgIcon())) {
      std::fprintf(stderr, "velmora-icons: cannot write %s\n", qPrintable(svg));
      return 1;
    }
    return 0;
  }
  return usage();
}
