// Times the window's work on the real objects: the spline tables, one step
// of each slider, the gait-cycle round trip, and whole paints through the
// backing store. Runs on Qt's offscreen platform. `--scale=2` runs the paints
// at a device-pixel ratio of 2 instead (Qt's scale factor for the whole
// process, the one way the offscreen backing store follows a ratio).
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QBackingStore>
#include <QByteArray>
#include <QEventLoop>
#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QImage>

#include "app/VelmoraApplication.h"
#include "chart/CoverageRaster.h"
#include "chart/StrokeGeometry.h"
#include "ui/Unit1.h"

namespace {

using velmora::ui::Form1;

// Everything pending, paints included; a paint may move the hint label,
// which asks for one more.
void settle() {
  for (int round = 0; round < 4; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

int paints = 0;  // paints finished since the window was made

// The pictures a benchmark starts from.
enum class Picture {
  StartUp,  // as shown after start-up, nothing resampled
  Linear100,
  Spline100,
  Linear3,
  Spline3,
  Busiest,  // N = 100, spline, "Point #" checked
};

// A fresh window in the given picture, shown at `width` x `height` logical
// pixels.
void makeWindow(Picture picture, int width = 1000, int height = 600) {
  delete Form1;
  Form1 = nullptr;
  velmora::ui::createMainWindow();
  auto& model = Form1->Chart1->model();
  model.OnAfterDraw = [handler = model.OnAfterDraw] {
    if (handler) handler();
    ++paints;
  };

  Form1->setGeometry(10, 10, width, height);
  Form1->show();
  settle();

  switch (picture) {
    case Picture::StartUp: break;
    case Picture::Linear100: Form1->TrackBar2->setValue(100.0f); break;
    case Picture::Linear3: Form1->TrackBar2Click(Form1->TrackBar2); break;
    case Picture::Spline100:
    case Picture::Busiest:
      Form1->TrackBar2->setValue(100.0f);
      Form1->Switch1->setOn(true);
      if (picture == Picture::Busiest) Form1->CheckBox2->setChecked(true);
      break;
    case Picture::Spline3: Form1->Switch1->setOn(true); break;
  }
  settle();
  paints = 0;
}

bool rightRatio(benchmark::State& state, int ratio) {
  const QImage* store = dynamic_cast<QImage*>(Form1->backingStore()->paintDevice());
  if (Form1->devicePixelRatio() == ratio && store && store->devicePixelRatio() == ratio &&
      store->width() >= Form1->width() * ratio)
    return true;
  state.SkipWithError("the window is not at the wanted device-pixel ratio");
  return false;
}

void BM_Splines(benchmark::State& state) {
  makeWindow(Picture::StartUp);
  for (auto _ : state) {
    Form1->Splines();
    benchmark::ClobberMemory();
  }
  benchmark::DoNotOptimize(velmora::ui::slowCurve[6100]);
}

// One change of the Points slider within the same whole N, so that each step
// resamples and refills the series at that N (the paint is not included).
void BM_PointsStep(benchmark::State& state, bool spline, int n) {
  makeWindow(spline ? (n == 3 ? Picture::Spline3 : Picture::Spline100)
                    : (n == 3 ? Picture::Linear3 : Picture::Linear100));
  const float low = n == 100 ? 99.5f : 3.5f;
  const float high = n == 100 ? 100.0f : 3.0f;
  bool flip = false;
  for (auto _ : state) {
    Form1->TrackBar2->setValue(flip ? high : low);
    flip = !flip;
  }
  state.counters["N"] = n;
  state.counters["fastNorm"] = Form1->Series3->count();
  QCoreApplication::processEvents();
}

void BM_StretchStep(benchmark::State& state) {
  makeWindow(Picture::Spline100);
  bool flip = false;
  for (auto _ : state) {
    Form1->TrackBar1->setValue(flip ? 40.0f : 41.0f);
    flip = !flip;
  }
  QCoreApplication::processEvents();
}

// Into cycle mode and back, after a resampling at N = 100.
void BM_CycleRoundTrip(benchmark::State& state) {
  makeWindow(Picture::Linear100);
  for (auto _ : state) {
    Form1->CheckBox1->setChecked(true);
    Form1->CheckBox1->setChecked(false);
  }
  QCoreApplication::processEvents();
}

// A whole paint of the window, synchronously through its backing store.
// Cold: the layout is renewed first, so everything is laid out and drawn
// anew, as after a resize, a zoom or a stretch. Warm: nothing changed since
// the last paint, as when the window is uncovered.
void BM_Paint(benchmark::State& state, Picture picture, int width, int height, int ratio,
              bool cold) {
  makeWindow(picture, width, height);
  if (!rightRatio(state, ratio)) return;
  auto& model = Form1->Chart1->model();
  for (auto _ : state) {
    if (cold) model.layoutChanged();
    Form1->Chart1->repaint();
  }
  state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
  state.counters["device_px"] = static_cast<double>(width) * ratio * height * ratio;
}

// What a person sees while dragging the Points slider: one step to the next
// whole N (99, 100, 99, ...) and the paint it causes.
void BM_InteractionFrame(benchmark::State& state, bool spline, int width, int height, int ratio) {
  makeWindow(spline ? Picture::Busiest : Picture::Linear100, width, height);
  if (!rightRatio(state, ratio)) return;
  bool flip = false;
  for (auto _ : state) {
    Form1->TrackBar2->setValue(flip ? 100.0f : 99.0f);
    flip = !flip;
    QCoreApplication::sendPostedEvents();
  }
  state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}

// Dragging the Stretch slider: a new layout at every step, so every frame is
// drawn whole.
void BM_StretchFrame(benchmark::State& state, int width, int height, int ratio) {
  makeWindow(Picture::Busiest, width, height);
  if (!rightRatio(state, ratio)) return;
  bool flip = false;
  for (auto _ : state) {
    Form1->TrackBar1->setValue(flip ? 40.0f : 41.0f);
    flip = !flip;
    QCoreApplication::sendPostedEvents();
  }
  state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
}

// The other frames a person causes, each a real event through the window
// and the paint it causes, going back and forth so that every frame changes.
enum class Frame { Wheel, Pan, Legend, Hover, Cycle };

void sendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button,
               Qt::MouseButtons held) {
  QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

void BM_Frame(benchmark::State& state, Frame frame, int width, int height, int ratio) {
  makeWindow(Picture::Busiest, width, height);
  if (!rightRatio(state, ratio)) return;
  auto* chart = Form1->Chart1;
  const auto& layout = *chart->lastLayout();
  const QPointF centre = layout.plot.center();
  // Two normalised points of the fast curve, for the pointer to rest on.
  const auto& yMap = layout.map(velmora::chart::AxisId::Left);
  const auto& xMap = layout.map(velmora::chart::AxisId::Bottom);
  const auto pointAt = [&](int i) {
    return QPointF(xMap.toPixel(Form1->Series3->xValue(i)), yMap.toPixel(Form1->Series3->yValue(i)));
  };
  const QPointF first = pointAt(40), second = pointAt(41);
  const QPointF legendRow = layout.legendRows.at(2).row.center();
  if (frame == Frame::Pan)
    sendMouse(chart, QEvent::MouseButtonPress, centre, Qt::RightButton, Qt::RightButton);
  settle();
  paints = 0;
  bool flip = false;
  for (auto _ : state) {
    switch (frame) {
      case Frame::Wheel: {
        // Steps in and out do not cancel (a tenth of the span each way), so
        // alternate steps would creep towards an ever closer view with the
        // curves beyond the plot. Each timed step zooms in from the view
        // as reset, which is put back untimed.
        QWheelEvent wheel(centre, chart->mapToGlobal(centre), QPoint(), QPoint(0, 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(chart, &wheel);
        QCoreApplication::sendPostedEvents();
        state.PauseTiming();
        const int timedPaints = paints;
        Form1->Chart1->model().UndoZoom();
        QCoreApplication::sendPostedEvents();
        paints = timedPaints;
        state.ResumeTiming();
        break;
      }
      case Frame::Pan:
        sendMouse(chart, QEvent::MouseMove, centre + QPointF(flip ? 0 : 4, flip ? 0 : 3),
                  Qt::NoButton, Qt::RightButton);
        break;
      case Frame::Legend:
        sendMouse(chart, QEvent::MouseButtonPress, legendRow, Qt::LeftButton, Qt::LeftButton);
        sendMouse(chart, QEvent::MouseButtonRelease, legendRow, Qt::LeftButton, Qt::NoButton);
        break;
      case Frame::Hover:
        sendMouse(chart, QEvent::MouseMove, flip ? first : second, Qt::NoButton, Qt::NoButton);
        break;
      case Frame::Cycle:
        Form1->CheckBox1->setChecked(!flip);
        break;
    }
    flip = !flip;
    QCoreApplication::sendPostedEvents();
  }
  if (frame == Frame::Pan)
    sendMouse(chart, QEvent::MouseButtonRelease, centre, Qt::RightButton, Qt::NoButton);
  state.counters["paints"] = benchmark::Counter(paints, benchmark::Counter::kAvgIterations);
  state.counters["device_px"] = static_cast<double>(width) * ratio * height * ratio;
}

// The coverage of one curve's outline as a frame at 1000 x 600 works it
// out: a line two pixels wide swinging across the plot like a joint angle
// over a cycle, flattened to a point every pixel and a half.
void BM_CurveCoverage(benchmark::State& state) {
  QPolygonF line;
  for (double x = 60.0; x < 940.0; x += 1.5)
    line << QPointF(x, 300.0 + 180.0 * std::sin(x / 140.0) + 40.0 * std::sin(x / 37.0));
  QPolygonF outline;
  velmora::chart::smoothLineOutline(line, 2.0, outline);
  velmora::chart::CoverageRaster raster;
  std::vector<velmora::chart::CoverageSpan> spans;
  const QRect bounds(50, 40, 900, 520);
  for (auto _ : state) {
    raster.rasterise(outline.constData(), static_cast<int>(outline.size()), bounds, spans);
    benchmark::DoNotOptimize(spans.data());
  }
  state.counters["spans"] = static_cast<double>(spans.size());
}

// The floor under the frames of a size: one copy of a picture of that many
// device pixels in memory, as this machine manages it during the run (it
// varies with what else the machine is doing). A 1000 x 600 picture is
// just larger than a core's cache here, so its frames feel the memory too.
void BM_CopyFrame(benchmark::State& state, int width, int height) {
  QImage from(width, height, QImage::Format_RGB32);
  from.fill(Qt::white);
  QImage to(from.size(), from.format());
  to.fill(Qt::black);
  for (auto _ : state) {
    std::memcpy(to.bits(), from.constBits(), static_cast<std::size_t>(from.sizeInBytes()));
    benchmark::ClobberMemory();
  }
}

void registerAll(int ratio) {
  using benchmark::kMicrosecond;
  using benchmark::kMillisecond;
  struct PaintCase {
    const char* name;
    Picture picture;
    int width, height, ratio;
  };
  const PaintCase paintCases[] = {
      {"1000x600/startup", Picture::StartUp, 1000, 600, 1},
      {"1000x600/busiest", Picture::Busiest, 1000, 600, 1},
      // A 4K screen at 200 %: 3840 x 2160 device pixels.
      {"3840x2160@2/startup", Picture::StartUp, 1920, 1080, 2},
      {"3840x2160@2/busiest", Picture::Busiest, 1920, 1080, 2},
      // A 3840 x 2160 window at 200 %: four times the pixels again.
      {"window3840x2160@2/busiest", Picture::Busiest, 3840, 2160, 2},
  };
  for (const PaintCase& c : paintCases) {
    if (c.ratio != ratio) continue;
    for (bool cold : {true, false})
      benchmark::RegisterBenchmark((std::string(cold ? "Paint/" : "Repaint/") + c.name).c_str(),
                                   BM_Paint, c.picture, c.width, c.height, c.ratio, cold)
          ->Unit(kMillisecond);
  }
  const std::pair<const char*, Frame> frames[] = {{"Wheel", Frame::Wheel},
                                                   {"Pan", Frame::Pan},
                                                   {"Legend", Frame::Legend},
                                                   {"Hover", Frame::Hover},
                                                   {"Cycle", Frame::Cycle}};
  for (const auto& [name, frame] : frames) {
    const std::string size = ratio == 2 ? "@2/3840x2160" : "/1000x600";
    benchmark::RegisterBenchmark((std::string(name) + "Frame" + size).c_str(), BM_Frame, frame,
                                 ratio == 2 ? 1920 : 1000, ratio == 2 ? 1080 : 600, ratio)
        ->Unit(kMillisecond);
  }
  if (ratio == 2) {
    benchmark::RegisterBenchmark("Floor/CopyFrame/3840x2160", BM_CopyFrame, 3840, 2160)
        ->Unit(kMillisecond);
    for (bool spline : {true, false})
      benchmark::RegisterBenchmark(
          (std::string("InteractionFrame@2/3840x2160/") + (spline ? "spline" : "linear")).c_str(),
          BM_InteractionFrame, spline, 1920, 1080, 2)
          ->Unit(kMillisecond);
    benchmark::RegisterBenchmark("StretchFrame@2/3840x2160", BM_StretchFrame, 1920, 1080, 2)
        ->Unit(kMillisecond);
  }
  if (ratio != 1) return;

  benchmark::RegisterBenchmark("Floor/CopyFrame/1000x600", BM_CopyFrame, 1000, 600)
      ->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("Splines", BM_Splines)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("CurveCoverage/1000x600", BM_CurveCoverage)->Unit(kMicrosecond);
  for (bool spline : {false, true})
    for (int n : {100, 3}) {
      const std::string name = std::string("PointsStep/") + (spline ? "spline" : "linear") +
                               "/N:" + std::to_string(n);
      benchmark::RegisterBenchmark(name.c_str(), BM_PointsStep, spline, n)->Unit(kMicrosecond);
    }
  benchmark::RegisterBenchmark("StretchStep", BM_StretchStep)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("CycleRoundTrip/N:100", BM_CycleRoundTrip)->Unit(kMicrosecond);

  benchmark::RegisterBenchmark("InteractionFrame/1000x600/spline", BM_InteractionFrame, true,
                               1000, 600, 1)
      ->Unit(kMillisecond);
  benchmark::RegisterBenchmark("InteractionFrame/1000x600/linear", BM_InteractionFrame, false,
                               1000, 600, 1)
      ->Unit(kMillisecond);
  benchmark::RegisterBenchmark("StretchFrame/1000x600", BM_StretchFrame, 1000, 600, 1)
      ->Unit(kMillisecond);
  // How a Points frame grows with the picture: the same step at larger
  // windows, all at a ratio of 1.
  for (const auto& [w, h] : {std::pair{1000, 600}, std::pair{1920, 1080}, std::pair{2560, 1440},
                             std::pair{3840, 2160}}) {
    const std::string name = "Scaling/PointsFrame/" + std::to_string(w) + "x" + std::to_string(h);
    benchmark::RegisterBenchmark(name.c_str(), BM_InteractionFrame, true, w, h, 1)
        ->Unit(kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Our own flag goes before Google Benchmark sees the arguments.
  int ratio = 1;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--scale=", 8) == 0)
      ratio = std::atoi(argv[i] + 8);
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  if (ratio != 1 && ratio != 2) {
    std::fprintf(stderr, "velmora_bench: --scale is 1 or 2\n");
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("QT_SCALE_FACTOR", QByteArray::number(ratio));
  int qtArgc = 1;

  velmora::prepareApplication();
  velmora::VelmoraApplication application(qtArgc, argv);

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  registerAll(ratio);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  delete Form1;
  Form1 = nullptr;
  return 0;
}
