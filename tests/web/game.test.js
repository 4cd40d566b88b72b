// The browser build in Debian's chromium-headless-shell: the menu is drawn, a level plays, its
// progress survives a reload, and the game plays offline with its offline message.
//
//   ORBELLE_WEB=build/web/src node --test tests/web   (tests/web/run.sh does it all)
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');

const root = path.resolve(process.env.ORBELLE_WEB || 'build/web/src');
const shell = process.env.ORBELLE_CHROMIUM || '/usr/bin/chromium-headless-shell';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream' };

let server, base, browser;

before(async () => {
  // The page's files, served on loopback as any static server would.
  server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '');
    const file = path.join(root, name || 'index.html');
    if (!file.startsWith(root) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((r) => server.listen(0, '127.0.0.1', r));
  base = `http://127.0.0.1:${server.address().port}/index.html`;
  browser = await chromium.launch({ executablePath: shell, args: ['--no-sandbox'] });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

async function probe(page) {
  return page.evaluate(() => (window.Module && Module.orbelleReady ? Module.orbelleProbe() : null));
}

async function waitFor(page, what, check, ms = 20000) {
  const end = Date.now() + ms;
  for (;;) {
    const p = await probe(page);
    if (p && check(p)) return p;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(p)}`);
    await page.waitForTimeout(100);
  }
}

// Game screen pixels to page pixels, through the letterbox the game draws in its canvas.
async function toPage(page, x, y) {
  const p = await probe(page);
  const box = await page.locator('canvas').boundingBox();
  const scale = Math.min(box.width / p.screen[0], box.height / p.screen[1]);
  return [box.x + (box.width - p.screen[0] * scale) / 2 + x * scale,
    box.y + (box.height - p.screen[1] * scale) / 2 + y * scale];
}

async function tap(page, fx, fy) {
  const p = await probe(page);
  const [x, y] = await toPage(page, fx * p.screen[0], fy * p.screen[1]);
  await page.mouse.click(x, y);
}

async function swap(page, move) {
  const [x1, y1] = await toPage(page, move[0], move[1]);
  const [x2, y2] = await toPage(page, move[2], move[3]);
  await page.mouse.move(x1, y1);
  await page.mouse.down();
  await page.mouse.move(x2, y2, { steps: 4 });
  await page.mouse.up();
}

// Distinct colours in the canvas: a drawn page has hundreds, a blank canvas one.
async function colours(page) {
  return page.evaluate(() => {
    const c = document.querySelector('canvas');
    const copy = document.createElement('canvas');
    copy.width = c.width;
    copy.height = c.height;
    const g = copy.getContext('2d');
    g.drawImage(c, 0, 0);
    const d = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  });
}

// With ORBELLE_SHOT_DIR: a picture of the page at each step, to look at.
async function shoot(page, name) {
  const dir = process.env.ORBELLE_SHOT_DIR;
  if (dir) await page.screenshot({ path: path.join(dir, name) });
}

async function openPage(context) {
  const page = await context.newPage();
  page.logs = [];
  page.on('console', (m) => page.logs.push(m.text()));
  page.on('pageerror', (e) => page.logs.push(`pageerror: ${e.message}`));
  await page.goto(`${base}?seed=1`);
  await waitFor(page, 'the game', (p) => p.screen);
  return page;
}

// Where the menu's and the map's buttons are, as fractions of the game's screen.
const OK = [0.5, 0.597];
const START = [0.5, 0.598];
const LEVEL_ONE = [0.156, 0.227];

test('offline: the menu is drawn, level 1 plays and scores, and the progress survives a reload',
  { timeout: 240000 }, async () => {
    const context = await browser.newContext({ viewport: { width: 960, height: 640 } });
    const page = await openPage(context);
    await page.waitForTimeout(1500);
    assert.ok(await colours(page) > 50, 'the menu is drawn');
    await shoot(page, 'web-menu-offline.png');
    // Nothing answers on the game's hosts: the offline message, then the menu.
    const offline = page.logs.find((l) => /Please open the network/.test(l));
    assert.ok(offline, `the offline message is shown: ${page.logs.join('\n')}`);
    await tap(page, ...OK);
    await page.waitForTimeout(800);
    await tap(page, ...START);
    await page.waitForTimeout(1500);
    await tap(page, ...LEVEL_ONE);
    let p = await waitFor(page, 'level 1 at rest', (s) => s.board && s.atRest && s.move);
    assert.equal(p.level, 1);
    assert.equal(p.score, 0);
    await swap(page, p.move);
    p = await waitFor(page, 'a score', (s) => s.board && s.score > 0);
    await shoot(page, 'web-level1-scored.png');
    // Play level 1 to its end: the level map then keeps it as completed.
    const end = Date.now() + 150000;
    while (Date.now() < end) {
      p = await probe(page);
      if (!p.board) break;
      if (p.atRest && p.move) await swap(page, p.move);
      await page.waitForTimeout(300);
      if (p.levelOneBest > 0) break;
    }
    p = await waitFor(page, 'level 1 kept', (s) => s.levelOneBest > 0, 60000);
    await page.waitForTimeout(1500);
    await shoot(page, 'web-level1-end.png');
    // Web Audio opened, and every sound a level plays was read (Ogg Vorbis, by libsndfile).
    assert.ok(page.logs.some((l) => /sound on emscripten/.test(l)), `sound on: ${page.logs.join('\n')}`);
    const unread = page.logs.filter((l) => /sound clip/.test(l));
    assert.deepEqual(unread, [], 'every sound clip is read');
    const best = p.levelOneBest;
    // Written out to IndexedDB after the save, or at the latest when the page is hidden.
    await page.waitForTimeout(1000);
    await page.reload();
    await waitFor(page, 'the game again', (s) => s.screen);
    // The saved progress is read in the game's first frames.
    p = await waitFor(page, 'the kept progress', (s) => s.levelOneBest > 0, 15000).catch(() => probe(page));
    assert.equal(p.levelOneBest, best, 'level 1\'s best score survives the reload');
    await page.waitForTimeout(1500);
    await tap(page, ...OK);
    await page.waitForTimeout(800);
    await tap(page, ...START);
    await page.waitForTimeout(1500);
    await shoot(page, 'web-map-after-reload.png');
    await context.close();
  });
