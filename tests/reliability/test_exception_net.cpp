// The per-event exception net: a handler that throws ends its one event, its
// message is shown once, what it changed stays changed, and the next event
// works. A failure during start-up ends the program instead.
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include "FreshWindow.h"
#include "guard/EventGuard.h"
#include "app/VelmoraApplication.h"

namespace reliability {
namespace {

using velmora::script::ScriptDriver;
using velmora::ui::TForm1;

// Sends a left-button press and then a release at a point in the widget's own coordinates. The
// release carries no held buttons, because the button is up by then. No settle follows, so
// anything the click defers is still pending when this returns.
void sendClick(QWidget* widget, QPointF at) {
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
  }
}

// Unlike sendClick, this settles after the release, so work queued by the key has run before the
// case checks the error list.
void sendKey(QWidget* widget, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
  ScriptDriver::settle();
}

// Each case breaks one handler so that it changes something and then
// throws, delivers the real event that runs it, checks what stayed, and
// then checks that a following event on another control works normally.
struct Case {
  const char* name;
  // Runs on the intact window, for a case that needs an earlier state such as a zoom to undo.
  std::function<void(FreshWindow&)> prepare;  // before the handler is broken
  // Replaces one handler with one that changes something visible and then throws.
  std::function<void(TForm1&)> breakHandler;
  std::function<void(FreshWindow&)> deliver;
  // The only text the driver may have recorded once deliver and a settle are done.
  const char* message;
  // Checks that changes made before the throw, and those made by the control itself, are kept.
  std::function<void(TForm1&)> stayed;
  std::function<void(FreshWindow&)> next;
  std::function<void(TForm1&)> nextWorked;
};

// [[noreturn]] lets the lambdas end right after the call. The what() of the thrown runtime_error
// is the text compared with message.
[[noreturn]] void fail(const char* message) { throw std::runtime_error(message); }

// Each case runs in its own fresh window. The handler is broken only after prepare, so prepare
// still runs the original handlers. Every case expects exactly one recorded error, from deliver,
// and none from next.
TEST(ExceptionNet, AThrowingHandlerEndsOnlyItsEvent) {
  const Case cases[] = {
      {"check box click",
       {},
       [](TForm1& form) {
         form.CheckBox3->OnChange = [&form] {
           form.Series3->setTransparency(55);
           fail("Connect failed");
         };
       },
       [](FreshWindow& w) { w.run("click CheckBox3"); },
       "Connect failed",
       [](TForm1& form) {
         EXPECT_EQ(form.Series3->Transparency(), 55);
         EXPECT_FALSE(form.CheckBox3->isChecked());  // stored before the handler ran
       },
       [](FreshWindow& w) { w.run("click Switch1"); },
       [](TForm1& form) {
         EXPECT_TRUE(form.Switch1->isOn());
         EXPECT_EQ(form.Series3->count(), 3);
         EXPECT_TRUE(form.Series7->Active());
       }},
      {"switch flip",
       {},
       [](TForm1& form) {
         form.Switch1->OnSwitch = [&form] {
           form.Series1->setActive(false);
           fail("Switch failed");
         };
       },
       [](FreshWindow& w) { w.run("click Switch1"); },
       "Switch failed",
       [](TForm1& form) {
         EXPECT_FALSE(form.Series1->Active());
         EXPECT_TRUE(form.Switch1->isOn());
         EXPECT_EQ(form.Series3->count(), 0);
       },
       [](FreshWindow& w) { w.run("click CheckBox3"); },
       [](TForm1& form) { EXPECT_EQ(form.Series4->Transparency(), 100); }},
      {"slider click",
       {},
       [](TForm1& form) {
         form.TrackBar2->OnClick = [&form] {
           form.Label5->setText(QStringLiteral("clicked"));
           fail("Points click failed");
         };
       },
       [](FreshWindow& w) { w.run("click TrackBar2"); },
       "Points click failed",
       [](TForm1& form) { EXPECT_EQ(form.Label5->text(), QStringLiteral("clicked")); },
       [](FreshWindow& w) { w.run("click CheckBox2"); },
       [](TForm1& form) {
         EXPECT_TRUE(form.CheckBox2->isChecked());
         EXPECT_TRUE(form.Series9->Active());
       }},
      {"slider key",
       {},
       [](TForm1& form) {
         // Nothing here throws directly. The axis setter throws because the minimum of 1000 is
         // above the maximum, and its message is the expected text.
         form.TrackBar1->OnChange = [&form] {
           // The axis refuses a minimum above its maximum.
           form.Chart1->model().BottomAxis().SetMinimum(1000.0);
         };
       },
       [](FreshWindow& w) { sendKey(w.form().TrackBar1, Qt::Key_End); },
       "Axis Minimum Value must be <= Maximum",
       [](TForm1& form) {
         // The End key moved the slider to its top, 100, before the handler ran, and that move
         // stays.
         EXPECT_EQ(form.TrackBar1->value(), 100.0f);
         // The refused setter left the minimum at 0.
         EXPECT_EQ(form.Chart1->model().BottomAxis().Minimum(), 0.0);
       },
       [](FreshWindow& w) { w.run("set TrackBar2 10"); },
       [](TForm1& form) { EXPECT_EQ(form.Label5->text(), QStringLiteral("10")); }},
      {"legend press",
       {},
       [](TForm1& form) {
         // The four arguments of the legend callback are ignored.
         form.Chart1->model().OnClickLegend = [&form](auto, auto, int, int) {
           form.Series10->setActive(true);
           fail("Legend failed");
         };
       },
       [](FreshWindow& w) { w.run("legend 1 right"); },
       "Legend failed",
       [](TForm1& form) {
         EXPECT_FALSE(form.Series2->Active());  // toggled by the chart first
         EXPECT_TRUE(form.Series10->Active());
       },
       [](FreshWindow& w) { w.run("wheel 1"); },
       [](TForm1& form) {
         EXPECT_TRUE(form.Chart1->model().Zoomed());
         // The zoom after the failed legend press ran its handler fully, so savedRange now follows
         // the zoomed maximum.
         EXPECT_EQ(velmora::ui::savedRange[1], form.Chart1->model().BottomAxis().Maximum());
       }},
      {"wheel zoom",
       {},
       [](TForm1& form) {
         form.Chart1->model().OnZoom = [&form] {
           form.Series2->setActive(false);
           fail("Zoom failed");
         };
       },
       [](FreshWindow& w) { w.run("wheel 1"); },
       "Zoom failed",
       [](TForm1& form) {
         // The zoom itself was applied before OnZoom was called, so it survives the throw.
         EXPECT_TRUE(form.Chart1->model().Zoomed());
         EXPECT_LT(form.Chart1->model().BottomAxis().Maximum(), 70.0);
         EXPECT_EQ(velmora::ui::savedRange[1], 70.0);  // the handler did not get that far
         EXPECT_FALSE(form.Series2->Active());
       },
       [](FreshWindow& w) { w.run("legend 0"); },
       [](TForm1& form) { EXPECT_FALSE(form.Series1->Active()); }},
      {"reset drag",
       [](FreshWindow& w) { w.run("wheel 2"); },
       [](TForm1& form) {
         // Prepare zoomed in by two wheel steps, so this drag has a zoom to undo.
         form.Chart1->model().OnUndoZoom = [&form] {
           form.Series1->setActive(false);
           fail("Reset failed");
         };
       },
       [](FreshWindow& w) {
         // The drag starts at the centre of the last painted plot and moves 40 pixels up and to
         // the left. std::to_string prints six decimals, so a centre of (500, 300) gives "drag
         // left 500.000000 300.000000 460.000000 260.000000".
         const QRectF plot = w.form().Chart1->lastLayout()->plot;
         const QPointF c = plot.center();
         w.run("drag left " + std::to_string(c.x()) + " " + std::to_string(c.y()) + " " +
               std::to_string(c.x() - 40) + " " + std::to_string(c.y() - 40));
       },
       "Reset failed",
       [](TForm1& form) {
         auto& model = form.Chart1->model();
         EXPECT_FALSE(model.Zoomed());
         // The bounds from before the first zoom are back.
         EXPECT_EQ(model.BottomAxis().Maximum(), 70.0);
         EXPECT_FALSE(form.Series1->Active());
       },
       [](FreshWindow& w) { w.run("click CheckBox3"); },
       [](TForm1& form) { EXPECT_EQ(form.Series3->Transparency(), 100); }},
      {"paint",
       {},
       [](TForm1& form) {
         // The flag is held by a shared_ptr so that every copy of the handler sees it. Only the
         // first paint throws; later paints call the form's own Chart1AfterDraw.
         auto thrown = std::make_shared<bool>(false);
         form.Chart1->model().OnAfterDraw = [&form, thrown] {
           if (*thrown) return form.Chart1AfterDraw(form.Chart1);
           *thrown = true;
           form.Label7->move(1, 1);
           fail("After-draw failed");
         };
         // Only schedules a paint; the settle in deliver runs it.
         form.Chart1->update();
       },
       [](FreshWindow&) { ScriptDriver::settle(); },
       "After-draw failed",
       [](TForm1& form) {
         ASSERT_TRUE(form.Chart1->lastLayout());
         // The paint recorded its layout at the full window size even though the after-draw step
         // threw.
         EXPECT_EQ(form.Chart1->lastLayout()->size, QSizeF(1000, 600));
       },
       [](FreshWindow& w) { w.run("set TrackBar1 100"); },
       [](TForm1& form) {
         // Painted again, and the hint is back in the plot's corner.
         EXPECT_EQ(form.Label7->pos(), QPoint(form.Chart1->model().LeftAxis().PosAxis() + 8,
                                              form.Chart1->model().TopAxis().PosAxis() + 8));
         EXPECT_EQ(form.Chart1->model().TopAxis().Minimum(), 5.0);
       }},
      {"handler run from another handler",
       [](FreshWindow& w) { w.run("click CheckBox2"); },
       [](TForm1& form) {
         // CheckBox1Change unchecks "Point #"; the exception reaches it and
         // ends it there.
         form.CheckBox2->OnChange = [] { fail("Point # failed"); };
       },
       [](FreshWindow& w) { w.run("click CheckBox1"); },
       "Point # failed",
       [](TForm1& form) {
         EXPECT_TRUE(form.CheckBox1->isChecked());
         EXPECT_FALSE(form.CheckBox2->isChecked());
         EXPECT_EQ(form.Series1->xValue(52), 52.0);  // the re-plot never ran
         EXPECT_EQ(velmora::ui::savedRange[1], 100.0);  // the reset before it did
       },
       [](FreshWindow& w) { w.run("click CheckBox1"); },
       [](TForm1& form) {
         EXPECT_FALSE(form.CheckBox1->isChecked());
         EXPECT_EQ(form.Series2->count(), 66);
         EXPECT_TRUE(form.TrackBar2->isEnabled());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshWindow window;
    if (c.prepare) c.prepare(window);
    // Prepare must leave the error list empty, so that any later entry comes from the broken
    // handler.
    ASSERT_TRUE(window.driver().errors().empty());
    c.breakHandler(window.form());
    c.deliver(window);
    // Reports may be deferred past the event, so they are flushed before the list is compared.
    ScriptDriver::settle();
    EXPECT_EQ(window.driver().errors(), std::vector<std::string>{c.message});
    c.stayed(window.form());
    c.next(window);
    // Still one entry, so the following event reported nothing.
    EXPECT_EQ(window.driver().errors().size(), 1u);
    c.nextWorked(window.form());
  }
}

// Without the driver the message goes to a dialog, once, after the event.
TEST(ExceptionNet, TheDefaultReporterShowsTheMessageInADialogOnce) {
  // The global form is built without a FreshWindow or its driver, so failures go to the default
  // reporter.
  velmora::ui::createMainWindow();
  TForm1& form = *velmora::ui::Form1;
  form.show();
  ScriptDriver::settle();
  form.CheckBox3->OnChange = [&form] {
    form.Series4->setTransparency(30);
    fail("Connect failed");
  };

  struct Shown {
    QString text;
    QMessageBox::Icon icon;
    QString title;
  };
  std::vector<Shown> shown;
  // A zero-interval timer polls for a modal message box. It records the box's text, icon and
  // title, then closes the box with Ok so the modal loop returns and the test can go on.
  QTimer closer;
  closer.setInterval(0);
  QObject::connect(&closer, &QTimer::timeout, [&shown] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      shown.push_back({box->text(), box->icon(), box->windowTitle()});
      box->done(QMessageBox::Ok);
    }
  });
  closer.start();

  sendClick(form.CheckBox3, QRectF(form.CheckBox3->rect()).center());
  // sendClick does not settle, so an empty list here shows that the dialog is not opened inside
  // the event. The handler's change has already taken effect.
  EXPECT_TRUE(shown.empty());  // not inside the event
  EXPECT_EQ(form.Series4->Transparency(), 30);
  // Lets the deferred report open its dialog, which the timer then records and closes.
  ScriptDriver::settle();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, QStringLiteral("Connect failed"));
  EXPECT_EQ(shown[0].icon, QMessageBox::Critical);
  EXPECT_EQ(shown[0].title, QStringLiteral("Velmora"));

  // The next event goes on normally, with no dialog.
  sendClick(form.Switch1, QRectF(form.Switch1->rect()).center());
  ScriptDriver::settle();
  // Stopped only after the second click has settled, so a second dialog would still have been
  // caught.
  closer.stop();
  EXPECT_EQ(shown.size(), 1u);
  EXPECT_TRUE(form.Switch1->isOn());
  EXPECT_EQ(form.Series3->count(), 3);
  // Deletes the global form and sets it back to null so that later tests do not find a stale
  // window.
  delete velmora::ui::Form1;
  velmora::ui::Form1 = nullptr;
}

// When startUp throws, startApplication returns 1 and writes "velmora: " followed by what(), or
// "Unknown error" for an exception that is not a std::exception.
TEST(StartApplication, AFailedStartUpEndsWithTheMessageAndStatusOne) {
  struct Case {
    const char* name;
    std::function<void()> startUp;
    const char* printed;
  } cases[] = {
      {"standard exception", [] { throw std::runtime_error("Resource_1 holds 52 samples"); },
       "velmora: Resource_1 holds 52 samples\n"},
      {"other exception", [] { throw 42; }, "velmora: Unknown error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool loopRan = false;
    // Queued before the call. If the event loop started, this would set the flag and exit with 0,
    // so the expected 1 and the false flag together show the loop was skipped.
    QTimer::singleShot(0, [&loopRan] {
      loopRan = true;
      QCoreApplication::exit(0);
    });
    std::ostringstream errors;
    EXPECT_EQ(velmora::startApplication(c.startUp, errors), 1);
    EXPECT_EQ(errors.str(), c.printed);
    EXPECT_FALSE(loopRan);  // the event loop never started
    ScriptDriver::settle();  // let the pending timer go
  }
}

// Once startUp returns normally, the event loop runs, and its exit code is what startApplication
// returns.
TEST(StartApplication, AfterStartUpTheEventLoopRunsAndGivesItsStatus) {
  bool created = false;
  bool loopRan = false;
  std::ostringstream errors;
  const int status = velmora::startApplication(
      [&] {
        created = true;
        // Queued from inside startUp, so it can fire only once the loop runs. Its exit(3) becomes
        // the returned status.
        QTimer::singleShot(0, [&loopRan] {
          loopRan = true;
          QCoreApplication::exit(3);
        });
      },
      errors);
  EXPECT_EQ(status, 3);
  EXPECT_TRUE(created);
  EXPECT_TRUE(loopRan);
  // A normal start writes nothing to the error stream.
  EXPECT_EQ(errors.str(), "");
}

}  // namespace
}  // namespace reliability
