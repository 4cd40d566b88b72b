// The browser build's size and speed against its budgets: the wasm at most 5 MB (2 MB
// compressed), the data at most 4 MB, the first drawn frame within 0.5 s of navigation on
// loopback, a still menu and a still board at most 2 % of a core in the page.
//
//   node bench/web_budget.js build/web/src     (bench/web_budget.sh builds and runs it)
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const zlib = require('node:zlib');
const { chromium } = require(path.join(__dirname, '../tests/web/node_modules/playwright-core'));

const root = path.resolve(process.argv[2] || 'build/web/src');
const MB = 1024 * 1024;
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const results = [];
function figure(name, value, budget, unit) {
  results.push({ name, value, budget, unit, ok: value <= budget });
  console.log(`${value <= budget ? 'ok  ' : 'OVER'} ${name}: ${value.toFixed(2)} ${unit} (budget ${budget} ${unit})`);
}

(async () => {
  const wasm = fs.readFileSync(path.join(root, 'orbelle.wasm'));
  figure('wasm', wasm.length / MB, 5, 'MB');
  figure('wasm, gzip -9', zlib.gzipSync(wasm, { level: 9 }).length / MB, 2, 'MB');
  figure('data', fs.statSync(path.join(root, 'orbelle.data')).size / MB, 4, 'MB');

  const server = http.createServer((req, res) => {
    const name = new URL(req.url, 'http://x').pathname.replace(/^\/+/, '') || 'index.html';
    const file = path.join(root, name);
    if (!file.startsWith(root) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium-headless-shell',
    args: ['--no-sandbox'] });
  const page = await (await browser.newContext({ viewport: { width: 960, height: 640 } })).newPage();
  // The first frame with a picture in it, in ms from the navigation's start.
  await page.addInitScript(() => {
    window.__firstDrawn = new Promise((resolve) => {
      const look = () => {
        const c = document.querySelector('canvas');
        if (c && c.width > 1 && window.Module && Module.orbelleReady) {
          const copy = document.createElement('canvas');
          copy.width = c.width; copy.height = c.height;
          const g = copy.getContext('2d');
          g.drawImage(c, 0, 0);
          const d = g.getImageData(0, 0, c.width, c.height).data;
          const seen = new Set();
          for (let i = 0; i < d.length && seen.size < 16; i += 4 * 101) seen.add(d[i] << 16 | d[i + 1] << 8 | d[i + 2]);
          if (seen.size >= 16) { resolve(performance.now()); return; }
        }
        requestAnimationFrame(look);
      };
      requestAnimationFrame(look);
    });
  });
  await page.goto(url);
  figure('first drawn frame', (await page.evaluate(() => window.__firstDrawn)) / 1000, 0.5, 's');

  const cdp = await page.context().newCDPSession(page);
  await cdp.send('Performance.enable');
  const busy = async (seconds) => {
    const m = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics
      .map((x) => [x.name, x.value]));
    const a = await m();
    await page.waitForTimeout(seconds * 1000);
    const b = await m();
    return (b.TaskDuration - a.TaskDuration) / seconds * 100;
  };
  await page.waitForTimeout(2000);
  figure('still menu, share of a core', await busy(5), 2, '%');
  // Level 1, through the page's probe: OK on the offline message (if any), START, level 1.
  const probe = () => page.evaluate(() => Module.orbelleProbe());
  const tap = async (fx, fy) => {
    const p = await probe();
    const box = await page.locator('canvas').boundingBox();
    const s = Math.min(box.width / p.screen[0], box.height / p.screen[1]);
    await page.mouse.click(box.x + (box.width - p.screen[0] * s) / 2 + fx * p.screen[0] * s,
      box.y + (box.height - p.screen[1] * s) / 2 + fy * p.screen[1] * s);
  };
  await tap(0.5, 0.597); await page.waitForTimeout(800);
  await tap(0.5, 0.598); await page.waitForTimeout(1500);
  await tap(0.156, 0.227);
  for (let i = 0; i < 100 && !(await probe()).atRest; i++) await page.waitForTimeout(100);
  // Short of its hint (shown after a few still seconds).
  await page.waitForTimeout(500);
  figure('still board, share of a core', await busy(3), 2, '%');
  await browser.close();
  server.close();
  process.exit(results.every((r) => r.ok) ? 0 : 1);
})();
