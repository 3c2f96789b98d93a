"""Prints the module's version and a digest of what it builds and writes,
for comparing two builds of the module (setuptools' and CMake's)."""

import hashlib
import pickle

import gridpoly

digest = hashlib.sha256()
items = [gridpoly.build(seed, nedges, size) for seed, nedges, size in
         [(17, 500, 4096), (4, 60, 8), (24, 3, 4), (1, 5000, 30000), (99, 4, 2)]]
items += gridpoly.build_batch(1000, 50, None, 512, threads=2)
items += [gridpoly.build_shape(1, 300, 1024, holes=8), gridpoly.build_shape(3, 200, 512, holes=2, parts=5)]
for item in items:
    for text in (item.to_vertex_list(), item.to_wkt(), item.to_svg(), repr(item.to_geojson())):
        digest.update(text.encode())
    if len(item.to_vertex_list()) > 0 and item.xmax * item.ymax <= 1 << 20:
        digest.update(item.to_tiff())
    assert pickle.loads(pickle.dumps(item)) == item
print(gridpoly.__version__, digest.hexdigest())
