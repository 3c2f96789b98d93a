// The page: reads the controls, builds with the gridpoly package and shows
// the command's own SVG of the result. Builds over LARGE vertices say so
// first, since they may take longer than a frame or two.
import * as gridpoly from './gridpoly/index.js';

const LARGE = 5000;
const fields = ['seed', 'nedges', 'xmax', 'ymax', 'holes', 'holeLow', 'holeHigh', 'parts'];
const input = Object.fromEntries(fields.map((id) => [id, document.getElementById(id)]));
const drawing = document.getElementById('drawing');
const status = document.getElementById('status');
const command = document.getElementById('command');
let current = null;
let pending = 0;

function options() {
  const n = (id) => Number(input[id].value);
  const o = { seed: n('seed'), nedges: n('nedges'), xmax: n('xmax'), ymax: n('ymax') };
  if (n('holes') > 0 || n('holeLow') > 0 || n('holeHigh') > 0) o.holes = n('holes');
  if (n('holeLow') > 0 || n('holeHigh') > 0) o.holeSizes = [n('holeLow'), n('holeHigh')];
  if (n('parts') > 0) o.parts = n('parts');
  return o;
}

function commandLine(o) {
  let line = `gridpoly -f svg -r ${o.seed} -n ${o.nedges} -s ${o.xmax} ${o.ymax}`;
  if (o.holes !== undefined)
    line += o.holeSizes ? ` -H ${o.holes}:${o.holeSizes[0]}:${o.holeSizes[1]}` : ` -H ${o.holes}`;
  if (o.parts) line += ` -m ${o.parts}`;
  return line;
}

function show(o) {
  const started = performance.now();
  try {
    current = gridpoly.build(o);
  } catch (error) {
    current = null;
    status.classList.add('error');
    status.textContent = error.message;
    return;
  }
  drawing.innerHTML = gridpoly.toSVG(current);
  const ms = performance.now() - started;
  const holes = current.kind === 'shape' ? `, ${current.holesMade} holes` : '';
  status.classList.toggle('error', current.outcome !== 'complete');
  status.textContent = `${current.outcome}${holes}, built and drawn in ${ms.toFixed(1)} ms`;
  document.body.dataset.drawn = String(Number(document.body.dataset.drawn ?? 0) + 1);
}

function update() {
  const o = options();
  command.textContent = commandLine(o);
  const ticket = ++pending;
  if (o.nedges > LARGE) {
    status.classList.remove('error');
    status.textContent = `building ${o.nedges} vertices…`;
    // Two frames, so that the note is painted before the build holds the thread.
    requestAnimationFrame(() => requestAnimationFrame(() => { if (ticket === pending) show(o); }));
  } else {
    show(o);
  }
}

const formats = {
  wkt: { text: (v) => gridpoly.toWKT(v), type: 'text/plain', ext: 'wkt' },
  geojson: { text: (v) => gridpoly.toGeoJSONText(v), type: 'application/geo+json', ext: 'geojson' },
  svg: { text: (v) => gridpoly.toSVG(v), type: 'image/svg+xml', ext: 'svg' },
};

document.querySelector('.exports').addEventListener('click', async (event) => {
  const button = event.target.closest('button');
  if (!button || !current) return;
  const format = formats[button.dataset.copy ?? button.dataset.download];
  const text = format.text(current);
  if (button.dataset.copy) {
    await navigator.clipboard.writeText(text);
    status.textContent = `${button.dataset.copy.toUpperCase()} copied (${text.length} bytes)`;
    return;
  }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([text], { type: format.type }));
  link.download = `gridpoly-${current.seed}.${format.ext}`;
  link.click();
  URL.revokeObjectURL(link.href);
});

for (const id of fields) input[id].addEventListener('input', update);
update();
