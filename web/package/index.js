// gridpoly for JavaScript: the C++ library compiled to WebAssembly (embedded
// in gridpoly_wasm.mjs), with argument checks and the shapes as plain
// objects whose rings are Int32Array of interleaved x, y.
import createGridpolyModule from './gridpoly_wasm.mjs';

const wasm = await createGridpolyModule();

export const MAX_HOLES = wasm.MAX_HOLES;
export const MAX_HOLE_SIZE = wasm.MAX_HOLE_SIZE;
export const MAX_PARTS = wasm.MAX_PARTS;

const UINT32_LIMIT = 2 ** 32;
const INT32_LIMIT = 2 ** 31;
const OPTIONS = new Set(['seed', 'nedges', 'xmax', 'ymax', 'holes', 'holeSizes', 'parts']);

function integer(name, value, low, high) {
  if (typeof value !== 'number' || !Number.isInteger(value))
    throw new TypeError(`gridpoly: ${name} must be an integer, not ${describe(value)}`);
  if (value < low || value > high)
    throw new RangeError(`gridpoly: ${name} must be from ${low} to ${high}, not ${value}`);
  return value;
}

function describe(value) {
  if (typeof value === 'string') return JSON.stringify(value);
  if (typeof value === 'number' || typeof value === 'bigint' || typeof value === 'boolean')
    return String(value);
  return value === null ? 'null' : typeof value;
}

// The request as the facade reads it. An option left out means what the
// command means when its letter is left out: the clock second as seed, the
// vertex count drawn from the seed, a 256 x 256 grid, no holes (not even
// -H 0, which already makes a shape), no parts.
function request(options, first) {
  if (options === null || typeof options !== 'object')
    throw new TypeError('gridpoly: the options must be an object');
  for (const key of Object.keys(options))
    if (!OPTIONS.has(key) && key !== 'count')
      throw new TypeError(`gridpoly: unknown option ${JSON.stringify(key)}`);
  const seed = options.seed === undefined ? Math.floor(Date.now() / 1000) % UINT32_LIMIT
                                          : integer('seed', options.seed, 0, UINT32_LIMIT - 1);
  const nedges = options.nedges === undefined ? undefined
                                              : integer('nedges', options.nedges, 0, INT32_LIMIT - 1);
  const xmax = options.xmax === undefined ? 256 : integer('xmax', options.xmax, 0, INT32_LIMIT - 1);
  const ymax = options.ymax === undefined ? 256 : integer('ymax', options.ymax, 0, INT32_LIMIT - 1);
  const holes = options.holes === undefined ? undefined
                                            : integer('holes', options.holes, 0, INT32_LIMIT - 1);
  let holeLow = 0;
  let holeHigh = 0;
  if (options.holeSizes !== undefined) {
    const sizes = options.holeSizes;
    if (!Array.isArray(sizes) || sizes.length !== 2)
      throw new TypeError('gridpoly: holeSizes must be an array [low, high]');
    holeLow = integer('holeSizes[0]', sizes[0], 0, INT32_LIMIT - 1);
    holeHigh = integer('holeSizes[1]', sizes[1], 0, INT32_LIMIT - 1);
    if (holes === undefined) throw new TypeError('gridpoly: holeSizes needs holes');
  }
  const parts = options.parts === undefined ? 0 : integer('parts', options.parts, 0, INT32_LIMIT - 1);
  const shape = holes !== undefined || parts !== 0;
  return { seed, nedges, xmax, ymax, holes: holes ?? 0, holeLow, holeHigh, parts, shape, first };
}

function check(r) {
  const message = r.shape
    ? wasm.shapeRangeMessage(r.seed, r.nedges, r.xmax, r.ymax, r.holes, r.holeLow, r.holeHigh, r.parts)
    : wasm.rangeMessage(r.nedges, r.xmax, r.ymax);
  if (message !== '') throw new RangeError(`gridpoly: ${message}`);
}

function finish(value, shape) {
  value.kind = shape ? 'shape' : 'polygon';
  return value;
}

// The vertex count the command draws for seed when it has no -n.
export function defaultNedges(seed) {
  return wasm.defaultNedges(integer('seed', seed, 0, UINT32_LIMIT - 1));
}

export function build(options = {}) {
  const r = request(options);
  if (r.nedges === undefined) r.nedges = defaultNedges(r.seed) * Math.max(r.parts, 1);
  check(r);
  if (!r.shape) return finish(wasm.buildPolygon(r.seed, r.nedges, r.xmax, r.ymax), false);
  return finish(
    wasm.buildShape(r.seed, r.nedges, r.xmax, r.ymax, r.holes, r.holeLow, r.holeHigh, r.parts), true);
}

export function buildBatch(options = {}) {
  const r = request(options);
  const count = integer('count', options.count ?? 1, 0, UINT32_LIMIT - 1);
  const perSeed = r.nedges === undefined;
  // Every seed's own count fits when the largest count the seeds may draw
  // does, as the command checks.
  const checked = { ...r, nedges: perSeed ? 99 * Math.max(r.parts, 1) : r.nedges };
  if (count > 0) check(checked);
  const values = r.shape
    ? wasm.buildShapeBatch(r.seed, count, perSeed ? 0 : r.nedges, r.xmax, r.ymax, r.holes,
                           r.holeLow, r.holeHigh, r.parts, perSeed)
    : wasm.buildBatch(r.seed, count, perSeed ? 0 : r.nedges, r.xmax, r.ymax, perSeed);
  for (const value of values) finish(value, r.shape);
  return values;
}

function text(value, format) {
  if (value === null || typeof value !== 'object' || !Array.isArray(value.parts))
    throw new TypeError('gridpoly: expected a polygon from build or buildBatch');
  return value.kind === 'shape' ? wasm.shapeText(value, format) : wasm.polygonText(value, format);
}

export function toWKT(value) { return text(value, 'wkt'); }
export function toGeoJSONText(value) { return text(value, 'geojson'); }
export function toGeoJSON(value) { return JSON.parse(text(value, 'geojson')); }
export function toSVG(value) { return text(value, 'svg'); }
export function toVertexList(value) { return text(value, 'list'); }

// The end of the allocator's heap in the WebAssembly memory, and the
// memory's size: once the first calls have grown them, further calls of the
// same sizes leave both where they are.
export function heapStatistics() {
  return { end: wasm.heapEnd(), size: wasm.HEAP8.length };
}
