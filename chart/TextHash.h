// The hash of a short text for the caches that keep what a label measures
// or how it is shaped, asked for every label at every paint: FNV-1a over
// its UTF-16 units takes a few steps for the few characters of a label,
// where Qt's own keyed string hash costs several times more.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QString>

namespace velmora::chart {

struct TextHash {
  std::size_t operator()(const QString& text) const noexcept {
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (const QChar c : text) {
      hash ^= c.unicode();
      hash *= 0x100000001b3u;
    }
    return static_cast<std::size_t>(hash);
  }
};

}  // namespace velmora::chart
