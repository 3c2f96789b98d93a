"""Reads the command's shapes back with shapely, as a user would: every line
of a WKT batch a valid polygon or multipolygon whose rings touch nothing."""

import subprocess
import sys

try:
    from shapely.validation import explain_validity
    from shapely import wkt
    from shapely.geometry import LinearRing, MultiPolygon, Polygon
except ImportError:
    print("shapely (python3-shapely) is not installed: skipping")
    sys.exit(77)


def polygons(geometry):
    return list(geometry.geoms) if isinstance(geometry, MultiPolygon) else [geometry]


def ring_problems(geometry):
    """Problems of one geometry beyond shapely's validity: touching rings,
    orientation, repeated points."""
    problems = []
    if not geometry.is_valid:
        problems.append("invalid: " + explain_validity(geometry))
    parts = polygons(geometry)
    rings = []
    for part in parts:
        if not LinearRing(part.exterior.coords).is_ccw:
            problems.append("outer ring clockwise")
        rings.append(part.exterior)
        for hole in part.interiors:
            if LinearRing(hole.coords).is_ccw:
                problems.append("hole counter-clockwise")
            rings.append(hole)
    for i in range(len(rings)):
        for j in range(i + 1, len(rings)):
            if rings[i].intersects(rings[j]):
                problems.append("rings %d and %d touch" % (i, j))
    for a in range(len(parts)):
        for b in range(a + 1, len(parts)):
            if parts[a].intersects(parts[b]):
                problems.append("parts %d and %d meet" % (a, b))
    points = [c for ring in rings for c in ring.coords[:-1]]
    if len(points) != len(set(points)):
        problems.append("a grid point is the vertex of two rings")
    return problems


def collinear_corner(geometry):
    for part in polygons(geometry):
        for ring in [part.exterior] + list(part.interiors):
            c = ring.coords[:-1]
            for i in range(len(c)):
                (ax, ay), (bx, by), (cx, cy) = c[i - 2], c[i - 1], c[i]
                if (bx - ax) * (cy - ay) == (by - ay) * (cx - ax):
                    return True
    return False


def check_no_collinear(gridpoly, count):
    """-g: every shape written has no three consecutive vertices of a ring on
    one line, and its seed is reported."""
    bad = 0
    for arguments in (["-n", "50", "-s", "16"], ["-n", "100", "-s", "256", "-H", "3"]):
        arguments = ["-f", "wkt", "-g", "-r", "1", "-c", count] + arguments
        run = subprocess.run([gridpoly] + arguments, capture_output=True, text=True, check=False)
        lines = run.stdout.splitlines()
        collinear = sum(1 for line in lines if collinear_corner(wkt.loads(line)))
        seeds = run.stderr.count("seed ")
        print("%s: %d shapes, %d with collinear corners, %d seeds reported, status %d"
              % (" ".join(arguments), len(lines), collinear, seeds, run.returncode))
        if collinear or len(lines) != int(count) or seeds != int(count) or run.returncode != 0:
            bad += 1
    return bad


def check(gridpoly, arguments, holes, shell, parts):
    run = subprocess.run([gridpoly] + arguments, capture_output=True, text=True, check=False)
    lines = run.stdout.splitlines()
    failures = []
    for line in lines:
        geometry = wkt.loads(line)
        problems = ring_problems(geometry)
        got = polygons(geometry)
        if parts and len(got) != parts:
            problems.append("%d parts" % len(got))
        if sum(len(p.interiors) for p in got) != holes * max(parts, 1):
            problems.append("%d holes" % sum(len(p.interiors) for p in got))
        if sum(len(p.exterior.coords) - 1 for p in got) != shell:
            problems.append("outer rings of %d" % sum(len(p.exterior.coords) - 1 for p in got))
        if problems:
            failures.append((line[:80], problems))
    return run, lines, failures


def main():
    gridpoly, count = sys.argv[1], sys.argv[2]
    cases = [
        (["-f", "wkt", "-r", "S", "-n", "300", "-s", "1024", "-H", "8"], 8, 300, 0),
        (["-f", "wkt", "-r", "S", "-n", "300", "-s", "1024", "-H", "8:3:40"], 8, 300, 0),
        (["-f", "wkt", "-r", "S", "-n", "300", "-s", "1024", "-m", "5", "-H", "2"], 2, 300, 5),
    ]
    bad = 0
    for arguments, holes, shell, parts in cases:
        arguments = [a if a != "S" else "1" for a in arguments] + ["-c", count]
        run, lines, failures = check(gridpoly, arguments, holes, shell, parts)
        # A shape that could not be completed says so on standard error, one
        # line per seed, and the run ends with status 1.
        reported = run.stderr.count("\n")
        failed_shapes = len(failures)
        print("%s: %d shapes, %d not as asked, %d messages, status %d"
              % (" ".join(arguments), len(lines), failed_shapes, reported, run.returncode))
        if len(lines) != int(count):
            bad += 1
        for line, problems in failures:
            invalid = [p for p in problems if not p.endswith("holes") and "outer rings" not in p]
            if invalid or run.returncode != 1:
                print("  ", line, problems)
                bad += 1
        if failed_shapes > reported:
            print("   shapes not as asked without a message")
            bad += 1
        if failed_shapes == 0 and run.returncode != 0:
            bad += 1
    bad += check_no_collinear(gridpoly, count)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
