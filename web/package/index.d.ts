// Type declarations of the gridpoly package (kept by hand beside index.js).

/** How a build ended, as the library names it. */
export type Outcome =
  | 'complete'
  | 'nonconvergence'
  | 'on_one_line'
  | 'out_of_range'
  | 'out_of_memory'
  | 'cancelled';

/** A ring: x0, y0, x1, y1, ... of grid points, the first point not repeated. */
export type Ring = Int32Array;

export interface BuildOptions {
  /** 0 to 2^32 - 1; the clock second when left out, as the command's default. */
  seed?: number;
  /** Outer-ring vertices (of all parts together); drawn from the seed when left out, as without -n. */
  nedges?: number;
  /** Grid columns, default 256. */
  xmax?: number;
  /** Grid rows, default 256. */
  ymax?: number;
  /** Holes in each part (-H); given, even as 0, the result is a shape. */
  holes?: number;
  /** [low, high] vertices of each hole (-H holes:low:high). */
  holeSizes?: [number, number];
  /** Parts of a multipolygon (-m); 0 or left out: one polygon. */
  parts?: number;
}

export interface BatchOptions extends BuildOptions {
  /** How many seeds, from seed on. */
  count?: number;
}

export interface Built {
  /** 'polygon' without holes and parts (the command's plain output), 'shape' otherwise. */
  kind: 'polygon' | 'shape';
  outcome: Outcome;
  seed: number;
  nedges: number;
  xmax: number;
  ymax: number;
  /**
   * The parts, each a list of rings: the outer ring (counter-clockwise with
   * y up) then its holes (clockwise). Empty when no polygon was built.
   */
  parts: Ring[][];
  /** Points that never became vertices, after a nonconvergence. */
  leftover: Int32Array;
  /** Shapes only: holes per part as asked, parts as asked (0: a polygon). */
  holes?: number;
  partsAsked?: number;
  /** Shapes only: holes made over all parts, and of them those left partial. */
  holesMade?: number;
  holesPartial?: number;
}

/** Maximum holes per part, hole size and parts. */
export const MAX_HOLES: number;
export const MAX_HOLE_SIZE: number;
export const MAX_PARTS: number;

/**
 * Builds one polygon or shape. Throws RangeError with the library's message
 * for a request out of range, TypeError for an argument of the wrong type.
 */
export function build(options?: BuildOptions): Built;

/** The shapes of seeds seed, seed + 1, ..., count of them, in seed order. */
export function buildBatch(options?: BatchOptions): Built[];

/** The vertex count the command draws for a seed without -n. */
export function defaultNedges(seed: number): number;

/** The command's -f wkt text, line end included. */
export function toWKT(value: Built): string;
/** The command's -f geojson Feature, parsed (RFC 7946). */
export function toGeoJSON(value: Built): GeoJSONFeature;
/** The command's -f geojson text, line end included. */
export function toGeoJSONText(value: Built): string;
/** The command's -f svg document. */
export function toSVG(value: Built): string;
/** The command's -a vertex list ("x,y" lines; "hole" and "part" lines between rings). */
export function toVertexList(value: Built): string;

/** The end of the allocator's heap and the WebAssembly memory's size, in bytes. */
export function heapStatistics(): { end: number; size: number };

export interface GeoJSONFeature {
  type: 'Feature';
  geometry:
    | { type: 'Polygon'; coordinates: number[][][] }
    | { type: 'MultiPolygon'; coordinates: number[][][][] }
    | null;
  properties: {
    seed: number;
    nedges: number;
    xmax: number;
    ymax: number;
    outcome: Outcome;
    leftover: number[][];
    holes?: number;
    parts?: number;
  };
}
