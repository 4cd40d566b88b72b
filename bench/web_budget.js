// The browser build's size and speed against its budgets: the wasm at most 5 MB (2 MB
// compressed), the data at most 4 MB, the first drawn frame within 0.5 s of navigation on
// loopback, a still menu and a still board at most 2 % of a core in the browser's renderer
// process and in its GPU process (their CPU time from Chromium's own process list, over a
// still stretch; an empty page's figures beside them, for what Chromium costs by itself).
//
//   node bench/web_budget.js build/web/src     (bench/web_budget.sh builds and runs it)
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const { chromium } = require(path.join(__dirname, '../tests/web/node_modules/playwright-core'));

const root = path.resolve(process.argv[2] || 'build/web/src');
const shell = process.env.ORBELLE_CHROMIUM || '/usr/bin/chromium-headless-shell';
const MB = 1024 * 1024;
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.png': 'image/png' };
const results = [];
function figure(name, value, budget, unit, digits = 2) {
  const ok = budget === null || value <= budget;
  results.push({ name, ok });
  const limit = budget === null ? '' : ` (budget ${budget} ${unit})`;
  console.log(`${budget === null ? '    ' : ok ? 'ok  ' : 'OVER'} ${name}: ${value.toFixed(digits)} ${unit}${limit}`);
}

// The page's files as any static server sends them (no compression: the loopback figure).
function serve() {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
    const file = path.join(root, name || 'index.html');
    if (!file.startsWith(root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((r) => server.listen(0, '127.0.0.1', () => r(server)));
}

// CPU seconds of the renderer and GPU processes, from the browser's process list.
async function cpuTimes(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  const sum = (type) => processInfo.filter((p) => p.type === type)
    .reduce((s, p) => s + p.cpuTime, 0);
  return { renderer: sum('renderer'), gpu: sum('GPU') };
}

// Shares of a core over `seconds` of nothing happening on the page.
async function stillShares(cdp, page, seconds) {
  const frames = () => page.evaluate(() => (window.Module && Module.orbelleReady
    ? Module.orbelleProbe().frames : 0));
  const f = await frames();
  const a = await cpuTimes(cdp);
  await page.waitForTimeout(seconds * 1000);
  const b = await cpuTimes(cdp);
  const sound = await page.evaluate(() => (window.Module && Module.SDL2 && Module.SDL2.audioContext
    ? Module.SDL2.audioContext.state : 'none'));
  return { renderer: (b.renderer - a.renderer) / seconds * 100,
    gpu: (b.gpu - a.gpu) / seconds * 100, frames: ((await frames()) - f) / seconds, sound };
}

function stillFigures(what, shares) {
  figure(`${what}, renderer process`, shares.renderer, 2, '% of a core');
  figure(`${what}, GPU process`, shares.gpu, 2, '% of a core');
  if (Number.isFinite(shares.frames)) figure('  frames the game ran', shares.frames, null, 'per second', 1);
  if (shares.sound) console.log(`       sound: ${shares.sound}`);
}

(async () => {
  const wasm = fs.readFileSync(path.join(root, 'orbelle.wasm'));
  figure('wasm', wasm.length / MB, 5, 'MB');
  figure('wasm, gzip -9', zlib.gzipSync(wasm, { level: 9 }).length / MB, 2, 'MB');
  // Every data pack the page loads; the ones loaded before the game starts on their own line.
  const packs = fs.readdirSync(root).filter((f) => f.endsWith('.data'));
  const size = (f) => fs.statSync(path.join(root, f)).size;
  figure('data', packs.reduce((s, f) => s + size(f), 0) / MB, 4, 'MB');
  if (packs.length > 1)
    for (const f of packs) figure(`  of it ${f}`, size(f) / MB, null, 'MB');

  const server = await serve();
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const browser = await chromium.launch({ executablePath: shell, args: ['--no-sandbox'] });
  const cdp = await browser.newBrowserCDPSession();
  const context = await browser.newContext({ viewport: { width: 960, height: 640 } });

  // What Chromium costs with nothing to do: an empty page, still.
  const blank = await context.newPage();
  await blank.setContent('<!doctype html><title>still</title>');
  await blank.waitForTimeout(1000);
  const idle = await stillShares(cdp, blank, 5);
  figure('an empty page, renderer process', idle.renderer, null, '% of a core');
  figure('an empty page, GPU process', idle.gpu, null, '% of a core');
  await blank.close();

  const page = await context.newPage();
  page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  page.on('crash', () => console.log('the page crashed'));
  page.on('close', () => console.log('the page closed'));
  if (process.env.VERBOSE) page.on('console', (m) => console.log(m.text()));
  // The first frame with the game's picture in it (a drawn page has many colours, a blank or
  // one-colour canvas few), in ms from the navigation's start: the canvas is read at the end of
  // every animation frame, in the same task as the game drew it (a WebGL canvas is cleared
  // once it is shown).
  await page.addInitScript(() => {
    window.__firstDrawn = new Promise((resolve) => {
      const contexts = new Map();
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (...args) {
        const g = getContext.apply(this, args);
        if (g) contexts.set(this, g);
        return g;
      };
      let found = false;
      const look = () => {
        const c = document.querySelector('canvas');
        const g = c && contexts.get(c);
        if (!g || !window.Module || !Module.orbelleReady) return;
        let d;
        if (g.readPixels) {
          d = new Uint8Array(c.width * c.height * 4);
          g.readPixels(0, 0, c.width, c.height, g.RGBA, g.UNSIGNED_BYTE, d);
        } else {
          d = g.getImageData(0, 0, c.width, c.height).data;
        }
        const seen = new Set();
        for (let i = 0; i < d.length && seen.size < 16; i += 4 * 101)
          seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
        if (seen.size < 16) return;
        found = true;
        resolve(performance.now());
      };
      const raf = window.requestAnimationFrame.bind(window);
      window.requestAnimationFrame = (f) => raf((t) => {
        f(t);
        if (!found) look();
      });
    });
  });
  await page.goto(url);
  figure('first drawn frame', (await page.evaluate(() => window.__firstDrawn)) / 1000, 0.5, 's');
  const paint = await page.evaluate(() => performance.getEntriesByName('first-contentful-paint'));
  if (paint.length) figure('  first paint of the page', paint[0].startTime / 1000, null, 's', 3);
  // Where the time went: each file's arrival, from the navigation's start.
  const arrivals = await page.evaluate(() => performance.getEntriesByType('resource')
    .filter((e) => /orbelle|\.data$|\.png$/.test(e.name))
    .map((e) => [e.name.split('/').pop(), e.responseEnd]));
  for (const [name, t] of arrivals) figure(`  ${name} arrived`, t / 1000, null, 's', 3);

  // The menu, still (the offline message stays up: nothing answers on the game's hosts).
  await page.waitForTimeout(3000);
  stillFigures('still menu', await stillShares(cdp, page, 5));

  // Level 1, through the page's probe: OK on the offline message, START, level 1.
  const probe = () => page.evaluate(() => Module.orbelleProbe());
  const tap = async (fx, fy) => {
    const p = await probe();
    const box = await page.locator('canvas').boundingBox();
    const s = Math.min(box.width / p.screen[0], box.height / p.screen[1]);
    await page.mouse.click(box.x + (box.width - p.screen[0] * s) / 2 + fx * p.screen[0] * s,
      box.y + (box.height - p.screen[1] * s) / 2 + fy * p.screen[1] * s);
  };
  await tap(0.5, 0.597);
  await page.waitForTimeout(800);
  await tap(0.5, 0.598);
  await page.waitForTimeout(1500);
  await tap(0.156, 0.227);
  for (let i = 0; i < 100 && !(await probe()).atRest; i++) await page.waitForTimeout(100);
  const board = await probe();
  if (!board.board || !board.atRest) console.log(`not at rest on level 1: ${JSON.stringify(board)}`);
  // Once the level's goal banner has faded out (1.4 s); the hint comes after 12 still seconds.
  await page.waitForTimeout(2000);
  stillFigures('still board', await stillShares(cdp, page, 5));
  await browser.close();
  server.close();
  const over = results.filter((r) => !r.ok).map((r) => r.name);
  console.log(over.length ? `over budget: ${over.join(', ')}` : 'every budget met');
  process.exit(over.length ? 1 : 0);
})();
