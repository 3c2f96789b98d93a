// Feeds pairs of gridpoly polygons (seeds k and k + 1) to polygon-clipping
// and prints the pairs on which it throws, with the command lines that make
// them. Set up once with `npm ci` in this folder (polygon-clipping 0.15.7).
//   node clipping_faults.mjs [pairs [nedges [grid [first seed]]]]
// Defaults: 10000 pairs of 20-vertex polygons on 6 x 6 from seed 1.
import polygonClipping from 'polygon-clipping';
import * as gridpoly from '../index.js';

const [pairs, nedges, grid, first] = [10000, 20, 6, 1].map((fallback, k) =>
  process.argv[2 + k] === undefined ? fallback : Number(process.argv[2 + k]));

// polygon-clipping takes [x, y] rings, closed.
function geometry(built) {
  return built.parts.map((rings) => rings.map((ring) => {
    const points = [];
    for (let i = 0; i < ring.length; i += 2) points.push([ring[i], ring[i + 1]]);
    points.push(points[0]);
    return points;
  }));
}

const started = performance.now();
const polygons = gridpoly.buildBatch({ seed: first, count: pairs + 1, nedges, xmax: grid, ymax: grid });
let faults = 0;
for (let k = 0; k < pairs; ++k) {
  const [a, b] = [polygons[k], polygons[k + 1]];
  if (a.outcome !== 'complete' || b.outcome !== 'complete') continue;
  const failed = [];
  for (const operation of ['intersection', 'union', 'difference', 'xor']) {
    try {
      polygonClipping[operation](geometry(a), geometry(b));
    } catch (error) {
      failed.push(`${operation}: ${error.message.split('\n')[0]}`);
    }
  }
  if (failed.length === 0) continue;
  ++faults;
  console.log(`seeds ${a.seed} and ${b.seed}:`);
  for (const line of failed) console.log(`  ${line}`);
  console.log(`  gridpoly -f wkt -r ${a.seed} -n ${nedges} -s ${grid} ${grid}`);
  console.log(`  gridpoly -f wkt -r ${b.seed} -n ${nedges} -s ${grid} ${grid}`);
}
const seconds = (performance.now() - started) / 1000;
console.log(`${faults} of ${pairs} pairs of ${nedges}-vertex polygons on ${grid} x ${grid} ` +
  `made polygon-clipping throw (${seconds.toFixed(1)} s)`);
