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
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
