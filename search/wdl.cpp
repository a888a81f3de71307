#include "search/wdl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/bits.h"
#include "search/score.h"

namespace {

// Fitted by tools/wdl/fit_wdl.js.  Material enters as x = material / 78
// (78: the start position), with material kept within [8, 78]; each row
// holds c0, c1, c2 of c0 + c1 x + c2 x^2 in centipawns.  The two
// evaluations read the same position differently, so each has its own fit
// (see the README).
//
// The network: 480 self-play games at 12000 nodes a move, 72052 positions.
// Its endgame scores run high (an extra pawn or two in a rook ending often
// scores 300 cp and is still drawn), so the centre climbs to about 290 cp
// with little left on the board; with all pieces on it is about 150 cp on a
// wide curve.
constexpr double NET_CENTRE[3] = {497.1, -1191.9, 842.4};
constexpr double NET_WIDTH[3] = {156.0, -261.0, 258.4};
// The hand-written evaluation: 240 games at 12000 nodes, 33840 positions;
// the centre falls from about 115 cp in the endgame to about 60 cp with all
// pieces on.
constexpr double HCE_CENTRE[3] = {129.8, -161.9, 93.4};
constexpr double HCE_WIDTH[3] = {16.7, 90.5, -19.3};
constexpr int MATERIAL_MIN = 8;
constexpr int MATERIAL_MAX = 78;


int per_mille(double p) { return static_cast<int>(std::lround(p * 1000.0)); }

}  // namespace

Wdl wdl_from_score(int score, int material, WdlModel model) {
  if (score > MATE_BOUND) return {1000, 0, 0};
  if (score < -MATE_BOUND) return {0, 0, 1000};
  const double x = std::clamp(material, MATERIAL_MIN, MATERIAL_MAX) / 78.0;
  const double* c = model == WDL_NETWORK ? NET_CENTRE : HCE_CENTRE;
  const double* w = model == WDL_NETWORK ? NET_WIDTH : HCE_WIDTH;
  const double centre = std::max(1.0, c[0] + c[1] * x + c[2] * x * x);
  const double width = std::max(1.0, w[0] + w[1] * x + w[2] * x * x);
  const int win = per_mille(1.0 / (1.0 + std::exp((centre - score) / width)));
  const int loss = per_mille(1.0 / (1.0 + std::exp((centre + score) / width)));
  // With the centre above zero the two chances never add up to more than
  // one; rounding may still push them a unit over.
  const int draw = std::max(0, 1000 - win - loss);
  return {win, draw, 1000 - win - draw};
}

int wdl_material(const Position& p) {
  static constexpr int VALUE[7] = {0, 1, 3, 3, 5, 9, 0};
  int material = 0;
  for (int c = 0; c < 2; ++c)
    for (int t = PAWN; t <= QUEEN; ++t) material += VALUE[t] * popcount(p.pieces[c][t]);
  return material;
}
