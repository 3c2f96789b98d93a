"""Reads the command's batches back as a user's tools would: shapely (GEOS)
for WKT and GeoJSON, xml.etree and rsvg-convert for SVG. Each polygon must be
valid and have the vertices of the vertex list of its seed.

    check_command_formats.py GRIDPOLY_EXECUTABLE WORK_DIRECTORY

Exits 77 (a skip for CTest) when shapely or rsvg-convert is missing.
"""

import json
import os
import shutil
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

program, work = sys.argv[1], sys.argv[2]
os.makedirs(work, exist_ok=True)
failures = []
FIRST, COUNT = 3000000000, 60
# Partial polygons included: on this grid about a quarter are.
OPTIONS = ["-n", "300", "-s", "20", "-r", str(FIRST), "-c", str(COUNT)]


def run(args):
    return subprocess.run([program] + args, capture_output=True, check=False).stdout


def vertex_lists(text):
    lists = []
    for block in text.decode().split("\n\n"):
        lists.append([tuple(int(v) for v in line.split(",")) for line in block.split("\n") if line])
    return lists


def check_ring(name, geometry, vertices):
    if not geometry.is_valid:
        failures.append(f"{name}: not a valid polygon")
    ring = [tuple(int(c) for c in xy) for xy in geometry.exterior.coords]
    if ring != vertices + vertices[:1]:
        failures.append(f"{name}: ring differs from the vertex list")
    if not geometry.exterior.is_ccw:
        failures.append(f"{name}: ring not counter-clockwise")


lists = vertex_lists(run(["-a"] + OPTIONS))
if len(lists) != COUNT:
    failures.append(f"{len(lists)} vertex lists, not {COUNT}")

wkt_lines = run(["-f", "wkt"] + OPTIONS).decode().splitlines()
if len(wkt_lines) != COUNT:
    failures.append(f"{len(wkt_lines)} WKT lines, not {COUNT}")
for k, (line, vertices) in enumerate(zip(wkt_lines, lists)):
    check_ring(f"wkt {k}", shapely.wkt.loads(line), vertices)

collection = json.loads(run(["-f", "geojson"] + OPTIONS))
features = collection.get("features", [])
if collection.get("type") != "FeatureCollection" or len(features) != COUNT:
    failures.append("GeoJSON is not one FeatureCollection of the batch")
for k, (feature, vertices) in enumerate(zip(features, lists)):
    check_ring(f"geojson {k}", shapely.geometry.shape(feature["geometry"]), vertices)
    if feature["properties"]["seed"] != FIRST + k:
        failures.append(f"geojson {k}: seed {feature['properties']['seed']}")

svg = os.path.join(work, "polygon.svg")
with open(svg, "wb") as f:
    f.write(run(["-f", "svg", "-n", "300", "-s", "20", "-r", str(FIRST)]))
try:
    ET.parse(svg)
except ET.ParseError as error:
    failures.append(f"svg does not parse: {error}")
png = os.path.join(work, "polygon.png")
rendered = subprocess.run(["rsvg-convert", "-o", png, svg], capture_output=True, text=True)
if rendered.returncode != 0 or os.path.getsize(png) == 0:
    failures.append(f"svg does not render: {rendered.stderr.strip()}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
