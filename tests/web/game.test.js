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

// Distinct colours in the canvas as shown (a drawn page has hundreds, a blank canvas one): read
// from a picture of the page, since a WebGL canvas cannot be read back once it is shown.
async function colours(page, clip) {
  const shot = await page.screenshot(clip ? { clip } : {});
  return page.evaluate(async (png) => {
    const bytes = Uint8Array.from(atob(png), (ch) => ch.charCodeAt(0));
    const picture = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const copy = new OffscreenCanvas(picture.width, picture.height);
    const g = copy.getContext('2d');
    g.drawImage(picture, 0, 0);
    const d = g.getImageData(0, 0, picture.width, picture.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, shot.toString('base64'));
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

// The canvas as the page shows it: its size in device pixels and how many colours its lower
// half has (a picture drawn into a quarter of the canvas leaves that half black).
async function canvasState(page) {
  const size = await page.evaluate(() => {
    const c = document.querySelector('canvas');
    return { width: c.width, height: c.height, cssWidth: innerWidth, cssHeight: innerHeight,
      ratio: devicePixelRatio };
  });
  const p = await probe(page);
  const [left, top] = await toPage(page, 0, p.screen[1] / 2);
  const [right, bottom] = await toPage(page, p.screen[0], p.screen[1]);
  size.lowerColours = await colours(page,
    { x: left, y: top, width: right - left, height: Math.min(bottom, size.cssHeight) - top - 1 });
  return size;
}

// A finger on the canvas, from (x1, y1) to (x2, y2) in page pixels.
async function touchDrag(page, cdp, x1, y1, x2, y2) {
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x: x1, y: y1 }] });
  for (let i = 1; i <= 4; i++) {
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove',
      touchPoints: [{ x: x1 + (x2 - x1) * i / 4, y: y1 + (y2 - y1) * i / 4 }] });
  }
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}

test('a phone: sharp at a device pixel ratio of 2, follows a resize, plays by touch, and starts '
  + 'its sound at the first tap', { timeout: 120000 }, async () => {
  {
    const context = await browser.newContext({ viewport: { width: 420, height: 760 },
      deviceScaleFactor: 2, hasTouch: true, isMobile: true });
    const page = await openPage(context);
    await page.waitForTimeout(1500);
    let c = await canvasState(page);
    assert.equal(c.ratio, 2);
    assert.deepEqual([c.width, c.height], [c.cssWidth * 2, c.cssHeight * 2],
      'the canvas has a pixel for each of the screen\'s');
    assert.ok(c.lowerColours > 50, `the game fills the canvas: ${JSON.stringify(c)}`);
    await shoot(page, 'web-phone-menu.png');
    const sound = () => page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext
      ? Module.SDL2.audioContext.state : 'none'));
    // Headless Chromium lets a page's sound start without a gesture; a browser with a display
    // holds it until one, as here.
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    assert.equal(await sound(), 'suspended');

    // Turned on its side: the canvas and the game's picture follow.
    await page.setViewportSize({ width: 760, height: 420 });
    await page.waitForTimeout(800);
    c = await canvasState(page);
    assert.deepEqual([c.width, c.height], [1520, 840], 'the canvas follows the window');
    assert.ok(c.lowerColours > 50, `the game is drawn at the new size: ${JSON.stringify(c)}`);
    await shoot(page, 'web-phone-turned.png');
    await page.setViewportSize({ width: 420, height: 760 });
    await page.waitForTimeout(800);

    // Taps: OK on the offline message (the first tap, which starts the sound), START, level 1.
    const tapAt = async (fx, fy) => {
      const p = await probe(page);
      const [x, y] = await toPage(page, fx * p.screen[0], fy * p.screen[1]);
      await page.touchscreen.tap(x, y);
    };
    await tapAt(...OK);
    await page.waitForTimeout(800);
    assert.equal(await sound(), 'running', 'the first tap starts the sound');
    await tapAt(...START);
    await page.waitForTimeout(1500);
    await tapAt(...LEVEL_ONE);
    let p = await waitFor(page, 'level 1 at rest', (s) => s.board && s.atRest && s.move);
    // A swap by finger scores.
    const cdp = await context.newCDPSession(page);
    const [x1, y1] = await toPage(page, p.move[0], p.move[1]);
    const [x2, y2] = await toPage(page, p.move[2], p.move[3]);
    await touchDrag(page, cdp, x1, y1, x2, y2);
    p = await waitFor(page, 'a score from a touch swap', (s) => s.board && s.score > 0);
    await shoot(page, 'web-phone-board.png');
    await context.close();
  }
});
