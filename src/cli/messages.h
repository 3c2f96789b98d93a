#pragma once

// Every text the program writes besides its product: the messages on
// standard error, and the help and version texts.
namespace gridpoly::messages {

constexpr const char* ILLEGAL_OPTION = "%s: illegal option -- %c\n";
constexpr const char* MISSING_VALUE = "%s: option requires an argument -- %c\n";
constexpr const char* OUT_OF_RANGE = "%s: value out of range for -%c: %s\n";
constexpr const char* BAD_VALUE = "%s: -%c takes %s, not '%s'\n";
constexpr const char* USAGE = "Usage: %s [-n nedges] [-a | -s xmax [ymax]]\n";
constexpr const char* WEB_ADDRESS = "(%s)";  // no line end after it
// The last line of a usage error of an option that the usage line above does
// not show.
constexpr const char* HELP_HINT = "Try '%s -h' for more information.\n";

constexpr const char* GRID_TOO_NARROW = "%s: xmax is %d, must be at least 2\n";
constexpr const char* GRID_TOO_LOW = "%s: ymax is %d, must be at least 2\n";
constexpr const char* GRID_TOO_LARGE =
    "%s: grid of %d x %d has %lld cells, must have fewer than 1073741824\n";
constexpr const char* TOO_FEW_EDGES = "%s: nedges is %d, must be at least 3\n";
constexpr const char* TOO_MANY_EDGES =
    "%s: nedges is %d, must be at most the %lld cells of the %d x %d grid"
    " (without -n it is drawn from 3 to 99)\n";

constexpr const char* PICTURE_BATCH =
    "%s: -c %u asks for several polygons, but -f %s writes one picture; -f list, wkt and "
    "geojson take batches\n";
constexpr const char* PICTURE_TO_TERMINAL =
    "%s: not writing a TIFF picture to a terminal: redirect standard output to a file, or use "
    "-a for the vertex list (-f tiff writes the picture anyway)\n";

// On a terminal only, during a long single build: the line redrawn in place
// (program name, vertices so far, nedges), then erased.
constexpr const char* PROGRESS = "\r%s: %u of %d points inserted";
constexpr const char* PROGRESS_ERASE = "\r\033[K";

constexpr const char* NONCONVERGENCE = "Nonconvergence\n";
// In a batch: one line per partial polygon, since there are several.
constexpr const char* NONCONVERGENCE_AT_SEED =
    "%s: nonconvergence at seed %u: %u of %d points are vertices\n";
constexpr const char* ON_ONE_LINE_AT_SEED =
    "%s: at seed %u all %d points lie on one line; no polygon can be built\n";
// With -k: the seed of each polygon written, so that it can be built again.
constexpr const char* SEED_WRITTEN = "seed %u\n";
constexpr const char* NO_COMPLETE_POLYGON =
    "%s: no complete polygon in %u tries (seeds %u to %u); more tries (-k) or fewer vertices "
    "(-n) may help\n";
// Shapes (-H, -m, -g): holes made of those asked, and the range of a shape.
constexpr const char* HOLES_MADE = "%s: at seed %u %u of %u holes were made, %u of them partial\n";
constexpr const char* SHAPE_OUT_OF_RANGE = "%s: %s\n";
constexpr const char* NO_COMPLETE_SHAPE =
    "%s: no complete shape in %u tries (seeds %u to %u); more tries (-k), fewer holes (-H) "
    "or a larger grid may help\n";
constexpr const char* NO_STRICT_SHAPE =
    "%s: no complete shape without collinear corners in %u tries (seeds %u to %u)\n";
constexpr const char* ON_ONE_LINE = "%s: all %d points lie on one line; no polygon can be built\n";
constexpr const char* OUT_OF_MEMORY = "%s: out of memory\n";
constexpr const char* WRITE_ERROR = "%s: write error: %s\n";

// -V, with the program name and the version.
constexpr const char* VERSION = "%s %s\n";

// -h, with the program name in the two usage lines. Every line fits 80
// columns (with the program name "gridpoly").
constexpr const char* HELP_USAGE =
    "Usage: %s [-n nedges] [-a | -s xmax [ymax]] [-f format] [-r seed]\n"
    "                [-c count] [-j threads] [-k tries] [-H holes[:low[:high]]]\n"
    "                [-m parts] [-g]\n"
    "       %s -h | -V\n";
constexpr const char* HELP_BODY =
    "Writes random simple polygons on an integer grid to standard output.\n"
    "\n"
    "  -n nedges       vertices, 3 to xmax x ymax; without -n drawn from 3 to 99 by\n"
    "                  the seed\n"
    "                  gridpoly -a -n 20\n"
    "  -s xmax [ymax]  grid of xmax columns by ymax rows (default 256 by 256; ymax\n"
    "                  defaults to xmax); both at least 2, fewer than 2^30 cells\n"
    "                  gridpoly -a -n 500 -s 4096 2048\n"
    "  -a              the vertex list, the same as -f list\n"
    "                  gridpoly -a > polygon.txt\n"
    "  -f format       list, tiff (the default), wkt, geojson, geojsonseq or svg; the\n"
    "                  last of -a and -f wins\n"
    "                  gridpoly -f svg -n 100 > polygon.svg\n"
    "  -r seed         the seed, 0 to 4294967295, instead of the clock second: the\n"
    "                  same seed and options give the same bytes\n"
    "                  gridpoly -a -r 42\n"
    "  -c count        count polygons, of the seeds seed, seed + 1, ...; list, wkt,\n"
    "                  geojson and geojsonseq only\n"
    "                  gridpoly -f wkt -c 1000 -n 30 -r 1 > polygons.wkt\n"
    "  -j threads      threads that build a batch (default: one per core); the\n"
    "                  output does not depend on it\n"
    "                  gridpoly -f wkt -c 1000 -j 2\n"
    "  -k tries        complete polygons only: up to tries seeds for each, in order;\n"
    "                  the seed of each polygon written goes to standard error as\n"
    "                  \"seed S\"\n"
    "                  gridpoly -a -n 2000 -s 4096 -k 10\n"
    "  -H holes[:low[:high]]\n"
    "                  holes in the polygon, 0 to 100000, strictly inside it and\n"
    "                  touching nothing; each of low to high vertices (3 to 1048576;\n"
    "                  :low alone fixes it), by default 3 to nedges / 4, mostly small\n"
    "                  gridpoly -f wkt -n 300 -s 1024 -H 8\n"
    "  -m parts        a multipolygon of 1 to 4096 parts on sub-grids one cell apart,\n"
    "                  nedges shared among them; with -H each part has the holes\n"
    "                  gridpoly -f geojson -n 300 -s 1024 -m 5 -H 2\n"
    "  -g              no three consecutive vertices of a ring on one line: seeds\n"
    "                  that give one are passed over as -k does (1000 tries unless\n"
    "                  -k says), each seed written reported as \"seed S\"\n"
    "                  gridpoly -f wkt -g -n 50 -s 16 -c 100\n"
    "  -h              this help\n"
    "  -V              the name and version\n"
    "\n"
    "Formats: list, one \"x,y\" line per vertex, a blank line between polygons;\n"
    "tiff, an RGB picture of the grid, never to a terminal unless asked for with\n"
    "-f tiff; wkt, one POLYGON per line; geojson, a Feature, or with -c one\n"
    "FeatureCollection; svg, a picture as text. Vertices run counter-clockwise with\n"
    "y up; x is the column, y the row.\n"
    "geojsonseq: one record per polygon (RFC 8142: 0x1E, a Feature, a line end).\n"
    "With -H or -m: holes run clockwise; the list puts a line \"hole\" before each\n"
    "hole and \"part\" before each part after the first; wkt writes MULTIPOLYGON\n"
    "for -m. A shape without all its holes (no room) is written, with status 1.\n"
    "\n"
    "Exit status: 0 complete polygons written; 1 a failure at run time\n"
    "(nonconvergence: a partial polygon was written; all points on one line; no\n"
    "complete polygon in the tries of -k; a write error; out of memory); 2 a usage\n"
    "error, nothing written.\n";

}  // namespace gridpoly::messages
