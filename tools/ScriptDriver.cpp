/*
 * Drives the real main window from text commands, one line at a time, so that tests can script it
 * without a display. run splits a line into words and dispatches on the first word to a handler.
 * Each handler checks how many arguments it got, parses numbers strictly and throws ScriptError on
 * bad input. It then sends synthetic mouse, wheel, key or focus events straight to the chart or to
 * a named control. After every command, settle pumps the event queue so that paints and layout
 * catch up, and handlers that read the layout settle first as well. dump, accessible and tables
 * write the form's state, its accessibility tree and its curve tables as JSON, and dump includes
 * any messages collected in errors_.
 */
#include "tools/ScriptDriver.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <sstream>

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeySequence>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include "guard/EventGuard.h"

namespace velmora::script {
namespace {

using nlohmann::json;

// Eight upper-case hex digits plus the terminating zero fill the nine-char buffer exactly, so
// every colour comes out the same width, such as an Argb of 0xFF00FF00 giving "FF00FF00".
std::string hexColour(chart::Argb colour) {
  char text[9];
  std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(colour));
  return text;
}

// Splits on any run of whitespace, so a word is never empty and leading or trailing spaces give no
// extra words; a blank line gives an empty vector.
std::vector<std::string> splitWords(const std::string& line) {
  std::istringstream stream(line);
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

// Parses a whole word as a finite double. "12px" fails because the parse stops before the end, and
// "1e999" fails because it is out of range. std::from_chars also takes no leading '+', so "+3" is
// rejected while "-3" and "2.5e1" pass.
double number(const std::string& text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
    throw ScriptError("not a number: " + text);
  return value;
}

// Like number but for int: "2.5" fails at the dot, and a value beyond int's range fails with
// result_out_of_range.
int whole(const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end) throw ScriptError("not a whole number: " + text);
  return value;
}

// words still holds the command itself, hence the +1. For example, "set TrackBar1 3" has three
// words and passes least = most = 2.
void expectArguments(const std::vector<std::string>& words, std::size_t least, std::size_t most,
                     const char* usage) {
  if (words.size() < least + 1 || words.size() > most + 1)
    throw ScriptError(std::string("usage: ") + usage);
}

// Only the two names are accepted; any other word, including "middle", is a script error.
Qt::MouseButton buttonNamed(const std::string& name) {
  if (name == "left") return Qt::LeftButton;
  if (name == "right") return Qt::RightButton;
  throw ScriptError("not a mouse button (left or right): " + name);
}

// The global position is derived from the widget so that handlers reading either coordinate see a
// consistent point. sendEvent delivers synchronously, bypassing the posted-event queue.
void sendMouse(QWidget* widget, QEvent::Type type, QPointF position, Qt::MouseButton button,
               Qt::MouseButtons held) {
  QMouseEvent event(type, position, widget->mapToGlobal(position), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

// Adds the common widget facts to an entry that already holds the control-specific fields.
// "visible" is judged against the top-level window, so a control reports the visibility it would
// have once the window shows. x and y are relative to the parent widget.
json geometry(const QWidget* widget, json entry) {
  entry["enabled"] = widget->isEnabled();
  entry["visible"] = widget->isVisibleTo(widget->window());
  entry["x"] = widget->x();
  entry["y"] = widget->y();
  entry["width"] = widget->width();
  entry["height"] = widget->height();
  return entry;
}

json axisJson(const chart::Axis& axis) {
  return {{"min", axis.Minimum()},
          {"max", axis.Maximum()},
          {"title", axis.style().title},
          {"labelColor", hexColour(axis.style().labelColour)},
          {"minorGridColor", hexColour(axis.style().minorGridColour)},
          {"pos", axis.PosAxis()}};
}

// Widens each float to double so that the JSON holds plain numbers; count must not exceed the
// array's length.
json floats(const float* values, int count) {
  json list = json::array();
  for (int i = 0; i < count; ++i) list.push_back(static_cast<double>(values[i]));
  return list;
}

json lensPointJson(const ui::LensPoint& p) { return {{"x", p.x}, {"y", p.y}}; }

json lossExtremeJson(const ui::LossExtreme& e) {
  return {{"reference", lensPointJson(e.reference)},
          {"normalised", lensPointJson(e.normalised)},
          {"loss", e.loss}};
}

// The lenses' figures, whether or not a lens is shown; none before any
// series holds points.
json lensFiguresJson(const ui::LensFigures& figures) {
  // One entry per loss figure, in the order the lenses list them; "reference" names the curve kind
  // that the figure's spline flag selects.
  json loss = json::array();
  for (const ui::LossFigures& l : figures.loss)
    loss.push_back({{"series", l.series},
                    {"reference", l.spline ? "spline" : "linear"},
                    {"peak", lossExtremeJson(l.peak)},
                    {"trough", lossExtremeJson(l.trough)},
                    {"rms", l.rms}});
  // Phase and stencil stay JSON null when the lenses hold none, so a reader can tell "absent" from
  // "empty".
  json phase = nullptr;
  if (figures.phase) {
    json curves = json::array();
    for (const ui::PhaseCurve& c : figures.phase->curves)
      curves.push_back({{"series", c.series},
                        {"peak", {{"x", c.peakX}, {"percent", c.peakPercent}}},
                        {"trough", {{"x", c.troughX}, {"percent", c.troughPercent}}}});
    phase = {{"curves", curves},
             {"peakGap", figures.phase->peakGap},
             {"troughGap", figures.phase->troughGap}};
  }
  json stencil = nullptr;
  if (figures.stencil) {
    const ui::Stencil& s = *figures.stencil;
    stencil = {{"series", s.series}, {"index", s.index}};
    // A spline stencil is described by its table lookup fields; a linear one by its weighted
    // samples.
    if (s.spline) {
      stencil["table"] = s.table;
      stencil["exact"] = s.exact;
      stencil["oneBelow"] = s.oneBelow;
    } else {
      json samples = json::array();
      for (const auto& [number, weight] : s.samples)
        samples.push_back({{"number", number}, {"weight", weight}});
      stencil["samples"] = samples;
    }
  }
  return {{"loss", loss}, {"phase", phase}, {"stencil", stencil}};
}

// Shapes outside the four named ones are reported by their numeric value, so a new cursor still
// shows up in the dump.
std::string cursorName(Qt::CursorShape shape) {
  switch (shape) {
    case Qt::ArrowCursor: return "ArrowCursor";
    case Qt::CrossCursor: return "CrossCursor";
    case Qt::ClosedHandCursor: return "ClosedHandCursor";
    case Qt::OpenHandCursor: return "OpenHandCursor";
    default: return "Cursor " + std::to_string(static_cast<int>(shape));
  }
}

// Null when nothing is under the pointer. point and segment are omitted when negative, so an entry
// carries only the parts of the hit that apply.
json hoverJson(ui::TForm1& form) {
  const auto hit = form.Chart1->hover();
  if (!hit) return nullptr;
  json entry = {{"series", form.Chart1->model().series(hit->series).name()}};
  if (hit->point >= 0) entry["point"] = hit->point;
  if (hit->segment >= 0) entry["segment"] = hit->segment;
  return entry;
}

}  // namespace

// Installs a reporter whose lambda captures this, so that messages from guarded handlers pile up
// in errors_ and dump can expose them.
ScriptDriver::ScriptDriver(ui::TForm1& form) : form_(form) {
  setExceptionReporter([this](const std::string& message) { errors_.push_back(message); });
}

// Clears the reporter, whose lambda points at this driver, before the driver goes away.
ScriptDriver::~ScriptDriver() { setExceptionReporter(nullptr); }

void ScriptDriver::settle() {
  // A paint can move the hint label, which asks for one more paint.
  for (int round = 0; round < 4; ++round) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

void ScriptDriver::run(const std::string& line, std::ostream& out) {
  const std::vector<std::string> words = splitWords(line);
  // A line whose first word starts with '#' is a comment. front() on the first word cannot fail,
  // since splitWords yields no empty words.
  if (words.empty() || words.front().front() == '#') return;
  const std::string& command = words.front();
  if (command == "set") set(words);
  else if (command == "click") click(words);
  else if (command == "resize") resize(words);
  else if (command == "snapshot") snapshot(words);
  else if (command == "screen") screen(words);
  else if (command == "legend") legend(words);
  else if (command == "drag") drag(words);
  else if (command == "wheel") wheel(words);
  else if (command == "press") press(words);
  else if (command == "move") move(words);
  else if (command == "release") release(words);
  else if (command == "key") key(words);
  else if (command == "hover") hover(words);
  else if (command == "leave") {
    // The Leave event goes straight to the chart, so its hover state clears as if the pointer had
    // left it.
    expectArguments(words, 0, 0, "leave");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(form_.Chart1, &leave);
  }
  else if (command == "focus") focus(words);
  else if (command == "act") act(words);
  else if (command == "accessible") {
    expectArguments(words, 0, 0, "accessible");
    // Settles before reading, so the tree reflects the latest paint and layout.
    settle();
    out << accessible().dump() << '\n';
  }
  else if (command == "dump") {
    expectArguments(words, 0, 0, "dump");
    settle();
    out << dump().dump() << '\n';
  } else if (command == "tables") {
    expectArguments(words, 0, 0, "tables");
    // tables reads only fixed arrays, so it needs no settle first.
    out << tables().dump() << '\n';
  } else {
    // A thrown ScriptError leaves run at once, so the final settle is skipped for a failing line.
    throw ScriptError("unknown command: " + command);
  }
  // Every successful command ends with a settle, so the next command sees the effects of this one.
  settle();
}

void ScriptDriver::set(const std::vector<std::string>& words) {
  expectArguments(words, 2, 2, "set NAME VALUE");
  const std::string& name = words[1];
  // The slider is chosen by the digit in its name: "TrackBar3" selects index 2.
  widgets::FloatSlider* sliders[] = {form_.TrackBar1, form_.TrackBar2, form_.TrackBar3,
                                     form_.TrackBar4};
  for (int n = 1; n <= 4; ++n)
    if (name == "TrackBar" + std::to_string(n)) {
      // The value is parsed only after the name matches, so "set Foo x" reports "cannot set Foo"
      // rather than a number error.
      const float value = static_cast<float>(number(words[2]));
      runGuarded([&] { sliders[n - 1]->setValue(value); });
      return;
    }
  widgets::CheckBox* boxes[] = {form_.CheckBox1, form_.CheckBox2, form_.CheckBox3};
  for (int n = 1; n <= 3; ++n)
    if (name == "CheckBox" + std::to_string(n)) {
      // Only the exact words "0" and "1" are accepted; "true" or "01" are errors.
      if (words[2] != "0" && words[2] != "1") throw ScriptError("a check box takes 0 or 1");
      const bool checked = words[2] == "1";
      runGuarded([&] { boxes[n - 1]->setChecked(checked); });
      return;
    }
  throw ScriptError("cannot set " + name);
}

void ScriptDriver::click(const std::vector<std::string>& words) {
  expectArguments(words, 1, 1, "click TrackBar2|Switch1|CheckBoxN");
  const std::string& name = words[1];
  QWidget* target = nullptr;
  QPointF point;
  if (name == "TrackBar2") {
    target = form_.TrackBar2;
    // TrackBar2 is pressed on its thumb; the other controls are pressed at the centre of their own
    // rectangle.
    point = form_.TrackBar2->thumbRect().center();
  } else if (name == "Switch1") {
    target = form_.Switch1;
  } else if (name == "CheckBox1") {
    target = form_.CheckBox1;
  } else if (name == "CheckBox2") {
    target = form_.CheckBox2;
  } else if (name == "CheckBox3") {
    target = form_.CheckBox3;
  } else {
    throw ScriptError("cannot click " + name);
  }
  if (name != "TrackBar2") point = QRectF(target->rect()).center();
  // Sent whether or not the control is enabled: a disabled one must refuse it.
  sendMouse(target, QEvent::MouseButtonPress, point, Qt::LeftButton, Qt::LeftButton);
  // The release reports no buttons still held, closing the press-release pair as a real click
  // would.
  sendMouse(target, QEvent::MouseButtonRelease, point, Qt::LeftButton, Qt::NoButton);
}

void ScriptDriver::resize(const std::vector<std::string>& words) {
  expectArguments(words, 2, 2, "resize W H");
  const int width = whole(words[1]);
  const int height = whole(words[2]);
  // Both sides must lie in 1..16384 pixels; whole has already rejected fractions.
  if (width < 1 || height < 1 || width > 16384 || height > 16384)
    throw ScriptError("window size out of range 1..16384");
  form_.resize(width, height);
}

namespace {

void savePicture(const QImage& image, const std::string& file) {
  // Always written as PNG, whatever the file name's extension.
  if (!image.save(QString::fromStdString(file), "PNG")) throw ScriptError("cannot write " + file);
}

}  // namespace

void ScriptDriver::snapshot(const std::vector<std::string>& words) {
  expectArguments(words, 1, 1, "snapshot FILE");
  // Settles first; grab then renders the form afresh into a pixmap, unlike screen, which reads the
  // pixels the paints actually left.
  settle();
  savePicture(form_.grab().toImage(), words[1]);
}

QImage ScriptDriver::windowPixels(QImage::Format format) {
  settle();
  QBackingStore* store = form_.backingStore();
  // The pixels are read only when the backing store paints into a QImage; any other paint device
  // yields a null image.
  const QImage* pixels = store ? dynamic_cast<const QImage*>(store->paintDevice()) : nullptr;
  if (!pixels || !form_.isVisible()) return {};
  // A copy of its own: sharing the store's pixels would make its next
  // paint detach onto a copy.
  return pixels->copy().convertToFormat(format);
}

void ScriptDriver::screen(const std::vector<std::string>& words) {
  expectArguments(words, 1, 1, "screen FILE");
  // In the snapshot's format, so that the same pixels make the same file.
  const QImage image = windowPixels(form_.grab().toImage().format());
  // A null image means the window is not shown or has no image backing store yet.
  if (image.isNull()) throw ScriptError("the window shows nothing yet");
  savePicture(image, words[1]);
}

void ScriptDriver::legend(const std::vector<std::string>& words) {
  expectArguments(words, 1, 2, "legend ROW [left|right]");
  // ROW indexes the chart's last layout's legend rows from 0; the button defaults to left.
  const int row = whole(words[1]);
  const Qt::MouseButton button = words.size() > 2 ? buttonNamed(words[2]) : Qt::LeftButton;
  // Settling first makes lastLayout match the current window size before the row is looked up.
  settle();
  const auto& layout = form_.Chart1->lastLayout();
  if (!layout || row < 0 || row >= static_cast<int>(layout->legendRows.size()))
    throw ScriptError("no legend row " + words[1]);
  const QRectF& rect = layout->legendRows[static_cast<std::size_t>(row)].row;
  // A window too narrow leaves the row no room: a press there would be no
  // press on the legend at all.
  if (rect.isEmpty()) throw ScriptError("legend row " + words[1] + " has no room at this size");
  const QPointF centre = rect.center();
  // Press and release land on the row's centre with the same button, as a click.
  sendMouse(form_.Chart1, QEvent::MouseButtonPress, centre, button, button);
  sendMouse(form_.Chart1, QEvent::MouseButtonRelease, centre, button, Qt::NoButton);
}

void ScriptDriver::drag(const std::vector<std::string>& words) {
  expectArguments(words, 5, 5, "drag left|right X1 Y1 X2 Y2");
  const Qt::MouseButton button = buttonNamed(words[1]);
  // Coordinates are chart-local, in the widget's pixels.
  const QPointF from(number(words[2]), number(words[3]));
  const QPointF to(number(words[4]), number(words[5]));
  settle();
  QWidget* chart = form_.Chart1;
  sendMouse(chart, QEvent::MouseButtonPress, from, button, button);
  // Ten even steps, with the button held throughout. From (0,0) to (100,50) the moves land at
  // (10,5), (20,10) and so on up to (100,50), so the last move already reaches the release point.
  constexpr int kMoves = 10;
  for (int step = 1; step <= kMoves; ++step) {
    const QPointF at = from + (to - from) * (static_cast<double>(step) / kMoves);
    sendMouse(chart, QEvent::MouseMove, at, Qt::NoButton, button);
  }
  sendMouse(chart, QEvent::MouseButtonRelease, to, button, Qt::NoButton);
}

void ScriptDriver::press(const std::vector<std::string>& words) {
  expectArguments(words, 3, 3, "press left|right X Y");
  const Qt::MouseButton button = buttonNamed(words[1]);
  // Only press settles first, so its coordinates meet a current layout; move and release rely on
  // the settle that ended the previous command.
  settle();
  sendMouse(form_.Chart1, QEvent::MouseButtonPress, QPointF(number(words[2]), number(words[3])),
            button, button);
}

void ScriptDriver::move(const std::vector<std::string>& words) {
  expectArguments(words, 3, 3, "move left|right X Y");
  const Qt::MouseButton button = buttonNamed(words[1]);
  // A move reports no changed button but the given one as held, so it continues a drag that press
  // started.
  sendMouse(form_.Chart1, QEvent::MouseMove, QPointF(number(words[2]), number(words[3])),
            Qt::NoButton, button);
}

void ScriptDriver::release(const std::vector<std::string>& words) {
  expectArguments(words, 3, 3, "release left|right X Y");
  const Qt::MouseButton button = buttonNamed(words[1]);
  sendMouse(form_.Chart1, QEvent::MouseButtonRelease, QPointF(number(words[2]), number(words[3])),
            button, Qt::NoButton);
}

void ScriptDriver::wheel(const std::vector<std::string>& words) {
  expectArguments(words, 1, 3, "wheel STEPS [X Y]");
  // Accepts one or three arguments: a lone X without a Y is refused.
  if (words.size() == 3) throw ScriptError("usage: wheel STEPS [X Y]");
  const int steps = whole(words[1]);
  // The step count is limited to -1000..1000; 0 sends nothing.
  if (steps < -1000 || steps > 1000) throw ScriptError("wheel steps out of range -1000..1000");
  settle();
  QPointF at;
  if (words.size() == 4) {
    at = QPointF(number(words[2]), number(words[3]));
  } else {
    const auto& layout = form_.Chart1->lastLayout();
    // Without X Y, the wheel aims at the plot's centre from the last paint, or at the chart's
    // centre before any paint.
    at = layout ? layout->plot.center() : QRectF(form_.Chart1->rect()).center();
  }
  QWidget* chart = form_.Chart1;
  for (int i = 0; i < std::abs(steps); ++i) {
    // Each step is one notch of 120 angle units, the sign giving the direction. "wheel -3" sends
    // three events of -120 each.
    const QPoint delta(0, steps > 0 ? 120 : -120);
    QWheelEvent event(at, chart->mapToGlobal(at), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart, &event);
    // Settling after each notch lets the chart handle and repaint every notch on its own.
    settle();
  }
}

json ScriptDriver::dump() const {
  // Series are keyed by their names, each holding its flags, its axis and every point.
  json series = json::object();
  auto& model = form_.Chart1->model();
  for (int s = 0; s < model.seriesCount(); ++s) {
    const chart::Series& one = model.series(s);
    json points = json::array();
    for (int i = 0; i < one.count(); ++i) {
      const chart::ChartPoint& point = one.point(i);
      points.push_back({{"x", point.x},
                        {"y", point.y},
                        {"label", point.label},
                        {"color", hexColour(point.colour)},
                        {"null", point.isNull}});
    }
    series[one.name()] = {{"active", one.Active()},
                          {"transparency", one.Transparency()},
                          {"axis", one.horizontalAxis() == chart::AxisId::Top ? "top" : "bottom"},
                          {"points", points}};
  }

  json controls = json::object();
  const std::pair<const char*, widgets::FloatSlider*> sliders[] = {{"TrackBar1", form_.TrackBar1},
                                                                   {"TrackBar2", form_.TrackBar2},
                                                                   {"TrackBar3", form_.TrackBar3},
                                                                   {"TrackBar4", form_.TrackBar4}};
  for (const auto& [name, slider] : sliders)
    controls[name] = geometry(slider, {{"value", static_cast<double>(slider->value())}});
  controls["Switch1"] = geometry(form_.Switch1, {{"on", form_.Switch1->isOn()}});
  const std::pair<const char*, widgets::CheckBox*> boxes[] = {
      {"CheckBox1", form_.CheckBox1}, {"CheckBox2", form_.CheckBox2}, {"CheckBox3", form_.CheckBox3}};
  for (const auto& [name, box] : boxes)
    controls[name] = geometry(box, {{"checked", box->isChecked()},
                                    {"text", box->text().toStdString()}});
  const std::pair<const char*, QLabel*> labels[] = {
      {"Label1", form_.Label1}, {"Label2", form_.Label2}, {"Label3", form_.Label3},
      {"Label4", form_.Label4}, {"Label5", form_.Label5}, {"Label6", form_.Label6},
      {"Label7", form_.Label7}};
  for (const auto& [name, label] : labels)
    controls[name] = geometry(label, {{"text", label->text().toStdString()}});
  // For the image, the picture's own size is reported next to the widget's geometry.
  controls["Image1"] = geometry(form_.Image1, {{"pictureWidth", form_.Image1->picture().width()},
                                               {"pictureHeight", form_.Image1->picture().height()}});

  // The plot rectangle of the last paint, for placing mouse gestures.
  json plot = json::object();
  // Left as an empty object until the chart has painted once.
  if (const auto& layout = form_.Chart1->lastLayout())
    plot = {{"x", layout->plot.x()},
            {"y", layout->plot.y()},
            {"width", layout->plot.width()},
            {"height", layout->plot.height()}};

  json saved = json::array();
  // Copies the saved range bounds in order.
  for (double bound : ui::savedRange) saved.push_back(bound);

  json state = {{"series", series},
          {"axes",
           {{"left", axisJson(model.LeftAxis())},
            {"bottom", axisJson(model.BottomAxis())},
            {"top", axisJson(model.TopAxis())}}},
          {"chart", {{"title", model.style().title}, {"color", hexColour(model.Color())}, {"plot", plot}}},
          {"savedRange", saved},
          {"zoomed", model.Zoomed()},
          {"controls", controls},
          {"fastNorm", floats(ui::fastNorm, std::size(ui::fastNorm))},
          {"slowNorm", floats(ui::slowNorm, std::size(ui::slowNorm))},
          {"window",
           {{"title", form_.windowTitle().toStdString()},
            {"width", form_.width()},
            {"height", form_.height()}}},
          {"lenses",
           {{"loss", form_.lenses().loss},
            {"phase", form_.lenses().phase},
            {"help", form_.lenses().help}}},
          {"cursor", cursorName(form_.Chart1->cursor().shape())},
          {"hover", hoverJson(form_)},
          {"focus", QApplication::focusWidget()
                        ? json(QApplication::focusWidget()->objectName().toStdString())
                        : json(nullptr)},
          {"errors", errors_}};
  // Present once a normalised or raw series holds points.
  const ui::LensFigures figures = form_.lenses().figures();
  // lensFigures is added only when there are loss figures or a phase figure; a stencil alone does
  // not add it.
  if (!figures.loss.empty() || figures.phase) state["lensFigures"] = lensFiguresJson(figures);
  return state;
}

// A key by Qt's name, modifiers joined with "+": Tab, Backtab, Space, Left,
// Plus, Minus, Escape, Home, F1, 1, L, Ctrl+0, Ctrl+Plus, Shift+Tab.
QKeyCombination keyNamed(const std::string& text) {
  Qt::KeyboardModifiers modifiers;
  std::string rest = text;
  // Strips "Modifier+" prefixes left to right. It stops at the last '+' unless that is the final
  // character, so "Ctrl++" keeps "+" as the key. Example: "Ctrl+Plus" adds ControlModifier and
  // leaves "Plus".
  for (;;) {
    const std::size_t plus = rest.find('+');
    if (plus == std::string::npos || plus + 1 == rest.size()) break;
    const std::string modifier = rest.substr(0, plus);
    if (modifier == "Ctrl") modifiers |= Qt::ControlModifier;
    else if (modifier == "Shift") modifiers |= Qt::ShiftModifier;
    else if (modifier == "Alt") modifiers |= Qt::AltModifier;
    else if (modifier == "Meta") modifiers |= Qt::MetaModifier;
    else throw ScriptError("not a modifier (Ctrl, Shift, Alt or Meta): " + modifier);
    rest = rest.substr(plus + 1);
  }
  // These names are matched directly before QKeySequence is asked.
  static const std::pair<const char*, Qt::Key> named[] = {
      {"Plus", Qt::Key_Plus}, {"Minus", Qt::Key_Minus}, {"Equal", Qt::Key_Equal},
      {"Backtab", Qt::Key_Backtab}, {"Escape", Qt::Key_Escape}};
  for (const auto& [name, key] : named)
    if (rest == name) return QKeyCombination(modifiers, key);
  const QKeySequence sequence = QKeySequence::fromString(QString::fromStdString(rest));
  // Rejects text naming several keys, an unknown key, or a key that carries its own modifiers
  // after the prefixes were stripped.
  if (sequence.count() != 1 || sequence[0].key() == Qt::Key_unknown ||
      sequence[0].keyboardModifiers() != Qt::NoModifier)
    throw ScriptError("not a key: " + text);
  return QKeyCombination(modifiers, sequence[0].key());
}

std::string roleName(QAccessible::Role role) {
  // Roles not listed are reported by number, so the tree never loses a node's role.
  switch (role) {
    case QAccessible::Window: return "window";
    case QAccessible::Client: return "client";
    case QAccessible::Chart: return "chart";
    case QAccessible::CheckBox: return "check box";
    case QAccessible::Slider: return "slider";
    case QAccessible::List: return "list";
    case QAccessible::ListItem: return "list item";
    case QAccessible::StaticText: return "label";
    case QAccessible::Graphic: return "image";
    case QAccessible::Button: return "button";
    case QAccessible::Grouping: return "grouping";
    default: return "role " + std::to_string(static_cast<int>(role));
  }
}

json stateNames(const QAccessible::State& state) {
  json names = json::array();
  // The flags are listed in a fixed order, and only those that are set appear.
  const std::pair<bool, const char*> flags[] = {
      {static_cast<bool>(state.checkable), "checkable"}, {static_cast<bool>(state.checked), "checked"},
      {static_cast<bool>(state.focusable), "focusable"}, {static_cast<bool>(state.focused), "focused"},
      {static_cast<bool>(state.disabled), "disabled"},   {static_cast<bool>(state.invisible), "invisible"},
      {static_cast<bool>(state.readOnly), "read only"}};
  for (const auto& [set, name] : flags)
    if (set) names.push_back(name);
  return names;
}

json accessibleNode(QAccessibleInterface* node, const QAccessibleInterface* root) {
  json entry = {{"role", roleName(node->role())},
                {"name", node->text(QAccessible::Name).toStdString()},
                {"description", node->text(QAccessible::Description).toStdString()},
                {"value", node->text(QAccessible::Value).toStdString()},
                {"states", stateNames(node->state())}};
  json actions = json::array();
  if (QAccessibleActionInterface* action = node->actionInterface())
    for (const QString& name : action->actionNames()) actions.push_back(name.toStdString());
  entry["actions"] = actions;
  json relations = json::array();
  for (const auto& [other, relation] : node->relations()) {
    // When several relation flags are set, the first in this order names the relation.
    const char* kind = relation & QAccessible::Label       ? "labelled by"
                       : relation & QAccessible::Labelled  ? "label for"
                       : relation & QAccessible::Controller ? "controlled by"
                       : relation & QAccessible::Controlled ? "controller for"
                                                            : "other";
    relations.push_back({{"relation", kind}, {"name", other->text(QAccessible::Name).toStdString()}});
  }
  entry["relations"] = relations;
  json children = json::array();
  // Recurses through every child, skipping any child the interface returns as null.
  for (int i = 0; i < node->childCount(); ++i)
    if (QAccessibleInterface* child = node->child(i)) children.push_back(accessibleNode(child, root));
  entry["children"] = children;
  return entry;
}

json ScriptDriver::accessible() const {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&form_);
  // An empty object when the window has no accessible interface.
  if (!window) return json::object();
  return accessibleNode(window, window);
}

void ScriptDriver::key(const std::vector<std::string>& words) {
  expectArguments(words, 1, 1, "key KEY");
  const QKeyCombination combination = keyNamed(words[1]);
  // The key goes to the focused widget, or to the form itself when nothing has focus; keyClick
  // sends both press and release.
  QWidget* target = QApplication::focusWidget();
  if (!target) target = &form_;
  QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

void ScriptDriver::hover(const std::vector<std::string>& words) {
  expectArguments(words, 2, 2, "hover X Y");
  const QPointF at(number(words[1]), number(words[2]));
  // A move with no button held, as plain pointer travel for hover.
  sendMouse(form_.Chart1, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}

void ScriptDriver::focus(const std::vector<std::string>& words) {
  expectArguments(words, 1, 1, "focus NAME");
  // findChild searches the whole widget tree by objectName and takes the first match.
  auto* target = form_.findChild<QWidget*>(QString::fromStdString(words[1]));
  if (!target) throw ScriptError("no control named " + words[1]);
  // The window is activated first, so that the focus request lands on an active window.
  form_.activateWindow();
  target->setFocus(Qt::OtherFocusReason);
}

void ScriptDriver::act(const std::vector<std::string>& words) {
  expectArguments(words, 2, 2, "act PATH ACTION");
  QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&form_);
  // PATH is a '/'-separated list of child indexes from the window, such as "1/0" for child 0 of
  // the window's child 1. A step that yields no child stops the walk and is reported as an error.
  std::istringstream path(words[1]);
  for (std::string step; node && std::getline(path, step, '/');)
    node = node->child(whole(step));
  if (!node) throw ScriptError("no accessible node at " + words[1]);
  QAccessibleActionInterface* actions = node->actionInterface();
  const QString action = QString::fromStdString(words[2]);
  // The action must be one the node itself lists; names are matched exactly.
  if (!actions || !actions->actionNames().contains(action))
    throw ScriptError("the node at " + words[1] + " has no action " + words[2]);
  actions->doAction(action);
}

json ScriptDriver::tables() const {
  // The raw curve tables, without the settle that dump and accessible do.
  return {{"fastCurve", floats(ui::fastCurve, std::size(ui::fastCurve))}, {"slowCurve", floats(ui::slowCurve, std::size(ui::slowCurve))}};
}

}  // namespace velmora::script
