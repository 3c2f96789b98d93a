// The npm package against the command: the same bytes in every format for
// the same seed and options, the library's messages as RangeError, and a
// WebAssembly heap that stays flat over thousands of calls.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

const executable = process.env.GRIDPOLY_EXECUTABLE;
const gridpoly = await import(pathToFileURL(join(process.env.GRIDPOLY_PACKAGE_DIR, 'index.js')));

function command(args) {
  const run = spawnSync(executable, args, { encoding: 'utf8' });
  return run;
}

// Options as the package takes them and as the command reads them.
const cases = [
  [{ nedges: 20, xmax: 6, ymax: 6 }, ['-n', '20', '-s', '6', '6']],
  [{ nedges: 3, xmax: 2, ymax: 2 }, ['-n', '3', '-s', '2', '2']],
  [{ nedges: 500, xmax: 4096, ymax: 4096 }, ['-n', '500', '-s', '4096', '4096']],
  [{ nedges: 40, xmax: 40, ymax: 3 }, ['-n', '40', '-s', '40', '3']],
  [{ xmax: 256, ymax: 256 }, []],
  [{ nedges: 300, xmax: 1024, ymax: 1024, holes: 8 }, ['-n', '300', '-s', '1024', '1024', '-H', '8']],
  [{ nedges: 60, xmax: 512, ymax: 512, holes: 6, holeSizes: [8, 40] }, ['-n', '60', '-s', '512', '512', '-H', '6:8:40']],
  [{ nedges: 50, xmax: 16, ymax: 16, holes: 2 }, ['-n', '50', '-s', '16', '16', '-H', '2']],
  [{ nedges: 40, xmax: 64, ymax: 64, holes: 0 }, ['-n', '40', '-s', '64', '64', '-H', '0']],
  [{ nedges: 120, xmax: 512, ymax: 512, parts: 4, holes: 2, holeSizes: [5, 20] },
    ['-n', '120', '-s', '512', '512', '-m', '4', '-H', '2:5:20']],
  [{ nedges: 100, xmax: 300, ymax: 200, parts: 5 }, ['-n', '100', '-s', '300', '200', '-m', '5']],
  [{ xmax: 512, ymax: 512, parts: 3, holes: 1 }, ['-s', '512', '512', '-m', '3', '-H', '1']],
];
const formats = [
  ['-a', gridpoly.toVertexList],
  ['-f wkt', gridpoly.toWKT],
  ['-f geojson', gridpoly.toGeoJSONText],
  ['-f svg', gridpoly.toSVG],
];

test('every format is the command\'s, byte for byte, over seeds and options', () => {
  let nonconvergent = 0;
  for (const [options, args] of cases) {
    for (const seed of [0, 1, 17, 1911, 1912, 65535, 4294967295, 1000003, 24680]) {
      const built = gridpoly.build({ ...options, seed });
      assert.equal(built.seed, seed);
      for (const [flag, write] of formats) {
        const run = command([...flag.split(' '), '-r', String(seed), ...args]);
        assert.ok(run.status === 0 || run.status === 1, run.stderr);
        assert.equal(run.status === 0, built.outcome === 'complete', `${flag} ${args} seed ${seed}`);
        assert.equal(write(built), run.stdout, `${flag} -r ${seed} ${args.join(' ')}`);
      }
      if (built.outcome !== 'complete') ++nonconvergent;
    }
  }
  // The cases reach the partial outcomes too, not only complete shapes.
  assert.ok(nonconvergent > 0);
});

test('batches are the command\'s -c runs', () => {
  for (const [options, args] of cases) {
    const batch = gridpoly.buildBatch({ ...options, seed: 4000000000, count: 40 });
    assert.equal(batch.length, 40);
    const run = command(['-f', 'wkt', '-r', '4000000000', '-c', '40', ...args]);
    assert.equal(batch.map(gridpoly.toWKT).join(''), run.stdout, args.join(' '));
    batch.forEach((built, k) => assert.equal(built.seed, 4000000000 + k));
  }
  assert.deepEqual(gridpoly.buildBatch({ seed: 1, count: 0, nedges: 20 }), []);
});

test('rings are Int32Array of x, y; GeoJSON is an RFC 7946 feature', () => {
  const built = gridpoly.build({ seed: 2, nedges: 60, xmax: 512, ymax: 512, holes: 6, holeSizes: [8, 40] });
  assert.equal(built.kind, 'shape');
  assert.equal(built.outcome, 'complete');
  assert.equal(built.parts.length, 1);
  assert.equal(built.parts[0].length, 7);
  for (const ring of built.parts[0]) assert.ok(ring instanceof Int32Array);
  assert.equal(built.parts[0][0].length, 120);
  const feature = gridpoly.toGeoJSON(built);
  assert.equal(feature.type, 'Feature');
  assert.equal(feature.geometry.type, 'Polygon');
  // Closed rings, exterior counter-clockwise and holes clockwise (y up).
  feature.geometry.coordinates.forEach((ring, k) => {
    assert.deepEqual(ring[0], ring.at(-1));
    let area = 0;
    for (let i = 0; i + 1 < ring.length; ++i)
      area += ring[i][0] * ring[i + 1][1] - ring[i + 1][0] * ring[i][1];
    assert.equal(Math.sign(area), k === 0 ? 1 : -1);
    assert.deepEqual(ring.slice(0, -1).flat(), [...built.parts[0][k]]);
  });
  const multi = gridpoly.toGeoJSON(gridpoly.build({ seed: 3, nedges: 40, xmax: 90, ymax: 90, parts: 2 }));
  assert.equal(multi.geometry.type, 'MultiPolygon');
  assert.equal(multi.properties.parts, 2);
});

test('without a vertex count, the count is drawn from the seed as the command draws it', () => {
  for (const seed of [5, 60, 1e9]) {
    assert.equal(gridpoly.build({ seed }).nedges, gridpoly.defaultNedges(seed));
    const run = command(['-a', '-r', String(seed)]);
    assert.equal(gridpoly.toVertexList(gridpoly.build({ seed })), run.stdout);
  }
});

test('values out of range give a RangeError with the command\'s message', () => {
  const ranges = [
    [{ nedges: 2 }, ['-n', '2']],
    [{ nedges: 10, xmax: 1, ymax: 50 }, ['-n', '10', '-s', '1', '50']],
    [{ nedges: 17, xmax: 4, ymax: 4 }, ['-n', '17', '-s', '4', '4']],
    [{ nedges: 10, xmax: 32768, ymax: 32768 }, ['-n', '10', '-s', '32768', '32768']],
    [{ nedges: 20, xmax: 5, ymax: 5, parts: 9 }, ['-n', '20', '-s', '5', '5', '-m', '9']],
  ];
  for (const [options, args] of ranges) {
    const run = command(['-r', '1', ...args]);
    assert.equal(run.status, 2, args.join(' '));
    // The command may add a hint about its own options in parentheses.
    const message = run.stderr.split('\n')[0].replace(/^[^:]*: /, '').replace(/ \(without -n .*\)$/, '');
    assert.throws(() => gridpoly.build({ seed: 1, ...options }),
      (error) => error instanceof RangeError && error.message === `gridpoly: ${message}`,
      `${args.join(' ')}: ${message}`);
  }
  // Values that the command's option parser refuses before the library sees them.
  assert.throws(() => gridpoly.build({ seed: 1, nedges: 10, holes: 100001 }),
    { name: 'RangeError', message: 'gridpoly: holes is 100001, must be from 0 to 100000' });
  assert.throws(() => gridpoly.build({ seed: 1, nedges: 10, parts: 4097 }),
    { name: 'RangeError', message: 'gridpoly: parts is 4097, must be from 0 to 4096' });
  assert.throws(() => gridpoly.build({ seed: 1, nedges: 20, holes: 2, holeSizes: [2, 5] }),
    { name: 'RangeError', message: /^gridpoly: hole sizes are 2 to 5, must be from 3 to 1048576/ });
  assert.throws(() => gridpoly.buildBatch({ seed: 1, count: 3, xmax: 8, ymax: 8 }),
    { name: 'RangeError', message: /^gridpoly: nedges is 99/ });
});

test('arguments of the wrong kind are refused with what was wrong', () => {
  const wrong = [
    [{ seed: -1 }, RangeError, /seed must be from 0 to 4294967295, not -1/],
    [{ seed: 2 ** 32 }, RangeError, /seed must be from 0 to 4294967295/],
    [{ seed: 1.5 }, TypeError, /seed must be an integer, not 1.5/],
    [{ nedges: '20' }, TypeError, /nedges must be an integer, not "20"/],
    [{ nedges: NaN }, TypeError, /nedges must be an integer, not NaN/],
    [{ xmax: null }, TypeError, /xmax must be an integer, not null/],
    [{ parts: -1 }, RangeError, /parts must be from 0/],
    [{ holeSizes: [3, 5] }, TypeError, /holeSizes needs holes/],
    [{ holes: 1, holeSizes: 5 }, TypeError, /holeSizes must be an array \[low, high\]/],
    [{ vertices: 20 }, TypeError, /unknown option "vertices"/],
  ];
  for (const [options, type, message] of wrong)
    assert.throws(() => gridpoly.build(options), (error) => error instanceof type && message.test(error.message),
      JSON.stringify(options));
  assert.throws(() => gridpoly.build(7), TypeError);
  assert.throws(() => gridpoly.toWKT({}), { name: 'TypeError', message: /expected a polygon/ });
});

test('thousands of calls leave the WebAssembly heap as it was', () => {
  const round = (k) => {
    const built = gridpoly.build({ seed: k, nedges: 40, xmax: 128, ymax: 128, holes: 2, parts: k % 3 });
    gridpoly.toWKT(built);
    gridpoly.toGeoJSONText(built);
    gridpoly.toSVG(built);
    gridpoly.toVertexList(built);
    gridpoly.toVertexList(gridpoly.build({ seed: k, nedges: 30, xmax: 64, ymax: 64 }));
    gridpoly.buildBatch({ seed: k, count: 3, nedges: 20 });
    try { gridpoly.build({ seed: k, nedges: 2 }); } catch { /* refused before the heap */ }
  };
  for (let k = 0; k < 200; ++k) round(k);
  const before = gridpoly.heapStatistics();
  for (let k = 200; k < 4200; ++k) round(k);
  const after = gridpoly.heapStatistics();
  assert.equal(after.end, before.end);
  assert.equal(after.size, before.size);
});

test('a build past the 32-bit memory is out_of_memory, and later builds go on', () => {
  const built = gridpoly.build({ seed: 1, nedges: 2 ** 29, xmax: 32768, ymax: 32767, holes: 1 });
  assert.equal(built.outcome, 'out_of_memory');
  assert.deepEqual(built.parts, []);
  assert.equal(gridpoly.toWKT(built), 'POLYGON EMPTY\n');
  assert.equal(gridpoly.toVertexList(gridpoly.build({ seed: 17, nedges: 500, xmax: 4096, ymax: 4096 })),
    command(['-a', '-r', '17', '-n', '500', '-s', '4096', '4096']).stdout);
});
