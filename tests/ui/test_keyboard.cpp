// The keyboard as a second way into the window: the tab order, and the
// chart's keys, each against the same operation done with the mouse.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>

#include "WindowFixture.h"
#include "tools/ScriptDriver.h"
#include "ui/Unit1.h"

using nlohmann::json;

namespace {

// What a script leaves behind on a fresh window: the view, the series shown,
// and the chart's events in the order they came.
struct Outcome {
  // The axes, the saved range and the zoom flag come straight from the driver's dump after the
  // script has run.
  json axes;
  json savedRange;
  bool zoomed = false;
  std::vector<bool> shown;
  std::vector<std::string> events;
  std::vector<std::string> errors;
};

// Each call creates its own main window and deletes it afterwards, so two scripts compared by a
// test start from the same state. The script callback receives the plot rectangle from the dump,
// so mouse coordinates can follow the real layout.
Outcome outcomeOf(const std::function<std::string(const json& plot)>& script) {
  velmora::ui::createMainWindow();
  velmora::ui::TForm1& form = *velmora::ui::Form1;
  form.show();
  Outcome outcome;
  {
    // The driver lives in an inner block, so it is destroyed before the form it drives is deleted.
    velmora::script::ScriptDriver driver(form);
    velmora::script::ScriptDriver::settle();
    auto& model = form.Chart1->model();
    // Replaces an event with a wrapper that records its name and then calls the handler it held
    // before. The old handler is captured by value, so it survives the reassignment.
    const auto spy = [&](std::function<void()>& event, const char* name) {
      event = [&outcome, name, handler = event] {
        outcome.events.push_back(name);
        handler();
      };
    };
    spy(model.OnZoom, "zoom");
    spy(model.OnUndoZoom, "reset");
    // The legend event takes arguments, so it gets its own wrapper that forwards them unchanged.
    model.OnClickLegend = [&outcome, handler = model.OnClickLegend](auto... args) {
      outcome.events.push_back("legend");
      handler(args...);
    };
    // The script is built after the spies are installed and reads the plot rectangle from the
    // current dump.
    std::istringstream lines(script(driver.dump()["chart"]["plot"]));
    // Driver output is discarded; only the dump taken afterwards is compared.
    std::ostringstream ignored;
    for (std::string line; std::getline(lines, line);) driver.run(line, ignored);
    const json state = driver.dump();
    outcome.axes = state["axes"];
    outcome.savedRange = state["savedRange"];
    outcome.zoomed = state["zoomed"];
    // Series are read in a fixed order, so two outcomes' shown vectors line up entry by entry.
    for (const char* name : {"Series1", "Series2", "Series3", "Series4", "Series5", "Series6",
                             "Series7", "Series8", "Series9", "Series10"})
      outcome.shown.push_back(state["series"][name]["active"].get<bool>());
    outcome.errors = driver.errors();
  }
  // Form1 is nulled after deletion, so the next call's createMainWindow starts fresh.
  delete velmora::ui::Form1;
  velmora::ui::Form1 = nullptr;
  return outcome;
}

// std::to_string prints six decimals: at(1.5, 2) gives "1.500000 2.000000".
std::string at(double x, double y) { return std::to_string(x) + " " + std::to_string(y); }

// The plot's centre and a tenth of its size, from the driver's dump.
struct Plot {
  // For example, x 50 and width 600 give cx 350 and tenthWidth 60. The pan cases move the mouse by
  // these tenths.
  double cx, cy, tenthWidth, tenthHeight;
  explicit Plot(const json& plot)
      : cx(plot["x"].get<double>() + plot["width"].get<double>() / 2.0),
        cy(plot["y"].get<double>() + plot["height"].get<double>() / 2.0),
        tenthWidth(plot["width"].get<double>() / 10.0),
        tenthHeight(plot["height"].get<double>() / 10.0) {}
};

// A start that gives every operation something to do: resampled, Point #
// on, and zoomed in by a drag.
const char* const kStart = "set TrackBar2 20\nset CheckBox2 1\ndrag left 200 150 500 400\n";

struct KeyCase {
  const char* what;
  // Each string is a sequence of driver lines, run after the chart has taken the focus.
  const char* keys;  // driver lines, after the chart has the focus
  // Receives the plot's centre and tenths, so the mouse's equivalent can be built in pixels.
  std::function<std::string(const Plot&)> mouse;
};

// Lets gtest print a case by its description, so a failing parameter is named rather than dumped
// as bytes.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

const KeyCase kKeyCases[] = {
    {"1 presses the first legend row", "key 1", [](const Plot&) { return "legend 0"; }},
    {"4 presses the fourth legend row", "key 4", [](const Plot&) { return "legend 3"; }},
    {"+ is a wheel step forward", "key Plus", [](const Plot&) { return "wheel 1"; }},
    {"= is a wheel step forward too", "key Equal", [](const Plot&) { return "wheel 1"; }},
    {"- is a wheel step backward", "key Minus", [](const Plot&) { return "wheel -1"; }},
    {"Right pans as a drag to the left", "key Right",
     [](const Plot& p) {
       // A right-button press at the centre and a release one tenth of the width to the left: the
       // drag that Right must match.
       return "press right " + at(p.cx, p.cy) + "\nrelease right " +
              at(p.cx - p.tenthWidth, p.cy);
     }},
    {"Left pans as a drag to the right", "key Left",
     [](const Plot& p) {
       return "press right " + at(p.cx, p.cy) + "\nrelease right " +
              at(p.cx + p.tenthWidth, p.cy);
     }},
    {"Up pans as a drag downwards", "key Up",
     [](const Plot& p) {
       return "press right " + at(p.cx, p.cy) + "\nrelease right " +
              at(p.cx, p.cy + p.tenthHeight);
     }},
    {"Down pans as a drag upwards", "key Down",
     [](const Plot& p) {
       return "press right " + at(p.cx, p.cy) + "\nrelease right " +
              at(p.cx, p.cy - p.tenthHeight);
     }},
    {"Home resets as a drag up and to the left", "key Home",
     [](const Plot& p) { return "drag left " + at(p.cx, p.cy) + " " + at(p.cx - 40, p.cy - 40); }},
    {"Escape resets when no drag is under way", "key Escape",
     [](const Plot& p) { return "drag left " + at(p.cx, p.cy) + " " + at(p.cx - 40, p.cy - 40); }},
};

// One instance runs per entry of kKeyCases.
class ChartKeyTest : public ::testing::TestWithParam<KeyCase> {};

// Runs the same start twice, once finishing by key and once by mouse, then compares every part of
// the two outcomes.
TEST_P(ChartKeyTest, AKeyOnTheChartDoesWhatTheMouseDoes) {
  const KeyCase& c = GetParam();
  const Outcome byKey = outcomeOf([&](const json&) {
    return std::string(kStart) + "focus Chart1\n" + c.keys;
  });
  const Outcome byMouse = outcomeOf([&](const json& plot) {
    return std::string(kStart) + c.mouse(Plot(plot));
  });
  EXPECT_EQ(byKey.axes, byMouse.axes);
  EXPECT_EQ(byKey.savedRange, byMouse.savedRange);
  EXPECT_EQ(byKey.zoomed, byMouse.zoomed);
  EXPECT_EQ(byKey.shown, byMouse.shown);
  EXPECT_EQ(byKey.events, byMouse.events);
  EXPECT_TRUE(byKey.errors.empty());
  // The start's own zoom came first; the key did something after it.
  ASSERT_FALSE(byKey.events.empty());
  // kStart's drag zoom must be the first recorded event, so whatever the key set off came after
  // it.
  EXPECT_EQ(byKey.events.front(), "zoom");
}

INSTANTIATE_TEST_SUITE_P(Keys, ChartKeyTest, ::testing::ValuesIn(kKeyCases));

// The focus is on CheckBox3, away from the chart, yet each shortcut must match its mouse
// operation. Ctrl+0 is matched by a drag of 50 pixels up and to the left from fixed coordinates.
TEST(ChartShortcuts, CtrlPlusMinusAndZeroWorkWhereverTheFocusIs) {
  struct Case {
    const char* keys;
    const char* mouse;
  } cases[] = {
      {"key Ctrl+Plus", "wheel 1"},
      {"key Ctrl+Minus", "wheel -1"},
      {"key Ctrl+0", "drag left 400 300 350 250"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Outcome byKey =
        outcomeOf([&](const json&) { return std::string(kStart) + "focus CheckBox3\n" + c.keys; });
    const Outcome byMouse = outcomeOf([&](const json&) { return std::string(kStart) + c.mouse; });
    EXPECT_EQ(byKey.axes, byMouse.axes);
    EXPECT_EQ(byKey.savedRange, byMouse.savedRange);
    EXPECT_EQ(byKey.events, byMouse.events);
    EXPECT_EQ(byKey.shown, byMouse.shown);
  }
}

// Each case stops a drag partway through with Escape, then sends the rest of the drag.
TEST(ChartKeys, EscapeCancelsADragWithoutZoomResetOrPan) {
  struct Case {
    const char* what;
    const char* drag;
    const char* after;
  } cases[] = {
      {"zoom drag", "press left 200 150\nmove left 400 350", "move left 450 400\nrelease left 450 400"},
      {"reset drag", "press left 400 350\nmove left 200 150", "release left 200 150"},
      {"pan drag", "press right 300 300\nmove right 320 310",
       "move right 420 380\nrelease right 420 380"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compared with a run that stops right at Escape, so anything the rest of the drag changed
    // shows up as a difference.
    const Outcome cancelled = outcomeOf([&](const json&) {
      return std::string(kStart) + c.drag + "\nkey Escape\n" + c.after;
    });
    // What the drag did before Escape stays; nothing after it counts.
    const Outcome upToEscape = outcomeOf([&](const json&) {
      return std::string(kStart) + c.drag + "\nkey Escape";
    });
    EXPECT_EQ(cancelled.axes, upToEscape.axes);
    EXPECT_EQ(cancelled.events, upToEscape.events);
    // Only kStart's own zoom may be recorded; the cancelled drag adds nothing.
    EXPECT_EQ(cancelled.events, std::vector<std::string>{"zoom"}) << "no zoom, no reset after it";
    // The start's zoom is still in place after the cancel.
    EXPECT_TRUE(cancelled.zoomed);
    EXPECT_EQ(cancelled.savedRange, upToEscape.savedRange);
  }
}

// Six Tabs lead back to CheckBox1, so the seventh and eighth expectations check that the order
// wraps.
TEST_F(WindowTest, TabMovesThroughTheChartAndThePanelInOrder) {
  // The window opens with the panel's first control focused.
  EXPECT_EQ(dump()["focus"], "CheckBox1");
  const std::vector<std::string> order = {"TrackBar1", "Switch1",   "TrackBar2", "CheckBox3",
                                          "CheckBox2", "Chart1",    "CheckBox1", "TrackBar1"};
  for (const std::string& expected : order) {
    run("key Tab");
    EXPECT_EQ(dump()["focus"], expected);
  }
  // And back the other way.
  for (const char* expected : {"CheckBox1", "Chart1", "CheckBox2"}) {
    run("key Backtab");
    EXPECT_EQ(dump()["focus"], expected);
  }
}

// In cycle mode, Tab from CheckBox1 goes straight to Chart1 and back, passing over every other
// panel control.
TEST_F(WindowTest, InCycleModeTabPassesOverTheDisabledControls) {
  run("set CheckBox1 1");
  EXPECT_EQ(dump()["focus"], "CheckBox1");
  run("key Tab");
  EXPECT_EQ(dump()["focus"], "Chart1");
  run("key Tab");
  EXPECT_EQ(dump()["focus"], "CheckBox1");
}

// A press and release at 300, 300 lands inside the plot.
TEST_F(WindowTest, APressInThePlotGivesTheChartTheFocusAndKeysWorkAtOnce) {
  run("press left 300 300\nrelease left 300 300");
  EXPECT_EQ(dump()["focus"], "Chart1");
  EXPECT_FALSE(form().Chart1->showsFocusFrame()) << "the mouse alone draws no frame";
  run("key 1");
  EXPECT_FALSE(active("Series1"));
  // Only after a key press does the chart draw its focus frame.
  EXPECT_TRUE(form().Chart1->showsFocusFrame());
  // A press on the legend toggles without taking the focus.
  run("focus CheckBox3\nlegend 0");
  EXPECT_EQ(dump()["focus"], "CheckBox3");
  EXPECT_TRUE(active("Series1"));
}

// CheckBox3 has the focus, so none of these keys may hide a series, zoom, or move the left axis
// from its opening -15.
TEST_F(WindowTest, KeysThatAFocusedControlLetsPassDoNotReachTheChart) {
  run("set TrackBar2 20\nfocus CheckBox3\nkey 1\nkey Plus\nkey Home");
  EXPECT_TRUE(active("Series1"));
  EXPECT_FALSE(dump()["zoomed"].get<bool>());
  EXPECT_EQ(dump()["axes"]["left"]["min"], -15.0);
}

}  // namespace
