#include "construction/search/accepted_points.h"

#include <algorithm>

#include "construction/core/predicates.h"

// Why the limits suffice: a strip enters each triangle over a portal from its
// end x on A's side to its end y on B's side, and a point P beyond qualifies
// when every portal end x lies strictly on the far side of the line A-P from
// B, and every y strictly on the far side of B-P from A. These are
// half-planes through A and through B: an x on the inner side of A -> B caps
// P's angle at A from above, an x on the outer side from below, so the
// tightest cap of each kind (and the same at B) stands for all of them.

namespace gridpoly {
namespace {

constexpr uint32_t NO_VERTEX = 0xFFFFFFFFu;
// On grids a few lines thick, windows are tested against the pending points
// on the grid lines at every this many steps of a strip: a sliver that misses
// every pending point runs on for thousands of triangles, so a few more steps
// before it is cut cost less than testing at each (as measured, 16 against 8,
// 4 or 2).
constexpr uint32_t LINE_TEST_EVERY = 16;
// Shorter runs round a fan are not remembered: going round costs about as
// much as looking one up.
constexpr uint32_t SHORTEST_REMEMBERED = 8;

// The edge being searched: its ends as vertex numbers and as points.
struct SearchEdge {
    uint32_t a_id, b_id;
    Point a, b;
};

SearchEdge search_edge(const PolygonMesh& shape, uint32_t a) {
    const uint32_t b = shape.next[a];
    return SearchEdge{a, b, shape.vertex[a], shape.vertex[b]};
}

// What a portal end does to the limits on its side.
enum class LimitEffect : uint8_t {
    CLOSED,     // no point on the inner side of A -> B can qualify
    TIGHTENED,  // it is the new tightest limit of its kind
    PASSED,     // it limits nothing (it is A or B, or on the line behind it)
    OUTDONE,    // a limit of its kind is already at least as tight
};

// Adds portal end x on A's side to the limits at A.
LimitEffect limit_at_a(const PolygonMesh& shape, const SearchEdge& edge, uint32_t x_id,
                       SearchNode& node) {
    if (x_id == edge.a_id) return LimitEffect::PASSED;
    const Point& a = edge.a;
    const Point& x = shape.vertex[x_id];
    const int32_t side = orient(edge.b, a, x);
    if (side > 0) {
        if (node.upper_a != NO_VERTEX && orient(a, shape.vertex[node.upper_a], x) <= 0) {
            return LimitEffect::OUTDONE;
        }
        node.upper_a = x_id;
        return LimitEffect::TIGHTENED;
    }
    if (side < 0) {
        if (node.lower_a != NO_VERTEX && orient(a, shape.vertex[node.lower_a], x) >= 0) {
            return LimitEffect::OUTDONE;
        }
        node.lower_a = x_id;
        return LimitEffect::TIGHTENED;
    }
    // On the line: ahead of A towards B nothing passes, behind A all does.
    const int64_t along = (int64_t{x.x} - a.x) * (int64_t{edge.b.x} - a.x) +
                          (int64_t{x.y} - a.y) * (int64_t{edge.b.y} - a.y);
    return along > 0 ? LimitEffect::CLOSED : LimitEffect::PASSED;
}

// The same for portal end y on B's side (the mirror image).
LimitEffect limit_at_b(const PolygonMesh& shape, const SearchEdge& edge, uint32_t y_id,
                       SearchNode& node) {
    if (y_id == edge.b_id) return LimitEffect::PASSED;
    const Point& b = edge.b;
    const Point& y = shape.vertex[y_id];
    const int32_t side = orient(b, edge.a, y);
    if (side > 0) {
        if (node.upper_b != NO_VERTEX && orient(b, shape.vertex[node.upper_b], y) >= 0) {
            return LimitEffect::OUTDONE;
        }
        node.upper_b = y_id;
        return LimitEffect::TIGHTENED;
    }
    if (side < 0) {
        if (node.lower_b != NO_VERTEX && orient(b, shape.vertex[node.lower_b], y) <= 0) {
            return LimitEffect::OUTDONE;
        }
        node.lower_b = y_id;
        return LimitEffect::TIGHTENED;
    }
    const int64_t along = (int64_t{y.x} - b.x) * (int64_t{edge.a.x} - b.x) +
                          (int64_t{y.y} - b.y) * (int64_t{edge.a.y} - b.y);
    return along > 0 ? LimitEffect::CLOSED : LimitEffect::PASSED;
}

// Whether point w qualifies under the limits of node.
bool qualifies(const PolygonMesh& shape, const SearchNode& node, const SearchEdge& edge,
               const Point& w) {
    const Point& a = edge.a;
    const Point& b = edge.b;
    if (orient(b, a, w) <= 0) return false;
    if (node.upper_a != NO_VERTEX && orient(a, shape.vertex[node.upper_a], w) <= 0) return false;
    if (node.lower_a != NO_VERTEX && orient(a, shape.vertex[node.lower_a], w) <= 0) return false;
    if (node.upper_b != NO_VERTEX && orient(b, shape.vertex[node.upper_b], w) >= 0) return false;
    if (node.lower_b != NO_VERTEX && orient(b, shape.vertex[node.lower_b], w) >= 0) return false;
    return true;
}

// A direction as a vector.
struct Heading {
    int64_t x, y;
};

Heading heading(const Point& from, const Point& to) {
    return Heading{int64_t{to.x} - from.x, int64_t{to.y} - from.y};
}

int64_t cross(const Heading& u, const Heading& v) { return u.x * v.y - u.y * v.x; }

int64_t dot(const Heading& u, const Heading& v) { return u.x * v.x + u.y * v.y; }

// Of two headings into the inner side of A -> B, whether u makes the smaller
// angle with the ray from A through B.
bool turns_less(const Heading& u, const Heading& v) { return cross(v, u) > 0; }

// The rays that bound the qualifying points' angles, as headings; at B the
// angle grows the other way round, so its upper ray comes first in A's order.
struct AngleBounds {
    Heading forward, low_a, high_a, low_b, high_b;
};

AngleBounds angle_bounds(const PolygonMesh& shape, const SearchNode& node, const SearchEdge& edge) {
    const Heading forward = heading(edge.a, edge.b);
    const Heading back{-forward.x, -forward.y};
    const std::vector<Point>& vertex = shape.vertex;
    return AngleBounds{
        forward,
        node.lower_a != NO_VERTEX ? heading(vertex[node.lower_a], edge.a) : forward,
        node.upper_a != NO_VERTEX ? heading(edge.a, vertex[node.upper_a]) : back,
        node.lower_b != NO_VERTEX ? heading(vertex[node.lower_b], edge.b) : back,
        node.upper_b != NO_VERTEX ? heading(edge.b, vertex[node.upper_b]) : forward,
    };
}

// Whether the qualifying points, which run off to infinity between the
// later lower bound and the earlier upper one, reach beyond the portal.
bool reaches_at_infinity(const AngleBounds& bounds, const Heading& portal) {
    const Heading from = turns_less(bounds.low_a, bounds.high_b) ? bounds.high_b : bounds.low_a;
    const Heading to = turns_less(bounds.high_a, bounds.low_b) ? bounds.high_a : bounds.low_b;
    if (cross(from, to) == 0 && dot(from, to) < 0) return true;
    if (!turns_less(from, to)) return false;
    // Parallel to the portal counts as reaching it: an answer on the safe side.
    return cross(portal, from) <= 0 || cross(portal, to) <= 0;
}

// Whether no pending point qualifies under node's limits and lies beyond (or
// on) portal x -> y, on a grid only a few lines thick.
bool misses_every_pending_point(AcceptedSearch& search, const PolygonMesh& shape,
                                const SearchNode& node, const SearchEdge& edge, const Point& x,
                                const Point& y) {
    GridLines& lines = search.lines;
    const std::vector<Point>& vertex = shape.vertex;
    LineHalfPlane planes[6];
    size_t count = 0;
    planes[count++] = line_half_plane(lines, edge.b, edge.a, 1, true);
    planes[count++] = line_half_plane(lines, x, y, -1, false);
    const uint32_t at_a[] = {node.upper_a, node.lower_a};
    const uint32_t at_b[] = {node.upper_b, node.lower_b};
    for (const uint32_t limit : at_a) {
        if (limit != NO_VERTEX)
            planes[count++] = line_half_plane(lines, edge.a, vertex[limit], 1, true);
    }
    for (const uint32_t limit : at_b) {
        if (limit != NO_VERTEX)
            planes[count++] = line_half_plane(lines, edge.b, vertex[limit], -1, true);
    }
    return no_pending_point_within(lines, planes, count);
}

// Whether a point that qualifies under the limits of node can lie strictly
// beyond portal x -> y (on its right). The qualifying points are those whose
// angle at A and angle at B each lie in an open range; lying beyond the
// portal is kept when either angle grows. So the question is whether the
// point with both angles at their upper ends lies beyond, or, when those rays
// do not meet, whether the headings along which the qualifying points run off
// do.
bool window_reaches(const PolygonMesh& shape, const SearchNode& node, const SearchEdge& edge,
                    const Point& x, const Point& y) {
    // The triangle of a qualifying point crosses every portal from the side of
    // A and B.
    const Heading portal = heading(x, y);
    const int64_t a_side = cross(portal, heading(x, edge.a));  // orient(x, y, A)
    if (a_side < 0 || orient(x, y, edge.b) < 0) return false;
    const AngleBounds bounds = angle_bounds(shape, node, edge);
    const bool limited_at_a = node.lower_a != NO_VERTEX || node.upper_a != NO_VERTEX;
    const bool limited_at_b = node.lower_b != NO_VERTEX || node.upper_b != NO_VERTEX;
    if (limited_at_a && !turns_less(bounds.low_a, bounds.high_a)) return false;
    if (limited_at_b && !turns_less(bounds.high_b, bounds.low_b)) return false;
    const int64_t den = cross(bounds.high_a, bounds.high_b);
    const int64_t s_num = cross(bounds.forward, bounds.high_b);
    const int64_t t_num = cross(bounds.forward, bounds.high_a);
    if (den == 0 && dot(bounds.high_a, bounds.high_b) > 0) {
        // Parallel upper rays: a half-strip that runs off along them.
        return cross(portal, bounds.high_a) <= 0;
    }
    const bool meet = den != 0 && s_num != 0 && t_num != 0 && (s_num > 0) == (den > 0) &&
                      (t_num > 0) == (den > 0);
    if (!meet) return reaches_at_infinity(bounds, portal);
    // They meet at Q = A + (s_num / den) high_a: is orient(x, y, Q) < 0? Every
    // heading joins two grid points, so each cross product stays below 2^31
    // in magnitude (as in orient) and this sum of two products below 2^63.
    const int64_t scaled = den * a_side + s_num * cross(portal, bounds.high_a);
    return den > 0 ? scaled < 0 : scaled > 0;
}

// Takes the apex of node's triangle into accepted when it is a pending point
// that qualifies and not taken yet in this query.
void take_apex(AcceptedSearch& search, const PolygonMesh& shape, const SearchEdge& edge,
               const SearchNode& node, uint32_t apex) {
    if (!is_pending(shape, apex) || search.seen_in[apex] == search.query) return;
    if (!qualifies(shape, node, edge, shape.vertex[apex])) return;
    search.seen_in[apex] = search.query;
    search.accepted.push_back(shape.pending_position[apex]);
}

// Goes round a fan of triangles whose apexes lie on the line through A and
// B, from node's triangle (whose apex is such a point). Such an apex never
// qualifies and moves no limit, and the side of its triangle along the line
// is closed (beyond it lies the outer side of A -> B), so the walk goes round
// the fan without testing its portals: a point beyond the portal that leaves
// the fan lies beyond every portal before it. The triangle past that portal
// is pushed as it is, and tested as it is entered.
void go_round_line_fan(AcceptedSearch& search, const PolygonMesh& shape, const SearchEdge& edge,
                       const SearchNode& node) {
    const uint32_t apex = corner_at(shape.mesh, node.triangle, previous_corner(node.entry));
    const bool on_b_side = on_b_side_of_line(edge.a, edge.b, shape.vertex[apex]);
    const FanExit out =
        walk_line_fan(search.fans, shape, edge.a, edge.b, node.triangle, node.entry, on_b_side);
    search.entered += out.walked;
    if (out.triangle == NO_TRIANGLE || node.depth + out.walked >= search.longest_strip) return;
    SearchNode child = node;
    child.depth += out.walked + 1;
    child.triangle = out.triangle;
    child.entry = out.entry;
    search.stack.push_back(child);
}

// Whether apex w, as a portal end on B's side (at_b) or on A's side, is
// outdone by node's limits there: then it moves no limit and cannot qualify.
// An apex on the line through A and B (the line fans' case) or at A or B is
// not.
bool outdone_at(const PolygonMesh& shape, const SearchEdge& edge, const SearchNode& node,
                uint32_t w_id, bool at_b) {
    if (w_id == edge.a_id || w_id == edge.b_id) return false;
    const Point& w = shape.vertex[w_id];
    const int32_t side = orient(edge.b, edge.a, w);
    if (side == 0) return false;
    const std::vector<Point>& vertex = shape.vertex;
    if (at_b) {
        const uint32_t limit = side > 0 ? node.upper_b : node.lower_b;
        if (limit == NO_VERTEX) return false;
        const int32_t turn = orient(edge.b, vertex[limit], w);
        return side > 0 ? turn >= 0 : turn <= 0;
    }
    const uint32_t limit = side > 0 ? node.upper_a : node.lower_a;
    if (limit == NO_VERTEX) return false;
    const int32_t turn = orient(edge.a, vertex[limit], w);
    return side > 0 ? turn <= 0 : turn >= 0;
}

// Goes round a fan of triangles whose apexes node's limits outdo on one side
// (on B's side when at_b, round the portal end x; else on A's, round y),
// from node's triangle on, until one whose apex they do not: such an apex
// moves no limit and cannot qualify, and the side away from the hub is
// closed (see goes_on_over), so the limits stay as they are and only the
// portal turns round the hub. On grids a few lines thick such fans run along
// a grid line for hundreds of triangles (the sliver between a long polygon
// edge and a line), walked again by many searches. So a run along one line
// is remembered, and a later walk from one of its apexes goes on at its exit
// when the limits outdo that apex and the run's last one on the same side of
// A -> B (then they outdo every apex between, which are the line's vertices
// between them) and no triangle round those apexes has changed since. The
// portals are not tested on the way, only the grid lines at every
// LINE_TEST_EVERY steps: entering a triangle that a test would have cut
// away changes nothing but the time. Returns false when the walk ends here;
// else node is the triangle to enter. Kept out of line, so that the search's
// usual path stays as it is on other grids.
[[gnu::noinline]] bool go_round_outdone_fan(AcceptedSearch& search, const PolygonMesh& shape,
                                            const SearchEdge& edge, SearchNode& node, bool at_b) {
    const TriangleMesh& mesh = shape.mesh;
    const std::vector<Point>& vertex = shape.vertex;
    const GridLines& lines = search.lines;
    const uint32_t hub =
        corner_at(mesh, node.triangle, at_b ? next_corner(node.entry) : node.entry);
    LineWalk& place = remembered_line_walk(search.fans, hub, at_b);
    uint32_t walked = 0;
    // The run along one line so far: run apexes from start up to last.
    uint32_t start = NO_VERTEX, last = NO_VERTEX, run = 0;
    for (;;) {
        const uint32_t t = node.triangle, e = node.entry;
        const uint32_t apex = corner_at(mesh, t, previous_corner(e));
        const Point& w = vertex[apex];
        if (start != NO_VERTEX && line_of(lines, w) != line_of(lines, vertex[start])) {
            // Off the run's line: t is the run's exit.
            if (run >= SHORTEST_REMEMBERED) place = LineWalk{hub, start, last, t, lines.changes};
            start = NO_VERTEX;
        }
        if (!outdone_at(shape, edge, node, apex, at_b)) break;
        if (start == NO_VERTEX) {
            start = apex;
            run = 0;
        }
        // From an apex of a remembered run (on its line, up to its last), or
        // on joining it at its first, on to its exit.
        if (place.hub == hub && place.last != apex &&
            line_of(lines, w) == line_of(lines, vertex[place.first]) &&
            (apex == place.first || start == apex)) {
            const int64_t u = along_line(lines, w);
            const int64_t u_first = along_line(lines, vertex[place.first]);
            const int64_t u_last = along_line(lines, vertex[place.last]);
            if (std::min(u_first, u_last) <= u && u <= std::max(u_first, u_last) &&
                orient(edge.b, edge.a, w) == orient(edge.b, edge.a, vertex[place.last]) &&
                outdone_at(shape, edge, node, place.last, at_b) &&
                unchanged_since(lines, w, vertex[place.last], place.made)) {
                // Joined at its first: the run from start holds as of now.
                if (apex == place.first && start != apex) {
                    place.first = start;
                    place.made = lines.changes;
                }
                ++walked;
                if (place.exit == NO_TRIANGLE || node.depth == search.longest_strip) {
                    search.entered += walked;
                    return false;
                }
                ++node.depth;
                node.triangle = place.exit;
                node.entry = corner_index(mesh, place.exit, at_b ? place.last : hub);
                start = NO_VERTEX;
                continue;
            }
        }
        ++run;
        // Over hub -> apex (x -> apex) or apex -> hub (apex -> y).
        const uint32_t n = neighbour_at(mesh, t, at_b ? next_corner(e) : previous_corner(e));
        if (n == NO_TRIANGLE && run >= SHORTEST_REMEMBERED) {
            place = LineWalk{hub, start, apex, NO_TRIANGLE, lines.changes};
        }
        if (n == NO_TRIANGLE || node.depth == search.longest_strip ||
            (node.depth % LINE_TEST_EVERY == 0 &&
             misses_every_pending_point(search, shape, node, edge, vertex[at_b ? hub : apex],
                                        vertex[at_b ? apex : hub]))) {
            search.entered += walked;
            return false;
        }
        last = apex;
        ++walked;
        ++node.depth;
        node.triangle = n;
        node.entry = corner_index(mesh, n, at_b ? apex : hub);
    }
    search.entered += walked;
    return true;
}

// Starts the loads of the triangles beyond t's sides other than entry e: the
// walk is bound by them, so they go out before the tests decide which of
// those triangles are entered.
// The apex's point is read through the vertex array, a second load after
// the slot's; copies of the corners' points in the slots were tried and
// measured slower: the wait moved to the next triangle's slot, then twice the
// size (the walk waits on the chain of triangles, not on the points).
void prefetch_next_triangles(const TriangleMesh& mesh, uint32_t t, uint32_t e) {
    const uint32_t over_x = neighbour_at(mesh, t, next_corner(e));
    const uint32_t over_y = neighbour_at(mesh, t, previous_corner(e));
    if (over_x != NO_TRIANGLE) __builtin_prefetch(corners_of(mesh, over_x));
    if (over_y != NO_TRIANGLE) __builtin_prefetch(corners_of(mesh, over_y));
}

// A side of an entered triangle other than its entry, as a portal from x to
// y into triangle beyond (NO_TRIANGLE when the side is a polygon edge): the
// apex is one of its ends, own is what the apex does to the limits on its
// side of the portal and other what it does on the other side.
struct Side {
    uint32_t beyond;
    uint32_t x_id, y_id;
    LimitEffect own, other;
};

// Whether the search goes on over side, where child holds the limits with
// the apex on its side of the portal; if so, child becomes the node of the
// triangle beyond. Inlined: as a call of its own it costs the search a few
// percent.
[[gnu::always_inline]] inline bool goes_on_over(AcceptedSearch& search, const PolygonMesh& shape,
                                                const SearchEdge& edge, const Side& side,
                                                SearchNode& child) {
    if (side.beyond == NO_TRIANGLE) return false;
    // An apex outdone at B lies beyond B-P for every P that qualifies; over
    // apex -> y it would lie beyond A-P as well, and P would then lie inside
    // the triangle A, B, apex, on the near side of that portal. So that side
    // is closed, and the mirror image holds at A.
    if (side.own == LimitEffect::CLOSED || side.other == LimitEffect::OUTDONE) return false;
    const Point& x = shape.vertex[side.x_id];
    const Point& y = shape.vertex[side.y_id];
    if (!window_reaches(shape, child, edge, x, y)) return false;
    if (search.lines.few && child.depth % LINE_TEST_EVERY == 0 &&
        misses_every_pending_point(search, shape, child, edge, x, y))
        return false;
    // A strip never enters a triangle twice (the points it can still lead to
    // lie beyond every portal it has crossed), so no strip is longer than the
    // triangulation; the bound only makes sure of an end.
    if (child.depth == search.longest_strip) return false;
    ++child.depth;
    child.triangle = side.beyond;
    child.entry = corner_index(shape.mesh, side.beyond, side.y_id);
    return true;
}

// Enters node's triangle: its apex may be accepted, and the search goes on
// over both other sides where the window still reaches beyond them. Where it
// goes on over one side only, it enters that triangle at once (the stack's
// next one anyway), while it has entered fewer than budget triangles.
void enter(AcceptedSearch& search, const PolygonMesh& shape, const SearchEdge& edge,
           SearchNode node, size_t budget) {
    const TriangleMesh& mesh = shape.mesh;
    for (;;) {
        const uint32_t t = node.triangle, e = node.entry;
        const uint32_t y_id = corner_at(mesh, t, e);
        const uint32_t x_id = corner_at(mesh, t, next_corner(e));
        const uint32_t apex = corner_at(mesh, t, previous_corner(e));
        prefetch_next_triangles(mesh, t, e);
        // Such fans are long only on grids a few lines thick.
        if (search.lines.few && orient(edge.b, edge.a, shape.vertex[apex]) == 0) {
            go_round_line_fan(search, shape, edge, node);
            return;
        }
        // Over x -> apex the apex is a portal end on B's side, over apex -> y on
        // A's side.
        SearchNode over[2] = {node, node};
        const LimitEffect at_b = limit_at_b(shape, edge, apex, over[0]);
        const LimitEffect at_a = limit_at_a(shape, edge, apex, over[1]);
        // An apex outdone on either side cannot qualify (see goes_on_over).
        if (at_a != LimitEffect::OUTDONE && at_b != LimitEffect::OUTDONE) {
            take_apex(search, shape, edge, node, apex);
        }
        const bool open[2] = {
            goes_on_over(search, shape, edge,
                         Side{neighbour_at(mesh, t, next_corner(e)), x_id, apex, at_b, at_a},
                         over[0]),
            goes_on_over(search, shape, edge,
                         Side{neighbour_at(mesh, t, previous_corner(e)), apex, y_id, at_a, at_b},
                         over[1]),
        };
        if (open[0] != open[1] && search.entered < budget) {
            ++search.entered;
            node = open[0] ? over[0] : over[1];
            // The apex was outdone on the side that goes on: a fan may follow.
            if (search.lines.few && (open[0] ? at_b : at_a) == LimitEffect::OUTDONE &&
                !go_round_outdone_fan(search, shape, edge, node, open[0]))
                return;
            continue;
        }
        // The side over apex -> y goes on top, to be entered first.
        for (uint32_t k = 0; k < 2; ++k) {
            if (open[k]) search.stack.push_back(over[k]);
        }
        return;
    }
}

}  // namespace

void prepare_accepted_search(AcceptedSearch& search, const PolygonMesh& shape) {
    search.lines = grid_lines_of(shape);
    prepare_line_fans(search.fans, shape.vertex.size(), search.lines.few);
    search.seen_in.assign(shape.vertex.size(), 0);
    search.query = 0;
    search.longest_strip = triangle_slots(shape.mesh);
}

void start_accepted_search(AcceptedSearch& search, const PolygonMesh& shape, uint32_t a) {
    search.accepted.clear();
    search.stack.clear();
    search.entered = 0;
    if (++search.query == 0) {
        std::fill(search.seen_in.begin(), search.seen_in.end(), uint16_t{0});
        search.query = 1;
    }
    const uint32_t first = shape.mesh.inside[a];
    const uint32_t entry = corner_index(shape.mesh, first, shape.next[a]);
    search.stack.push_back(SearchNode{first, entry, 0, NO_VERTEX, NO_VERTEX, NO_VERTEX, NO_VERTEX});
}

void forget_changed_triangles(AcceptedSearch& search, const PocketScratch& pockets) {
    // The insertion changed triangles only round the vertices of its pockets.
    forget_line_fans(search.fans, pockets.chain_a);
    forget_line_fans(search.fans, pockets.chain_b);
    note_changed_vertices(search.lines, pockets.chain_a, pockets.chain_b);
}

bool continue_accepted_search(AcceptedSearch& search, const PolygonMesh& shape, uint32_t a,
                              size_t budget) {
    const SearchEdge edge = search_edge(shape, a);
    // Depth first, so that the stack stays short.
    while (!search.stack.empty()) {
        if (search.entered >= budget) return false;
        ++search.entered;
        const SearchNode node = search.stack.back();
        search.stack.pop_back();
        enter(search, shape, edge, node, budget);
    }
    return true;
}

}  // namespace gridpoly
