#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "construction/mesh/delaunay_build.h"
#include "construction/mesh/line_fans.h"

namespace gridpoly {

// The strip of a triangle A, B, P inside the polygon: a pending point P can
// join polygon edge A -> B only when the closed triangle A, B, P holds no
// other vertex and no polygon edge crosses it, and then the triangulation's
// edges that cross it form a strip from the triangle inside A -> B to one with
// corner P. The search for accepted points walks such strips; cutting one
// away is how a point is inserted.

// One triangle of a strip or of the search: entered over its edge `entry`
// (the portal, from its corner y on B's side to its corner x on A's side);
// the corner opposite the portal is the apex.
enum class StripTurn : uint8_t {
    START,           // the triangle inside A -> B
    APEX_ON_B_SIDE,  // entered over the edge x -> apex of the triangle before
    APEX_ON_A_SIDE,  // entered over the edge apex -> y of the triangle before
};

struct StripStep {
    uint32_t triangle;
    uint32_t entry;
    StripTurn turn;
};

// Whether edge a -> next accepts pending vertex p: follows the one strip that
// the triangle A, B, P can cross, into strip (P the apex of its last step),
// and fails at a corner inside that triangle or at a polygon edge.
bool trace_strip(const PolygonMesh& shape, uint32_t a, uint32_t p, std::vector<StripStep>& strip);

// The same, giving up once the strip holds max_steps triangles and has not
// reached p: then the answer is UNDECIDED. With fans, the strip goes round
// fans whose apexes lie on the line through A and B as walk_line_fan does,
// and holds only the triangles where it enters and leaves them (an answer,
// not a strip to cut away).
enum class StripOutcome : uint8_t { ACCEPTED, REJECTED, UNDECIDED };
StripOutcome trace_strip_within(const PolygonMesh& shape, uint32_t a, uint32_t p,
                                std::vector<StripStep>& strip, size_t max_steps,
                                LineFans* fans = nullptr);

}  // namespace gridpoly
