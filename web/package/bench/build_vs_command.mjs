// 10,000 polygons of 20 vertices (256 x 256) built in this process by the
// package, against 10,000 runs of the command in a subprocess loop, each
// writing one polygon's vertex list; both in one run, and the lists compared.
//   node build_vs_command.mjs [path of gridpoly] [count]
import { spawnSync } from 'node:child_process';
import * as gridpoly from '../index.js';

const executable = process.argv[2] ?? 'gridpoly';
const count = Number(process.argv[3] ?? 10000);
const first = 1000;

function time(label, work) {
  const started = performance.now();
  const result = work();
  const ms = performance.now() - started;
  console.log(`${label}: ${ms.toFixed(0)} ms (${(ms * 1000 / count).toFixed(1)} us a polygon)`);
  return { ms, result };
}

const singles = time(`package, ${count} calls of build`, () => {
  const lists = [];
  for (let k = 0; k < count; ++k)
    lists.push(gridpoly.toVertexList(gridpoly.build({ seed: first + k, nedges: 20 })));
  return lists;
});
const batch = time(`package, one buildBatch of ${count}`, () =>
  gridpoly.buildBatch({ seed: first, count, nedges: 20 }).map(gridpoly.toVertexList));
const command = time(`command, ${count} runs of gridpoly -a -r S -n 20`, () => {
  const lists = [];
  for (let k = 0; k < count; ++k) {
    const run = spawnSync(executable, ['-a', '-r', String(first + k), '-n', '20'], { encoding: 'utf8' });
    if (run.error) throw run.error;
    lists.push(run.stdout);
  }
  return lists;
});

const same = (a, b) => a.length === b.length && a.every((text, k) => text === b[k]);
if (!same(singles.result, command.result) || !same(batch.result, command.result)) {
  console.log('the package and the command differ');
  process.exit(1);
}
console.log(`the same ${count} vertex lists; the package's calls are ` +
  `${(command.ms / singles.ms).toFixed(0)} times as fast as the runs, its batch ` +
  `${(command.ms / batch.ms).toFixed(0)} times`);
