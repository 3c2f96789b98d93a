"""The command's shapes read by the real readers: PostGIS (a scratch cluster
started here as an unprivileged user, the shapes loaded through COPY and
checked by ST_IsValid) and GDAL (ogr2ogr converting the GeoJSON and the
GeoJSON sequence to GeoPackage, every feature read back and checked).

    check_shape_readers.py GRIDPOLY SCRATCH_DIR COUNT [postgis|gdal]

Exits 77 (skipped) with a message when a reader is missing.
"""

import csv
import glob
import os
import pwd
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
# Shapes with holes, and multipolygons with holes, of consecutive seeds.
SHAPES = [
    ["-n", "100", "-s", "1024", "-H", "4"],
    ["-n", "60", "-s", "512", "-m", "3", "-H", "2:3:12"],
]


def gridpoly_output(gridpoly, fmt, count, shape):
    run = subprocess.run([gridpoly, "-f", fmt, "-r", "1", "-c", str(count)] + shape,
                         capture_output=True, check=False)
    if run.returncode not in (0, 1):  # 1: some shapes are partial, still valid
        raise SystemExit("gridpoly failed: %s" % run.stderr.decode())
    return run.stdout


def postgres_bin():
    found = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
    return os.path.dirname(found[-1]) if found else None


def as_user(user, command):
    """command run as user: directly when that is who we are, else through
    runuser (we are root then)."""
    if user is None:
        return command
    return ["runuser", "-u", user, "--"] + command


def check_postgis(gridpoly, scratch, count):
    bin_dir = postgres_bin()
    if bin_dir is None or shutil.which("psql") is None:
        print("PostgreSQL (Debian postgresql) is not installed: skipping PostGIS")
        return SKIP
    if not glob.glob("/usr/share/postgresql/*/extension/postgis.control"):
        print("PostGIS (Debian postgis) is not installed: skipping PostGIS")
        return SKIP
    # initdb refuses root: the server runs as nobody then.
    user = None
    if os.geteuid() == 0:
        if shutil.which("runuser") is None:
            print("running as root without runuser: cannot start PostgreSQL; skipping")
            return SKIP
        user = "nobody"
    # Under the system's temporary directory, which the server's user can
    # reach wherever the build tree lies.
    del scratch
    root = tempfile.mkdtemp(prefix="gridpoly-postgis-")
    data, sockets = os.path.join(root, "data"), os.path.join(root, "sockets")
    os.makedirs(sockets)
    if user is not None:
        entry = pwd.getpwnam(user)
        for path in (root, sockets):
            os.chown(path, entry.pw_uid, entry.pw_gid)
    os.chmod(root, 0o755)
    os.chmod(sockets, 0o777)
    port = str(40000 + os.getpid() % 20000)
    log = os.path.join(root, "server.log")
    run = subprocess.run(as_user(user, [os.path.join(bin_dir, "initdb"), "-D", data, "-U",
                                        "postgres", "--auth=trust", "-E", "UTF8"]),
                         capture_output=True, text=True, check=False)
    if run.returncode != 0:
        print("initdb failed, skipping PostGIS:", run.stderr.strip()[-300:])
        return SKIP
    start = subprocess.run(as_user(user, [
        os.path.join(bin_dir, "pg_ctl"), "-D", data, "-l", log, "-w", "-t", "60", "-o",
        "-k %s -p %s -c listen_addresses= -c fsync=off" % (sockets, port), "start"]),
        capture_output=True, text=True, check=False)
    if start.returncode != 0:
        print("the server did not start, skipping PostGIS:", start.stderr.strip()[-300:])
        return SKIP
    try:
        psql = ["psql", "-h", sockets, "-p", port, "-U", "postgres", "-X", "-q", "-v",
                "ON_ERROR_STOP=1", "-At"]
        subprocess.run(psql + ["-c", "CREATE EXTENSION postgis; "
                               "CREATE TABLE shapes (geom geometry)"], check=True)
        total = 0
        for shape in SHAPES:
            wkt = gridpoly_output(gridpoly, "wkt", count, shape)
            subprocess.run(psql + ["-c", "COPY shapes (geom) FROM STDIN"], input=wkt, check=True)
            total += count
        result = subprocess.run(psql + ["-c",
                                "SELECT count(*), count(*) FILTER (WHERE ST_IsValid(geom)), "
                                "sum(ST_NumInteriorRings(geom)) FILTER (WHERE "
                                "GeometryType(geom) = 'POLYGON') FROM shapes"],
                                capture_output=True, text=True, check=True).stdout.strip()
        shapes, valid, holes = result.split("|")
        print("PostGIS: %s shapes loaded, %s valid by ST_IsValid, %s holes in the polygons"
              % (shapes, valid, holes))
        return 0 if int(shapes) == total == int(valid) and int(holes) > 0 else 1
    finally:
        subprocess.run(as_user(user, [os.path.join(bin_dir, "pg_ctl"), "-D", data, "-m",
                                      "fast", "-w", "stop"]), capture_output=True, check=False)
        shutil.rmtree(root, ignore_errors=True)


def check_gdal(gridpoly, scratch, count):
    if shutil.which("ogr2ogr") is None:
        print("GDAL (Debian gdal-bin) is not installed: skipping GDAL")
        return SKIP
    try:
        from shapely import wkt as shapely_wkt
    except ImportError:
        print("shapely (python3-shapely) is not installed: skipping GDAL")
        return SKIP
    root = os.path.join(scratch, "gdal")
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    bad = 0
    for k, shape in enumerate(SHAPES):
        wkt = gridpoly_output(gridpoly, "wkt", count, shape).decode().splitlines()
        for fmt, name in (("geojson", "shapes.geojson"), ("geojsonseq", "shapes.geojsons")):
            source = os.path.join(root, "%d-%s" % (k, name))
            target = source + ".gpkg"
            back = source + ".csv"
            with open(source, "wb") as out:
                out.write(gridpoly_output(gridpoly, fmt, count, shape))
            # The reader GDAL picks must be the one meant for the format.
            info = subprocess.run(["ogrinfo", "-ro", "-so", source], capture_output=True,
                                  text=True, check=True).stdout
            expected = "GeoJSONSeq" if fmt == "geojsonseq" else "GeoJSON"
            if "using driver `%s' successful" % expected not in info:
                print("GDAL did not read %s as %s:\n%s" % (name, expected, info))
                bad += 1
            subprocess.run(["ogr2ogr", "-f", "GPKG", target, source, "-nln", "shapes"],
                           check=True, capture_output=True)
            subprocess.run(["ogr2ogr", "-f", "CSV", back, target, "-lco", "GEOMETRY=AS_WKT"],
                           check=True, capture_output=True)
            with open(back, newline="") as rows:
                geometries = [shapely_wkt.loads(row["WKT"]) for row in csv.DictReader(rows)]
            valid = sum(1 for g in geometries if g.is_valid)
            same = sum(1 for g, line in zip(geometries, wkt) if g.equals(shapely_wkt.loads(line)))
            print("GDAL %s -> GPKG (%s): %d features, %d valid, %d equal to the WKT"
                  % (fmt, " ".join(shape), len(geometries), valid, same))
            if not len(geometries) == valid == same == count:
                bad += 1
    shutil.rmtree(root, ignore_errors=True)
    return 1 if bad else 0


def main():
    gridpoly, scratch, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    which = sys.argv[4:] or ["postgis", "gdal"]
    results = []
    if "postgis" in which:
        results.append(check_postgis(gridpoly, scratch, count))
    if "gdal" in which:
        results.append(check_gdal(gridpoly, scratch, count))
    if any(r == 1 for r in results):
        return 1
    return SKIP if all(r == SKIP for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
