// The web game's figures, measured in headless Chromium on 127.0.0.1 (figures, not pass/fail):
// the first frame after navigation and the bytes transferred before it, in a fresh browser and
// in one already running (a new context per page, beside a bare emscripten SDL2 page built in
// the same run), the WebAssembly module's size raw and compressed, touch to first sample over
// taps on animals, the frame time at 1280x720, and the animation frames an idle page asks for
// (the language choice, and the catalogue left alone for 10 s), with the load average.
//
//   node tests/web/bench.mjs [--site build-web/site] [--native build/animals] [--assets build/assets] [--touches 24]
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { cpus, homedir, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { args, launch, locate, root, serve } from './lib.mjs';

const o = args({ site: join(root, 'build-web/site'), native: join(root, 'build/animals'),
  assets: join(root, 'build/assets'), touches: '24' });
const W = 1280, H = 720;
const pct = (v, q) => {
  if (!v.length) return NaN;
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.round(q * (s.length - 1)))];
};

// The SDL libraries the game was built with (scripts/web's cache): the newest complete one.
function webDeps() {
  if (process.env.ANIMALS_WEB_DEPS) return process.env.ANIMALS_WEB_DEPS;
  const cache = join(homedir(), '.cache', 'animals-web');
  const dirs = existsSync(cache) ? readdirSync(cache).map((d) => join(cache, d))
    .filter((d) => existsSync(join(d, '.complete'))) : [];
  if (!dirs.length) throw new Error('no SDL libraries for the web in ' + cache + ' (run scripts/web --build-only)');
  return dirs.sort((a, b) => statSync(b).mtimeMs - statSync(a).mtimeMs)[0];
}

// Builds the bare page (tests/web/bare) with emscripten and the game's SDL library into a
// folder of its own; returns the folder.
function buildBarePage() {
  const deps = webDeps();
  const dir = mkdtempSync(join(tmpdir(), 'animals-bare-page-'));
  const src = join(root, 'tests/web/bare');
  execFileSync('emcc', [join(src, 'bare.cpp'), '-O2', '-I' + join(deps, 'include', 'SDL2'),
    join(deps, 'lib', 'libSDL2.a'), '-sENVIRONMENT=web', '-sMIN_WEBGL_VERSION=2', '-sMAX_WEBGL_VERSION=2',
    '-o', join(dir, 'bare.js')], { env: { ...process.env, NODE_PATH: '/usr/share/nodejs' }, stdio: ['ignore', 'ignore', 'inherit'] });
  copyFileSync(join(src, 'index.html'), join(dir, 'index.html'));
  return dir;
}

// First frames with the browser already running, as a returning player's new tab finds it:
// each page in a context of its own, the game's and the bare page's in turn. Milliseconds after
// navigation, one list for each.
async function warmFirstFrames(browser, gameUrl, bareUrl, rounds) {
  const game = [], bare = [];
  for (let i = 0; i < rounds; i++) {
    for (const [url, flag, out] of [[gameUrl, 'animalsFirstFrame', game], [bareUrl, 'bareFirstFrame', bare]]) {
      const context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true });
      const page = await context.newPage();
      await page.goto(url);
      await page.waitForFunction((f) => window[f], flag, { timeout: 60000 });
      out.push(await page.evaluate((f) => window[f], flag));
      await context.close();
    }
  }
  return { game, bare };
}

const loadAtStart = loadavg();
const wasm = readFileSync(join(o.site, 'animals.wasm'));
const barePage = buildBarePage();
const server = await serve(o.site);
const bareServer = await serve(barePage);
const browser = await launch();
try {
  const context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true });
  // Every animation frame the page asks for is counted.
  await context.addInitScript(() => {
    window.animalsFrameRequests = 0;
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (cb) => { window.animalsFrameRequests++; return raf(cb); };
  });
  const page = await context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => window.animalsFirstFrame || window.animalsStopped, null, { timeout: 60000 });
  const first = await page.evaluate(() => {
    const at = window.animalsFirstFrame;
    let bytes = 0;
    for (const e of performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource')))
      if (e.responseEnd <= at) bytes += e.transferSize;
    return { at, bytes };
  });

  // Touches on animals: each a different one from the one before, so that each plays its sound.
  await page.waitForTimeout(3000);
  const flag = locate(o.native, o.assets, ['Lng_en'], W, H).Lng_en;
  await page.touchscreen.tap(flag.x, flag.y);
  await page.waitForTimeout(2500);
  const names = Array.from({ length: 12 }, (_, i) => 'Level' + i);
  const at = locate(o.native, o.assets, names, W, H, 'wait 3\nclick Lng_en\nwait 2\n');
  const stats = () => page.evaluate(() => JSON.parse(window.animals.UTF8ToString(window.animals._animals_stats())));
  const before = (await stats()).touchToSoundMs.length;
  for (let i = 0; i < Number(o.touches); i++) {
    const p = at[names[i % names.length]];
    await page.touchscreen.tap(p.x, p.y);
    await page.waitForTimeout(700);
  }
  await page.waitForTimeout(1000);
  const s = await stats();
  const touch = s.touchToSoundMs.slice(before);

  // Idle: a page freshly loaded shows the language choice, where nothing moves (while the pack
  // arrives, too); then the catalogue, whose bubbles and highlighted animal do move.
  const framesIn = async (p, ms) => {
    const r0 = await p.evaluate(() => window.animalsFrameRequests);
    await p.waitForTimeout(ms);
    return (await p.evaluate(() => window.animalsFrameRequests)) - r0;
  };
  const moving = await framesIn(page, 5000);
  // The catalogue left alone: after 10 s without a touch its decorations rest.
  await page.waitForTimeout(5000);
  const rest = await framesIn(page, 5000);
  const quiet = await context.newPage();
  await quiet.goto(server.url);
  await quiet.waitForFunction(() => window.animalsFirstFrame, null, { timeout: 60000 });
  await quiet.waitForTimeout(1000);
  const idle = await framesIn(quiet, 5000);

  const warm = await warmFirstFrames(browser, server.url, bareServer.url, 5);
  const warmGame = pct(warm.game, 0.5), warmBare = pct(warm.bare, 0.5);

  const f = s.frameMs;
  console.log('first frame:            %s ms after navigation, %s KB transferred before it',
    first.at.toFixed(0), (first.bytes / 1024).toFixed(0));
  console.log('first frame, warm:      %s ms after navigation with the browser running (a new context per page), ' +
    'bare emscripten SDL2 page %s ms: %sx (median of %d each, in turn; goal within 1.5x; floor: the bare page built in this run)',
    warmGame.toFixed(0), warmBare.toFixed(0), (warmGame / warmBare).toFixed(2), warm.game.length);
  console.log('WebAssembly module:     %s KB raw, %s KB gzipped', (wasm.length / 1024).toFixed(0),
    (gzipSync(wasm, { level: 6 }).length / 1024).toFixed(0));
  console.log('touch to first sample:  median %s ms, worst %s ms over %d touches',
    pct(touch, 0.5).toFixed(1), Math.max(...touch).toFixed(1), touch.length);
  console.log('frame (logic + drawing): median %s ms, p99 %s ms over %d frames at %dx%d',
    pct(f, 0.5).toFixed(2), pct(f, 0.99).toFixed(2), f.length, W, H);
  console.log('longest frames:         %s ms; %d over 8 ms', [...f].sort((a, b) => b - a).slice(0, 12).map((v) => v.toFixed(1)).join(' '),
    f.filter((v) => v > 8).length);
  console.log('idle:                   %d animation frames asked for in 5 s on the language choice, ' +
    '%d in 5 s on the catalogue at rest (nothing touched for 10 s; goal at most 2 a second), ' +
    '%d in 5 s on the catalogue just touched', idle, rest, moving);
  // The page's times are wall-clock times on its one thread: a busy machine lengthens them.
  console.log('machine:                load average %s at the start, %s at the end, on %d cores',
    loadAtStart.map((v) => v.toFixed(2)).join(' '), loadavg().map((v) => v.toFixed(2)).join(' '), cpus().length);
} finally {
  await browser.close();
  server.stop();
  bareServer.stop();
  rmSync(barePage, { recursive: true, force: true });
}
