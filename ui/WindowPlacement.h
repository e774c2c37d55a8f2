// Where a window goes on the screen: at its stored place, unless part of it
// would lie outside the screen's available area (a smaller screen, a larger
// display scale), in which case it is moved just far enough to lie inside.
#pragma once

#include <algorithm>

#include <QPoint>
#include <QRect>

namespace velmora::ui {

// The top-left corner for `frame` (the window with its frame) within
// `available`. A window larger than the area keeps its top-left corner in it,
// so its title bar stays reachable.
inline QPoint placeInside(const QRect& frame, const QRect& available) {
  const auto axis = [](int start, int length, int areaStart, int areaLength) {
    const int latest = areaStart + areaLength - length;
    return std::max(areaStart, std::min(start, latest));
  };
  return QPoint(axis(frame.x(), frame.width(), available.x(), available.width()),
                axis(frame.y(), frame.height(), available.y(), available.height()));
}

}  // namespace velmora::ui
