/*
 * Checks the built-in resources byte for byte against the published line texts, checks the logo's
 * PNG header and size, and checks that loadSamples keeps only every other line, parses the same
 * under a comma locale, and reports a bad line by resource name and line number. The expected
 * bytes are rebuilt from the line arrays by joined, so each resource must use CRLF between lines
 * and end without a line break.
 */
#include <string>
#include <vector>

#include <QByteArray>
#include <QLocale>

#include <gtest/gtest.h>

#include "data/ResourceLoader.h"
#include "data/SampleText.h"
#include "tests/common/GaitCurveTexts.h"

using velmora::data::loadSamples;
using velmora::data::readResource;
using velmora::testdata::kFastLines;
using velmora::testdata::kSlowLines;

namespace {

// Rebuilds a resource's bytes from its lines: CRLF goes only between lines and never after the
// last, so three lines give two separators, which the endsWith checks below rely on.
template <std::size_t N>
QByteArray joined(const char* const (&lines)[N]) {
  QByteArray bytes;
  for (std::size_t i = 0; i < N; ++i) {
    if (i > 0) bytes += "\r\n";
    bytes += lines[i];
  }
  return bytes;
}

}  // namespace

TEST(BuiltInResources, HoldExactlyThePublishedBytes) {
  static_assert(std::size(kFastLines) == 106 && std::size(kSlowLines) == 122);
  const QByteArray fast = readResource(QStringLiteral("Resource_1"));
  const QByteArray slow = readResource(QStringLiteral("Resource_2"));
  EXPECT_EQ(fast.size(), 979);
  EXPECT_EQ(slow.size(), 1125);
  EXPECT_EQ(fast, joined(kFastLines));
  EXPECT_EQ(slow, joined(kSlowLines));
  EXPECT_FALSE(fast.endsWith('\n'));
  EXPECT_FALSE(slow.endsWith('\n'));
}

TEST(BuiltInResources, LogoIsA218By166Png) {
  const QByteArray png = readResource(QStringLiteral("PngImage_1"));
  ASSERT_GE(png.size(), 8);
  EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
  // Width and height stand big-endian in the IHDR chunk.
  auto word = [&](int at) {
    return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  EXPECT_EQ(word(16), 218);
  EXPECT_EQ(word(20), 166);
}

TEST(BuiltInResources, UnknownNameIsAnError) {
  EXPECT_THROW(readResource(QStringLiteral("Resource_3")), std::runtime_error);
}

TEST(LoadSamples, ReadsEvenLinesOnlyAndTheLastSampleFromTheSecondToLastLine) {
  const auto fast = loadSamples(QStringLiteral("Resource_1"), 53);
  const auto slow = loadSamples(QStringLiteral("Resource_2"), 61);
  ASSERT_EQ(fast.size(), 53u);
  ASSERT_EQ(slow.size(), 61u);
  for (std::size_t i = 0; i < 53; ++i) EXPECT_EQ(fast[i], std::stof(kFastLines[2 * i])) << i;
  for (std::size_t i = 0; i < 61; ++i) EXPECT_EQ(slow[i], std::stof(kSlowLines[2 * i])) << i;
  EXPECT_EQ(fast[1], -1.21371f) << "sample 2 is line 2, not line 1";
  EXPECT_EQ(fast[52], 1.69689f);
  EXPECT_EQ(slow[60], 2.40774f);
  EXPECT_EQ(static_cast<double>(fast[0]), 0.480210006237030029296875);
  EXPECT_EQ(static_cast<double>(fast[26]), 10.90750026702880859375);
}

// Both defaults go back to C before the comparison, so a failure cannot leave the comma locale set
// for later tests.
TEST(LoadSamples, SameValuesUnderACommaLocale) {
  const auto before = loadSamples(QStringLiteral("Resource_1"), 53);
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing; then nothing changes
  const auto after = loadSamples(QStringLiteral("Resource_1"), 53);
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(before, after);
}

TEST(LoadSamples, BadLineThroughTheSameLoaderNamesResourceAndLine) {
  try {
    loadSamples(QStringLiteral("BadSamples"), 3);
    FAIL() << "a bad line must fail the load";
  } catch (const velmora::data::SampleFormatError& error) {
    EXPECT_STREQ(error.what(), "BadSamples, line 5: \"1,5\" is not a valid number");
  }
}
