// The web game's figures, measured in headless Chromium on 127.0.0.1 (figures, not pass/fail):
// the first frame after navigation and the bytes transferred before it, the WebAssembly
// module's size raw and compressed, touch to first sample over taps on animals, the frame time
// at 1280x720, and the animation frames an idle page asks for.
//
//   node tests/web/bench.mjs [--site build-web/site] [--native build/animals] [--assets build/assets] [--touches 24]
import { readFileSync } from 'node:fs';
import { cpus, loadavg } from 'node:os';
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

const wasm = readFileSync(join(o.site, 'animals.wasm'));
const server = await serve(o.site);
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
  const quiet = await context.newPage();
  await quiet.goto(server.url);
  await quiet.waitForFunction(() => window.animalsFirstFrame, null, { timeout: 60000 });
  await quiet.waitForTimeout(1000);
  const idle = await framesIn(quiet, 5000);

  const f = s.frameMs;
  console.log('first frame:            %s ms after navigation, %s KB transferred before it',
    first.at.toFixed(0), (first.bytes / 1024).toFixed(0));
  console.log('WebAssembly module:     %s KB raw, %s KB gzipped', (wasm.length / 1024).toFixed(0),
    (gzipSync(wasm, { level: 6 }).length / 1024).toFixed(0));
  console.log('touch to first sample:  median %s ms, worst %s ms over %d touches',
    pct(touch, 0.5).toFixed(1), Math.max(...touch).toFixed(1), touch.length);
  console.log('frame (logic + drawing): median %s ms, p99 %s ms over %d frames at %dx%d',
    pct(f, 0.5).toFixed(2), pct(f, 0.99).toFixed(2), f.length, W, H);
  console.log('longest frames:         %s ms; %d over 8 ms', [...f].sort((a, b) => b - a).slice(0, 12).map((v) => v.toFixed(1)).join(' '),
    f.filter((v) => v > 8).length);
  console.log('idle:                   %d animation frames asked for in 5 s with nothing moving ' +
    '(%d in 5 s on the moving catalogue)', idle, moving);
  // The page's times are wall-clock times on its one thread: a busy machine lengthens them.
  console.log('machine:                load %s over the last minute on %d cores', loadavg()[0].toFixed(1), cpus().length);
} finally {
  await browser.close();
  server.stop();
}
