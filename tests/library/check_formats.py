"""Reads the library's WKT, GeoJSON and SVG back with readers written apart
from it: shapely (GEOS) for the polygons, xml.etree for the SVG documents and
rsvg-convert to render them. The vertex lists written beside each file are
the reference.

    check_formats.py FORMAT_SAMPLES_PROGRAM WORK_DIRECTORY

Exits 77 (a skip for CTest) when shapely or rsvg-convert is missing.
"""

import json
import os
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

try:
    import shapely.geometry
    import shapely.wkt
except ImportError:
    print("shapely is missing (Debian: python3-shapely); formats not read back")
    sys.exit(77)
if shutil.which("rsvg-convert") is None:
    print("rsvg-convert is missing (Debian: librsvg2-bin); formats not read back")
    sys.exit(77)

CASES = ["default", "nonconvergent", "crowded", "oblong", "every_cell", "large",
         "nonconvergent_large", "on_one_line", "out_of_range"]
BATCH = 40
SVG = "{http://www.w3.org/2000/svg}"

failures = []


def fail(name, text):
    failures.append(f"{name}: {text}")


def read_points(path):
    with open(path) as f:
        return [tuple(int(v) for v in line.split(",")) for line in f if line.strip()]


def check_polygon(name, geometry, vertices, leftover):
    """geometry as shapely read it, against the vertex list and leftover."""
    if not vertices:
        if not geometry.is_empty:
            fail(name, "a polygon where there are no vertices")
        return
    if geometry.geom_type != "Polygon":
        fail(name, f"read as {geometry.geom_type}")
        return
    if not geometry.is_valid:
        fail(name, "not a valid polygon")
    ring = [tuple(int(c) for c in xy) for xy in geometry.exterior.coords]
    if ring != vertices + vertices[:1]:
        fail(name, "exterior ring differs from the vertex list closed by its first vertex")
    if not geometry.exterior.is_ccw:
        fail(name, "exterior ring is not counter-clockwise")
    if len(geometry.interiors) != 0:
        fail(name, "has holes")
    for point in leftover:
        if not geometry.contains(shapely.geometry.Point(point)):
            fail(name, f"leftover point {point} is not strictly inside")


def check_feature(name, feature, vertices, leftover, outcome=None):
    if feature.get("type") != "Feature":
        fail(name, "not a Feature")
        return
    if feature["geometry"] is None:
        if vertices:
            fail(name, "geometry null for a polygon with vertices")
    else:
        check_polygon(name, shapely.geometry.shape(feature["geometry"]), vertices, leftover)
    properties = feature["properties"]
    for key in ("seed", "nedges", "xmax", "ymax"):
        if not isinstance(properties.get(key), int):
            fail(name, f"property {key} missing or not an integer")
    if outcome is not None and properties.get("outcome") != outcome:
        fail(name, f"outcome {properties.get('outcome')}, expected {outcome}")
    if [tuple(p) for p in properties.get("leftover", [None])] != leftover:
        fail(name, "leftover property differs from the leftover points")


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    if header[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", header[16:24])


def check_svg(name, path, vertices, feature):
    root = ET.parse(path).getroot()
    if root.tag != SVG + "svg":
        fail(name, "root element is not svg")
        return
    props = feature["properties"]
    if root.get("viewBox") != f"0 0 {props['xmax']} {props['ymax']}":
        fail(name, f"view box {root.get('viewBox')}")
    title = root.find(SVG + "title")
    if title is None or f"seed {props['seed']}" not in title.text:
        fail(name, "title without the seed")
    polygons = root.findall(f".//{SVG}polygon")
    if vertices:
        drawn = [tuple(int(v) for v in xy.split(","))
                 for xy in polygons[0].get("points").split()] if polygons else []
        if drawn != vertices:
            fail(name, "drawn polygon differs from the vertex list")
    elif polygons:
        fail(name, "a polygon drawn where there are no vertices")
    png = path[:-4] + ".png"
    result = subprocess.run(["rsvg-convert", "-o", png, path], capture_output=True, text=True)
    if result.returncode != 0:
        fail(name, f"rsvg-convert failed: {result.stderr.strip()}")
    elif png_size(png) != (int(root.get("width")), int(root.get("height"))):
        fail(name, f"rendered as {png_size(png)}")


def main():
    program, work = sys.argv[1], sys.argv[2]
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    subprocess.run([program, work], check=True)
    seen = set()
    for name in CASES:
        base = os.path.join(work, name)
        vertices = read_points(base + ".list")
        leftover = read_points(base + ".leftover")
        with open(base + ".wkt") as f:
            check_polygon(name + ".wkt", shapely.wkt.loads(f.read()), vertices, leftover)
        with open(base + ".json") as f:
            feature = json.load(f)
        check_feature(name + ".json", feature, vertices, leftover)
        check_svg(name + ".svg", base + ".svg", vertices, feature)
        seen.add(feature["properties"]["outcome"])
    for outcome in ("complete", "nonconvergence", "on_one_line", "out_of_range"):
        if outcome not in seen:
            fail("cases", f"no case ends with {outcome}")

    with open(os.path.join(work, "batch.json")) as f:
        collection = json.load(f)
    if collection.get("type") != "FeatureCollection" or len(collection["features"]) != BATCH:
        fail("batch.json", "not a FeatureCollection of the batch")
    else:
        for k, feature in enumerate(collection["features"]):
            base = os.path.join(work, f"batch-{k}")
            check_feature(f"batch.json feature {k}", feature, read_points(base + ".list"),
                          read_points(base + ".leftover"))
            if feature["properties"]["seed"] != k:
                fail(f"batch.json feature {k}", "out of seed order")

    for failure in failures[:40]:
        print(failure)
    print(f"{len(CASES)} cases and a batch of {BATCH} read back, {len(failures)} faults")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
