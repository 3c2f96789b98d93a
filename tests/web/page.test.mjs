// The page in headless Chromium, as a person uses it: served from 127.0.0.1,
// its controls changed, the drawn SVG's rings compared with the command's
// vertex list for the same seed and options, and a screenshot that is not
// blank (written to GRIDPOLY_SCREENSHOT).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFile, writeFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { spawnSync } from 'node:child_process';
import { findChromium, launch } from './chromium.mjs';

const site = process.env.GRIDPOLY_SITE_DIR;
const executable = process.env.GRIDPOLY_EXECUTABLE;
const screenshotPath = process.env.GRIDPOLY_SCREENSHOT;
const chromium = findChromium();
const skip = !chromium ? 'Chromium is not installed (Debian chromium)' : false;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.json': 'application/json', '.css': 'text/css' };
let server;
let origin;
let browser;
let page;

before(async () => {
  if (skip) return;
  server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    try {
      const body = await readFile(join(site, path.endsWith('/') ? path + 'index.html' : path));
      response.writeHead(200, { 'content-type': types[extname(path)] ?? 'text/html' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await launch(chromium);
  page = await browser.openPage();
  await page.goto(`${origin}/index.html`);
  await drawn(1);
});

after(async () => {
  try {
    if (browser) await browser.close();
  } finally {
    if (server) {
      server.closeAllConnections();
      server.close();
    }
  }
});

// Waits until the page has drawn count times in all.
async function drawn(count) {
  await page.evaluate(`new Promise((resolve, reject) => {
    const started = Date.now();
    const look = () => Number(document.body.dataset.drawn ?? 0) >= ${count} ? resolve()
      : Date.now() - started > 20000 ? reject(new Error('not drawn: ' +
          document.getElementById('status').textContent)) : setTimeout(look, 10);
    look();
  })`);
}

async function drawCount() {
  return page.evaluate('Number(document.body.dataset.drawn ?? 0)');
}

// Sets the controls, then sends the input event of the last one, as after
// typing into it: the page draws once, for all the values. Returns the
// status line as the event left it.
async function setControls(values) {
  return page.evaluate(`(() => {
    let field;
    for (const [id, value] of Object.entries(${JSON.stringify(values)})) {
      field = document.getElementById(id);
      field.value = String(value);
    }
    field.dispatchEvent(new Event('input', { bubbles: true }));
    // The status as the event left it, before any frame is drawn.
    return document.getElementById('status').textContent;
  })()`);
}

// The rings of the drawn SVG, each as "x,y" lines: a polygon's points, or
// the rings of a shape's filled paths.
async function drawnRings() {
  const { polygons, paths } = await page.evaluate(`({
    polygons: [...document.querySelectorAll('#drawing svg polygon')].map((p) => p.getAttribute('points')),
    paths: [...document.querySelectorAll('#drawing svg path[fill-rule="evenodd"]')].map((p) => p.getAttribute('d')),
  })`);
  const lines = (ring) => ring.trim().split(/\s+/).join('\n') + '\n';
  return [...polygons.map(lines), ...paths.flatMap((d) => d.split('M').filter(Boolean).map((ring) =>
    lines(ring.replace(/Z$/, '').replace('L', ' '))))];
}

// The command's output, also after a nonconvergence (status 1).
function command(args) {
  const run = spawnSync(executable, args, { encoding: 'utf8' });
  assert.ok(run.status === 0 || run.status === 1, run.stderr);
  return run.stdout;
}

function commandRings(args) {
  return command(['-a', ...args]).split(/^(?:hole|part)\n/m);
}

async function changeAndCompare(values, args) {
  const before = await drawCount();
  await setControls(values);
  await drawn(before + 1);
  assert.deepEqual(await drawnRings(), commandRings(args));
  assert.deepEqual(page.errors, []);
}

test('the first drawing is the command\'s polygon for the controls\' values', { skip }, async () => {
  assert.deepEqual(await drawnRings(), commandRings(['-r', '1', '-n', '60', '-s', '256', '256', '-H', '3']));
  assert.equal(await page.evaluate('document.getElementById("command").textContent'),
    'gridpoly -f svg -r 1 -n 60 -s 256 256 -H 3');
});

test('changed controls redraw the command\'s polygon, holes and parts', { skip }, async () => {
  await changeAndCompare({ seed: 1911, nedges: 20, xmax: 6, ymax: 6, holes: 0 },
    ['-r', '1911', '-n', '20', '-s', '6', '6']);
  await changeAndCompare({ seed: 5, nedges: 120, xmax: 512, ymax: 512, holes: 2, holeLow: 5, holeHigh: 20, parts: 4 },
    ['-r', '5', '-n', '120', '-s', '512', '512', '-H', '2:5:20', '-m', '4']);
  await changeAndCompare({ seed: 77, nedges: 3000, xmax: 4096, ymax: 4096, holes: 4, holeLow: 0, holeHigh: 0, parts: 0 },
    ['-r', '77', '-n', '3000', '-s', '4096', '4096', '-H', '4']);
});

test('a large build shows a note first, then the drawing', { skip }, async () => {
  const before = await drawCount();
  assert.match(await setControls({ seed: 3, nedges: 20000, xmax: 4096, ymax: 4096, holes: 0 }),
    /^building 20000 vertices/);
  await drawn(before + 1);
  assert.match(await page.evaluate('document.getElementById("status").textContent'),
    /^(complete|nonconvergence), built and drawn in/);
});

test('a value out of range shows the library\'s message and keeps the drawing', { skip }, async () => {
  assert.equal(await setControls({ seed: 9, nedges: 2, xmax: 256, ymax: 256, holes: 0 }),
    'gridpoly: nedges is 2, must be at least 3');
  assert.ok(await page.evaluate('document.querySelector("#drawing svg") !== null'));
});

test('the downloads are the command\'s texts', { skip }, async () => {
  await changeAndCompare({ seed: 2, nedges: 60, xmax: 512, ymax: 512, holes: 6, holeLow: 8, holeHigh: 40, parts: 0 },
    ['-r', '2', '-n', '60', '-s', '512', '512', '-H', '6:8:40']);
  const texts = await page.evaluate(`(async () => {
    const made = [];
    const create = URL.createObjectURL;
    URL.createObjectURL = (blob) => { made.push(blob); return create(blob); };
    HTMLAnchorElement.prototype.click = function () {};
    for (const format of ['wkt', 'geojson', 'svg'])
      document.querySelector('[data-download="' + format + '"]').click();
    URL.createObjectURL = create;
    return Promise.all(made.map((blob) => blob.text()));
  })()`);
  const args = ['-r', '2', '-n', '60', '-s', '512', '512', '-H', '6:8:40'];
  assert.deepEqual(texts, ['wkt', 'geojson', 'svg'].map((format) =>
    command(['-f', format, ...args])));
});

test('the screenshot shows the polygon', { skip }, async () => {
  const png = await page.screenshot();
  if (screenshotPath) await writeFile(screenshotPath, png);
  // The browser decodes its own screenshot: a blank one has one colour.
  const counts = await page.evaluate(`(async () => {
    const image = new Image();
    image.src = 'data:image/png;base64,${png.toString('base64')}';
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    const colours = new Map();
    for (let i = 0; i < pixels.length; i += 4) {
      const key = (pixels[i] << 16) | (pixels[i + 1] << 8) | pixels[i + 2];
      colours.set(key, (colours.get(key) ?? 0) + 1);
    }
    // The polygon's fill colour of the SVG, #cfe0f3.
    return { width: image.width, colours: colours.size, fill: colours.get(0xcfe0f3) ?? 0,
             pixels: pixels.length / 4 };
  })()`);
  assert.equal(counts.width, 1100);
  assert.ok(counts.colours > 50, `only ${counts.colours} colours`);
  assert.ok(counts.fill > counts.pixels / 50, `fill on ${counts.fill} of ${counts.pixels} pixels`);
});
