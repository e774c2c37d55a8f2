// The form's layout: the window, the chart with its axes and series, and the
// control panel, built as the window is created. Binding the handlers comes
// last, so that loading the layout runs none of them.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>

#include "ui/Unit1.h"
#include "ui/WindowPlacement.h"
#include "widgets/PlainLabel.h"

namespace velmora::ui {

namespace {

using chart::Argb;
using chart::AxisId;
using chart::SeriesKind;

// The panel's column below the legend, and the logo's corner.
constexpr double kPanelColumnWidth = 207.0;
// Both go into the chart's style in createChart: the column width as the legend's least width, so
// the legend is at least as wide as the controls placed below it, and the margin as the chart's
// left margin beside the logo.
constexpr double kLogoMargin = 43.0;

// Returns a default font whose size is set in pixels, not points, so text keeps its size against
// the pixel geometry the panel is laid out in.
QFont pixelFont(int pixelSize) {
  QFont font;
  font.setPixelSize(pixelSize);
  return font;
}

}  // namespace

// The steps run in this order because each uses what came before: series and axes go into the
// chart's model, the panel's controls are children of Chart1, and the lenses read those controls.
// bindEvents runs last so that no state set while building fires a handler.
TForm1::TForm1() {
  setWindowTitle(QStringLiteral("Velmora"));
  // The client area at its stored place on the screen.
  setGeometry(360, 180, 1000, 600);
  createChart();
  createSeries();
  createAxes();
  createPanel();
  // lenses_ owns the lenses; the chart gets only the raw pointer, to draw them as its overlay.
  lenses_ = std::make_unique<TeachingLenses>(*this);
  Chart1->addOverlay(lenses_.get());
  bindEvents();
}

TForm1::~TForm1() = default;

// The width is the largest of three needs, each measured on the current layout: the hint beside
// the legend, the centred title clear of the logo, and a plot of at least kSmallestPlot pixels
// beside the legend. The height keeps the panel's column above the footer. It reads the window's
// present size and the controls' present geometry, so its result follows them.
QSize TForm1::minimumClientSize() const {
  const auto& model = Chart1->model();
  // Laid out at the window's present size, which supplies the legend's width and the plot's left
  // edge.
  const chart::ChartLayout layout = chart::computeLayout(model, QSizeF(width(), height()));
  const double legendWidth = layout.legendRect.width();
  // The legend stands kLegendRightMargin from the right edge; the plot and
  // the hint keep kSeparation from it.
  constexpr double kLegendRightMargin = 7.0;
  constexpr double kSeparation = 8.0;
  constexpr double kSmallestPlot = 200.0;
  // The hint sits at the plot's top-left corner, left of the legend.
  const double hintRight = layout.plot.left() + 8.0 + Label7->width();
  const double byHint = hintRight + kSeparation + legendWidth + kLegendRightMargin;
  // The title is centred on the chart, right of the logo.
  const double titleAdvance =
      QFontMetricsF(layout.titleFont).horizontalAdvance(layout.titleText);
  // A centred title needs the same clearance on both sides. The logo's right edge plus one is its
  // first free column, and 4 pixels of gap are added. With the logo at 8,8 and 57 wide, right() is
  // 64, so byTitle is 2 × 69 = 138 plus the title's advance.
  const double byTitle = 2.0 * (Image1->geometry().right() + 1.0 + 4.0) + titleAdvance;
  // A usable plot between the left axis and the legend.
  const double byPlot = layout.plot.left() + kSmallestPlot + 14.0 + legendWidth + kLegendRightMargin;
  // The panel's column keeps its place from the top; what is anchored to the
  // bottom edge stays below it.
  int columnBottom = 0;
  // This list has to match the controls anchored only to the right in createPanel, whose tops stay
  // fixed. bottom() is the last row inside a widget, so adding one gives the first row below it.
  for (const QWidget* control : std::initializer_list<const QWidget*>{
           CheckBox2, Label1, TrackBar1, Label2, Label5, TrackBar2, CheckBox3, Label3, Switch1,
           Label4, CheckBox1})
    columnBottom = std::max(columnBottom, control->geometry().bottom() + 1);
  // Label6 is anchored to the bottom, so its distance from the bottom edge is the same at any
  // height: at 600 high, with Label6 at 576, it is 24.
  const int footer = height() - Label6->geometry().top();
  // With the constructor's geometry, CheckBox1 (at 496 and 30 high) is lowest, so columnBottom is
  // 526 and the height needed is 526 + 8 + 24 = 558.
  const int byColumn = columnBottom + static_cast<int>(kSeparation) + footer;
  // The width is rounded up, so a fractional need such as 487.3 becomes 488 and nothing is cut by
  // a pixel.
  return QSize(static_cast<int>(std::ceil(std::max({byHint, byTitle, byPlot}))), byColumn);
}

// Only the first show does the work, guarded by shownBefore_. It sets the minimum size from the
// placed controls and moves the window so its frame lies within the available area of the screen
// under its centre. When no screen is under the centre, the widget's own screen is used; with
// neither, the window stays where it is.
void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownBefore_) return;
  shownBefore_ = true;
  setMinimumSize(minimumClientSize());
  const QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
  if (!screen) screen = this->screen();
  if (!screen) return;
  const QPoint place = placeInside(frameGeometry(), screen->availableGeometry());
  // Moves only when placeInside returns a different corner, so a window already on screen gets no
  // move.
  if (place != frameGeometry().topLeft()) move(place);
}

// Chart1 is resized to the new client size before the base handler runs; the panel's controls are
// children of Chart1, and anchors_ is built on it.
void TForm1::resizeEvent(QResizeEvent* event) {
  Chart1->setGeometry(0, 0, event->size().width(), event->size().height());
  QWidget::resizeEvent(event);
}

// The chart gets the same 1000 by 600 size the constructor gives the window, so the panel's fixed
// geometry matches it before the first resize event.
void TForm1::createChart() {
  Chart1 = new chart::ChartWidget(this);
  Chart1->setObjectName(QStringLiteral("Chart1"));
  Chart1->setGeometry(0, 0, 1000, 600);
  chart::ChartStyle style;
  style.title = "Gait curves at fast and slow speed            ";
  style.titleFontSize = 18;
  style.titleBold = true;
  style.titleColour = kBlack;
  style.legendFontSize = 15;
  style.legendVertSpacing = 10;
  // The panel's column stands below the legend and the logo in the top-left
  // corner: the chart leaves them their room.
  style.legendMinWidth = kPanelColumnWidth;
  style.leftMargin = kLogoMargin;
  // The style is built whole and handed over in one call; fields not set keep ChartStyle's
  // defaults.
  Chart1->model().setStyle(style);
}

// Fast curves use the bottom axis in blue and slow curves the top axis in green; each SeriesN
// field keeps the reference addSeries returns.
void TForm1::createSeries() {
  auto& model = Chart1->model();
  // Series order is drawing order: curves over the sample diamonds,
  // normalised points over the curves, point numbers over everything.
  Series1 = &model.addSeries("Series1", "Fast gait", SeriesKind::Point, AxisId::Bottom, kBlue);
  Series2 = &model.addSeries("Series2", "Slow gait", SeriesKind::Point, AxisId::Top, kGreen);
  Series5 = &model.addSeries("Series5", "LinearFast", SeriesKind::FastLine, AxisId::Bottom, kBlue);
  Series6 = &model.addSeries("Series6", "LinearSlow", SeriesKind::FastLine, AxisId::Top, kGreen);
  Series7 = &model.addSeries("Series7", "SplineFast", SeriesKind::Curve, AxisId::Bottom, kBlue);
  Series8 = &model.addSeries("Series8", "SplineSlow", SeriesKind::Curve, AxisId::Top, kGreen);
  Series3 = &model.addSeries("Series3", "Normalised Fast", SeriesKind::Line, AxisId::Bottom, kBlue);
  Series4 = &model.addSeries("Series4", "Normalised Slow", SeriesKind::Line, AxisId::Top, kGreen);
  // The four series from here on pass no colour, leaving it to the model.
  Series9 = &model.addSeries("Series9", "FastLastPoint", SeriesKind::Point, AxisId::Bottom,
                             std::nullopt);
  Series10 = &model.addSeries("Series10", "SlowLastPoint", SeriesKind::Point, AxisId::Top,
                              std::nullopt);
  Series11 = &model.addSeries("Series11", "KeepBottomAxisOn", SeriesKind::Point, AxisId::Bottom,
                              std::nullopt);
  Series12 = &model.addSeries("Series12", "KeepTopAxisOn", SeriesKind::Point, AxisId::Top,
                              std::nullopt);

  chart::MarkerStyle diamond;
  diamond.visible = true;
  diamond.shape = chart::MarkerShape::Diamond;
  diamond.halfWidth = 5;
  // A half-height of 9 against a half-width of 5 makes the diamonds taller than wide.
  diamond.halfHeight = 9;
  diamond.outlineVisible = false;
  Series1->setMarker(diamond);
  Series2->setMarker(diamond);

  // The two normalised series differ only in their marker's fill; the outline takes each series'
  // own colour, read after addSeries has set it.
  const std::pair<chart::Series*, Argb> normalised[] = {{Series3, 0xFFFFFFFF},
                                                         {Series4, 0xFFFFF50E}};
  for (const auto& [series, fill] : normalised) {
    series->setLine({true, true, 2});
    chart::MarkerStyle circle;
    circle.visible = true;
    circle.shape = chart::MarkerShape::Circle;
    circle.halfWidth = 4;
    circle.halfHeight = 4;
    circle.fill = fill;
    circle.outline = series->colour();
    circle.outlineWidth = 1;
    series->setMarker(circle);
  }
  // The linear and spline curves have no legend row. With Series9 to Series12 also left out, the
  // legend holds only Series1 to Series4, the four rows the 1 to 4 keys act on.
  for (chart::Series* curve : {Series5, Series6, Series7, Series8}) {
    curve->setLine({true, false, 2});
    curve->setShowInLegend(false);
  }
  const std::pair<chart::Series*, chart::MarkerShape> numbers[] = {
      {Series9, chart::MarkerShape::Triangle}, {Series10, chart::MarkerShape::DownTriangle}};
  // Markers stay hidden so only the marks show, each on a callout 16 long; the shapes are set even
  // though the markers are not drawn.
  for (const auto& [series, shape] : numbers) {
    chart::MarkerStyle hidden;
    hidden.visible = false;
    hidden.shape = shape;
    hidden.halfWidth = 10;
    hidden.halfHeight = 10;
    series->setMarker(hidden);
    chart::MarksStyle marks;
    marks.visible = true;
    marks.calloutLength = 16;
    series->setMarks(marks);
    series->setShowInLegend(false);
  }
  // Series11 and Series12 keep the marker the model gave them, only made visible, and stay out of
  // the legend.
  for (chart::Series* keeper : {Series11, Series12}) {
    chart::MarkerStyle marker = keeper->marker();
    marker.visible = true;
    keeper->setMarker(marker);
    keeper->setShowInLegend(false);
  }
}

// Bounds are set before styles. The left axis spans -15 to 15 degrees, and both horizontal axes
// span 0 to 70, so the fast and slow series share one sample range.
void TForm1::createAxes() {
  auto& model = Chart1->model();
  chart::AxisStyle left;
  left.increment = 5.0;
  left.labelsSize = 20;
  left.title = "Angle (degrees)";
  left.titleRotated = true;
  left.titleSize = 21;
  left.grid = false;
  left.minorGrid = false;
  left.minorTickCount = 3;

  chart::AxisStyle bottom;
  bottom.title = "Samples";
  bottom.titleSize = 20;
  bottom.minorGrid = true;
  bottom.minorGridColour = 0xFFD8E4E3;

  chart::AxisStyle top;
  top.minorGrid = true;
  top.minorGridColour = 0xFFDEDEDE;

  // Settings the bottom and top axes share, written once through pointers to the local styles
  // before those styles are handed over.
  for (chart::AxisStyle* horizontal : {&bottom, &top}) {
    horizontal->increment = 10.0;
    horizontal->labelsSeparation = 0;
    horizontal->minorTickCount = 9;
  }
  // Every axis gets the same label and title font sizes, on top of the per-axis fields set above.
  for (chart::AxisStyle* axis : {&left, &bottom, &top}) {
    axis->labelFontSize = 14;
    axis->titleFontSize = 15;
  }
  model.LeftAxis().setBoundsOrdered(-15.0, 15.0);
  model.LeftAxis().setStyle(left);
  model.BottomAxis().setBoundsOrdered(0.0, 70.0);
  model.BottomAxis().setStyle(bottom);
  model.TopAxis().setBoundsOrdered(0.0, 70.0);
  model.TopAxis().setStyle(top);
}

// Each helper creates its control as a child of Chart1, so it sits over the chart and is deleted
// with it. Each control is placed at geometry laid out for the 1000 by 600 client area; the
// anchors set below keep those places as the window resizes.
void TForm1::createPanel() {
  auto label = [this](const char* name, const QString& text, QRect geometry, int pixelSize) {
    auto* result = new widgets::PlainLabel(text, Chart1);
    result->setObjectName(QString::fromLatin1(name));
    result->setGeometry(geometry);
    result->setFont(pixelFont(pixelSize));
    result->setWordWrap(true);
    // Labels let the mouse through to the chart under them.
    result->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = result->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, Qt::black);
    // Disabled controls are drawn at 60 % opacity.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0, 0, 0, 153));
    result->setPalette(palette);
    return result;
  };
  auto checkBox = [this](const char* name, const QString& text, QRect geometry, int pixelSize) {
    auto* result = new widgets::CheckBox(Chart1);
    result->setObjectName(QString::fromLatin1(name));
    result->setText(text);
    result->setTextPixelSize(pixelSize);
    result->setGeometry(geometry);
    result->setAccessibleName(text);
    return result;
  };
  auto slider = [this](const char* name, Qt::Orientation orientation, QRect geometry, float minimum,
                       float maximum, float value) {
    auto* result = new widgets::FloatSlider(orientation, Chart1);
    result->setObjectName(QString::fromLatin1(name));
    result->setGeometry(geometry);
    result->setRange(minimum, maximum);
    result->setValue(value);
    return result;
  };

  Image1 = new widgets::PictureBox(Chart1);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(8, 8, 57, 57);
  Image1->setAccessibleName(QStringLiteral("Velmora logo"));

  // The hint stays on one line and is sized to its text; minimumClientSize reads this width.
  Label7 = label("Label7", QStringLiteral("Label7"), QRect(88, 80, 120, 17), 12);
  Label7->setWordWrap(false);
  Label7->adjustSize();

  CheckBox2 = checkBox("CheckBox2", QStringLiteral("Point #"), QRect(796, 303, 78, 19), 16);
  Label1 = label("Label1", QStringLiteral("Stretch"), QRect(796, 344, 54, 20), 16);
  TrackBar1 = slider("TrackBar1", Qt::Horizontal, QRect(881, 346, 89, 19), 0.0f, 100.0f, 0.0f);
  TrackBar1->setAccessibleName(QStringLiteral("Stretch"));
  Label2 = label("Label2", QStringLiteral("Points"), QRect(796, 390, 54, 20), 16);
  // Shows the point count, starting at 3 to match TrackBar2's starting value.
  Label5 = label("Label5", QStringLiteral("3"), QRect(844, 390, 33, 20), 16);
  Label5->setAlignment(Qt::AlignCenter);
  // The point slider runs from 3 to 100 and starts at its minimum.
  TrackBar2 = slider("TrackBar2", Qt::Horizontal, QRect(881, 392, 89, 19), 3.0f, 100.0f, 3.0f);
  TrackBar2->setAccessibleName(QStringLiteral("Points"));
  CheckBox3 = checkBox("CheckBox3", QStringLiteral("Connect"), QRect(796, 413, 94, 19), 16);
  // Checked now, before bindEvents, so CheckBox3Change does not run for it.
  CheckBox3->setChecked(true);
  Label3 = label("Label3", QStringLiteral("Linear"), QRect(796, 450, 54, 20), 16);
  Switch1 = new widgets::ToggleSwitch(Chart1);
  Switch1->setObjectName(QStringLiteral("Switch1"));
  Switch1->setGeometry(853, 448, 44, 26);
  // Checked reads as the spline method.
  Switch1->setAccessibleName(QStringLiteral("Spline method"));
  Switch1->setAccessibleDescription(QStringLiteral("off: linear, on: spline"));
  Label4 = label("Label4", QStringLiteral("Spline"), QRect(910, 450, 53, 20), 16);
  // Captions size themselves to their text, so no word is ever cut off.
  for (QLabel* caption : {Label1, Label2, Label3, Label4}) {
    const QSize fitted = caption->sizeHint();
    // A caption only grows: one 54 wide whose text needs 60 becomes 60, and one needing 40 stays
    // 54.
    caption->resize(std::max(caption->width(), fitted.width()),
                    std::max(caption->height(), fitted.height()));
  }
  CheckBox1 = checkBox("CheckBox1", QStringLiteral("Normalise to gait cycle"),
                       QRect(796, 496, 197, 30), 15);
  Label6 = label("Label6", QStringLiteral("Velmora \u00B7 gait normalisation"),
                 QRect(760, 576, 233, 20), 15);
  // The footer is right-aligned and has its own text colour for active and inactive states; its
  // disabled colour stays as the helper set it.
  Label6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  {
    QPalette palette = Label6->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(0x2F, 0x4F, 0x4F));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0x2F, 0x4F, 0x4F));
    Label6->setPalette(palette);
  }
  // The panning sliders along the bottom and left edges are built hidden and kept out of the focus
  // chain below.
  TrackBar3 = slider("TrackBar3", Qt::Horizontal, QRect(56, 577, 762, 19), -50.0f, 50.0f, 0.0f);
  TrackBar4 = slider("TrackBar4", Qt::Vertical, QRect(6, 56, 19, 500), -50.0f, 50.0f, 0.0f);
  TrackBar3->setVisible(false);
  TrackBar4->setVisible(false);
  TrackBar3->setAccessibleName(QStringLiteral("Horizontal pan"));
  TrackBar4->setAccessibleName(QStringLiteral("Vertical pan"));
  // The captions label their sliders, and the sliders read their values as
  // the panel shows them: the point count, the stretch in whole percent.
  Label1->setBuddy(TrackBar1);
  Label2->setBuddy(TrackBar2);
  // TrackBar2 truncates, so 12.7 reads as 12; TrackBar1 rounds half away from zero, so 12.5 reads
  // as 13 %.
  TrackBar2->ValueText = [](float value) { return QString::number(static_cast<int>(value)); };
  TrackBar1->ValueText = [](float value) {
    return QStringLiteral("%1 %").arg(std::lround(static_cast<double>(value)));
  };

  using widgets::AnchorBottom;
  using widgets::AnchorLeft;
  using widgets::AnchorRight;
  using widgets::AnchorTop;
  // The logo and the hint hold the top-left corner, and the panel's column keeps its distance from
  // the right edge and its place from the top. The footer holds the bottom-right corner, and the
  // pan sliders stretch along their edges. The column's list must match the one in
  // minimumClientSize.
  anchors_ = new widgets::AnchorLayout(Chart1);
  anchors_->add(Image1, AnchorLeft | AnchorTop);
  anchors_->add(Label7, AnchorLeft | AnchorTop);
  for (QWidget* control : std::initializer_list<QWidget*>{
           CheckBox2, Label1, TrackBar1, Label2, Label5, TrackBar2, CheckBox3, Label3, Switch1,
           Label4, CheckBox1})
    anchors_->add(control, AnchorRight);
  anchors_->add(Label6, AnchorRight | AnchorBottom);
  anchors_->add(TrackBar3, AnchorLeft | AnchorRight | AnchorBottom);
  anchors_->add(TrackBar4, AnchorTop | AnchorBottom);

  // Keyboard focus order through the panel; labels never take the focus.
  // The chart comes first; the panel's first control has the focus as the
  // window opens.
  QWidget::setTabOrder(Chart1, CheckBox1);
  QWidget::setTabOrder(CheckBox1, TrackBar1);
  QWidget::setTabOrder(TrackBar1, Switch1);
  QWidget::setTabOrder(Switch1, TrackBar2);
  QWidget::setTabOrder(TrackBar2, CheckBox3);
  QWidget::setTabOrder(CheckBox3, CheckBox2);
  // The hidden pan sliders take no focus, so Tab never lands on a control that cannot be seen.
  for (widgets::FloatSlider* hidden : {TrackBar3, TrackBar4}) hidden->setFocusPolicy(Qt::NoFocus);
  CheckBox1->setFocus(Qt::OtherFocusReason);
}

// Handlers are bound only once the layout's states are in place, so loading
// runs none of them.
void TForm1::bindEvents() {
  auto& model = Chart1->model();
  // Each shortcut is a child of the form and is deleted with it. The window-wide context makes it
  // fire whichever control in the window has focus, and activation calls the given member function
  // on the form.
  const auto shortcut = [this](QKeySequence keys, void (TForm1::*toggle)()) {
    auto* result = new QShortcut(keys, this, nullptr, nullptr, Qt::WindowShortcut);
    QObject::connect(result, &QShortcut::activated, this, [this, toggle] { (this->*toggle)(); });
  };
  shortcut(QKeySequence(Qt::Key_L), &TForm1::toggleLossLens);
  shortcut(QKeySequence(Qt::Key_P), &TForm1::togglePhaseLens);
  shortcut(QKeySequence(Qt::Key_F1), &TForm1::showKeyHelp);
  // The describer gets two callbacks: one for the whole chart and one for a single point, given
  // its series, index, number and the total.
  Chart1->setDescriber({[this] { return chartDescription(); },
                        [this](const chart::Series& series, int index, int number, int total) {
                          return pointDescription(series, index, number, total);
                        }});
  // Each model and control event forwards to its handler method, passing the sending object as the
  // handler signatures expect.
  model.OnClickLegend = [this](chart::MouseButton button, chart::ShiftState shift, int x, int y) {
    Chart1ClickLegend(Chart1, button, shift, x, y);
  };
  model.OnZoom = [this] { Chart1Zoom(Chart1); };
  model.OnUndoZoom = [this] { Chart1UndoZoom(Chart1); };
  model.OnAfterDraw = [this] { Chart1AfterDraw(Chart1); };
  TrackBar1->OnChange = [this] { TrackBar1Change(TrackBar1); };
  TrackBar2->OnChange = [this] { TrackBar2Change(TrackBar2); };
  TrackBar2->OnClick = [this] { TrackBar2Click(TrackBar2); };
  TrackBar3->OnChange = [this] { TrackBar3Change(TrackBar3); };
  TrackBar4->OnChange = [this] { TrackBar4Change(TrackBar4); };
  Switch1->OnSwitch = [this] { Switch1Switch(Switch1); };
  CheckBox1->OnChange = [this] { CheckBox1Change(CheckBox1); };
  CheckBox2->OnChange = [this] { CheckBox2Change(CheckBox2); };
  CheckBox3->OnChange = [this] { CheckBox3Change(CheckBox3); };
}

}  // namespace velmora::ui
