// Natural cubic spline through a curve's samples, tabulated at every whole
// position of the curve's span. Plain C++; single-precision storage,
// double-precision evaluation in the order written.
//
// Arrays are 1-based like the samples: index 0 of knots, samples, widths and
// secondDerivs is unused. The table is 0-based, positions 0..span.
#pragma once

#include "normalise/GaitCurve.h"

namespace velmora::normalise {

// x*x*x - x, evaluated as ((x*x)*x) - x in double and rounded once.
float F(float x);

// x[i] = ((i - 1) / (n - 1)) * L, rounded to single precision, i = 1..n.
// Knot 1 is 0 and knot n is L exactly.
void placeKnots(const GaitCurve& curve, float* knots);

// Widths h[1..n-1] and second derivatives M[1..n] of the natural spline
// (M[1] = M[n] = 0), by forward elimination and back substitution of
//   h[i-1] M[i-1] + 2 (h[i-1] + h[i]) M[i] + h[i] M[i+1]
//     = 6 ((y[i+1] - y[i]) / h[i] - (y[i] - y[i-1]) / h[i-1]),  i = 2..n-1.
// Writes widths[1..n-1] and secondDerivs[1..n]; needs 2 <= n.
void solveSecondDerivatives(const GaitCurve& curve, const float* knots, const float* samples,
                            float* widths, float* secondDerivs);

// Piece i (the cubic between knots i and i+1, 1 <= i <= n-1) at position v:
//   t = (v - x[i]) / h[i]
//   S(v) = t y[i+1] + (1 - t) y[i] + h[i]^2 (F(t) M[i+1] + F(1 - t) M[i]) / 6
// with F(u) = u^3 - u. t = 0 gives y[i] and t = 1 gives y[i+1] exactly.
// v may lie a little outside the interval; the table evaluates the position
// just left of a fractional knot with the piece to its right.
float evaluatePiece(int i, float v, const float* knots, const float* samples, const float* widths,
                    const float* secondDerivs);

// table[j] for j = 0..L, each position evaluated once, by pieceAt(i, v), with
// the piece it belongs to: piece i owns Trunc(x[i]) .. Trunc(x[i+1]) - 1,
// piece n-1 also owns L. Where x[i] is fractional, Trunc(x[i]) lies just
// left of the knot and is taken by piece i at a small negative t (above
// -0.01), the cubic extended by under one position. Piece i-1 differs there
// only in its third-derivative term, a few 1e-8, yet at some positions that
// changes the rounded float.
template <class PieceAt>
void fillTable(const GaitCurve& curve, const float* knots, PieceAt&& pieceAt, float* table) {
  const int n = curve.sampleCount;
  for (int i = 1; i <= n - 1; ++i) {
    const int first = static_cast<int>(knots[i]);
    const int end = static_cast<int>(knots[i + 1]);
    for (int j = first; j < end; ++j) table[j] = pieceAt(i, static_cast<float>(j));
  }
  // The last knot is L exactly; t = 1 on the last piece gives y[n].
  table[static_cast<int>(knots[n])] = pieceAt(n - 1, static_cast<float>(curve.span));
}

}  // namespace velmora::normalise
