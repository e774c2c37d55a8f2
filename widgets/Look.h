// Colours and constants shared by the panel's controls.
#pragma once

#include <QColor>
#include <QWidget>

namespace velmora::widgets::look {

inline const QColor kAccent{0x25, 0x75, 0xDC};
inline const QColor kAccentDark{0x1A, 0x5F, 0xBA};
inline const QColor kGroove{0xC9, 0xC9, 0xC9};
inline const QColor kTrackOff{0xB4, 0xB4, 0xB4};
inline const QColor kTrackOffHover{0x9E, 0x9E, 0x9E};
inline const QColor kThumbBorder{0x8C, 0x8C, 0x8C};
inline const QColor kFocusRing{0x25, 0x75, 0xDC, 0x80};
// The mark of a control that the keyboard has brought the focus to: 5.4:1
// against the chart's background, so it is seen at a glance.
inline const QColor kFocusMark{0x1A, 0x5F, 0xBA};

// A disabled control is drawn at 60 % opacity.
inline constexpr double kDisabledOpacity = 0.6;

// Whether `widget` shows the keyboard's focus mark: it has the focus, and
// the focus has been moved with the keyboard in its window. Focus that only
// the mouse or the program gave keeps the quieter look.
inline bool showsKeyboardFocus(const QWidget* widget) {
  return widget->hasFocus() && widget->window()->testAttribute(Qt::WA_KeyboardFocusChange);
}

}  // namespace velmora::widgets::look
