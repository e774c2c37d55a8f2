#include "app/VelmoraApplication.h"

#include <exception>

#include <QFont>
#include <QIcon>
#include <QGuiApplication>

#include "guard/EventGuard.h"

namespace velmora {

void prepareApplication() {
  // Per-monitor scaling with the exact factor, so 150 % is 1.5 and not 2.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(
      Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
}

VelmoraApplication::VelmoraApplication(int& argc, char** argv) : QApplication(argc, argv) {
  // Screen readers announce the application by this name.
  setApplicationName(QStringLiteral("Velmora"));
  setApplicationDisplayName(QStringLiteral("Velmora"));
  setApplicationVersion(QStringLiteral(VELMORA_VERSION));
  // The desktop entry, the metainfo and the icons carry this id, so the
  // desktop can tie the running window to them.
  setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128, 256, 512})
    icon.addFile(QStringLiteral(":/icons/" VELMORA_APP_ID "-%1.png").arg(size), QSize(size, size));
  setWindowIcon(icon);
  // The fonts the chart is drawn with ship with the program's dependencies,
  // so text measures and renders the same everywhere.
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setStyleHint(QFont::SansSerif);
  setFont(font);
}

int startApplication(const std::function<void()>& createAndShow, std::ostream& errors) {
  try {
    createAndShow();
  } catch (const std::exception& error) {
    errors << "velmora: " << error.what() << '\n';
    return 1;
  } catch (...) {
    errors << "velmora: Unknown error\n";
    return 1;
  }
  return QApplication::exec();
}

bool VelmoraApplication::notify(QObject* receiver, QEvent* event) {
  // The program's own entry points catch for themselves (runGuarded); this
  // is the net for anything that slips past them.
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    reportException(error.what());
  } catch (...) {
    reportException("Unknown error");
  }
  return false;
}

}  // namespace velmora
