// The web game's figures, measured in headless Chromium on 127.0.0.1 (figures, not pass/fail):
// the first frame after navigation and the bytes transferred before it, in a fresh browser and
// in one already running (a new context per page, beside a bare emscripten SDL2 page built in
// the same run), the WebAssembly module's size raw and compressed (and what each library takes
// of it), touch to first sample over
// taps on animals, the frame time at 1280x720, and the animation frames an idle page asks for
// (the language choice, and the catalogue left alone for 10 s), with the load average. Then a phone's figures against
// their budgets (the phone profile on a line like Fast 3G, 1.6 Mbit/s and 150 ms, shared by the
// page and its service worker, with the processor four times slower): the first visit beside the
// bare page's on the same line and processor, the page's own first
// paint, the game's first frame and the bytes before it, the site's size, what Save-Data
// fetches, late audio callbacks over a minute of play, and the audio while the page is hidden.
// Last, Lighthouse's four scores for the page (its mobile preset, the median of three runs, in
// Debian's Chromium on DevTools port 9311, or --lighthouse-port), with the audits that cost
// points outside Performance.
//
//   node tests/web/bench.mjs [--site build-web/site] [--native build/animals] [--assets build/assets]
//     [--touches 24] [--play 60] [--phone-only 1] [--lighthouse 3] [--lighthouse-port 9311]
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { cpus, homedir, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import * as chromeLauncher from 'chrome-launcher';
import lighthouse from 'lighthouse';
import { PHONE, args, launch, line, locate, root, serve } from './lib.mjs';

const o = args({ site: join(root, 'build-web/site'), native: join(root, 'build/animals'),
  assets: join(root, 'build/assets'), touches: '24', play: '60', 'phone-only': '0', lighthouse: '3',
  'lighthouse-port': '9311' });
const W = 1280, H = 720;
const pct = (v, q) => {
  if (!v.length) return NaN;
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.round(q * (s.length - 1)))];
};

const PHONE_LINE = { kbps: 1600, latencyMs: 150 };
const budget = (what, value, unit, limit, cmp = '<=') =>
  console.log('%s %s %s (budget %s %s %s): %s', what.padEnd(40), value, unit, cmp, limit, unit,
    (cmp === '<=' ? value <= limit : value >= limit) ? 'within' : 'OVER');

// The SDL libraries the game was built with (scripts/web's cache): the newest complete one.
function webDeps() {
  // Those scripts/web built the site with.
  const used = join(root, 'build-web', 'deps');
  if (existsSync(used)) return readFileSync(used, 'utf8').trim();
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
const server = await serve(o.site);
const browser = await launch();
try {
  moduleParts();
  if (o['phone-only'] !== '1') await desktopFigures();
  await phoneBesideBarePage();
  await phoneFirstVisit();
  await phoneSaveData();
  siteSize();
  await phoneAudio();
  if (Number(o.lighthouse) > 0) await lighthouseScores(Number(o.lighthouse));
} finally {
  await browser.close();
  server.stop();
}

// What each library and the game's own code take of the module (src/web/module_size.py, from the
// link's symbol map), raw and with Brotli.
function moduleParts() {
  const game = join(o.site, '..', 'game');
  let out;
  try {
    out = JSON.parse(execFileSync('/usr/bin/python3', [join(root, 'src/web/module_size.py'), '--game', game,
      '--deps', webDeps(), '--json']).toString());
  } catch (e) {
    console.log('module by part:         not known (%s)', String(e.message).split('\n')[0]);
    return;
  }
  console.log('module by part:         %s KB raw, %s KB with Brotli in all (each part compressed on its own)',
    (out.module.bytes / 1024).toFixed(0), (out.module.brotli / 1024).toFixed(0));
  for (const r of out.parts)
    console.log('  %s %s KB raw, %s KB Brotli', r.part.padEnd(22), (r.bytes / 1024).toFixed(0).padStart(5),
      (r.brotli / 1024).toFixed(0).padStart(4));
}

// A phone's first visit beside the bare page's, on the same line and processor (the phone
// profile, 4x slower), each in a context of its own (nothing cached), in turn: the first frame
// after navigation and the bytes transferred before it.
async function phoneBesideBarePage() {
  const barePage = buildBarePage();
  const bareServer = await serve(barePage);
  const rounds = 3, game = [], bare = [], gameBytes = [], bareBytes = [];
  try {
    for (let i = 0; i < rounds; i++)
      for (const [url, flag, times, bytes] of [[server.url, 'animalsFirstFrame', game, gameBytes],
        [bareServer.url, 'bareFirstFrame', bare, bareBytes]]) {
        const via = await line(url, PHONE_LINE);
        const context = await browser.newContext({ ...PHONE, locale: 'en-GB' });
        const page = await context.newPage();
        await (await context.newCDPSession(page)).send('Emulation.setCPUThrottlingRate', { rate: 4 });
        await page.goto(via.url, { waitUntil: 'commit' });
        await page.waitForFunction((f) => window[f], flag, { timeout: 120000, polling: 50 });
        const lineBytes = via.stats.bytes;
        const at = await page.evaluate((f) => {
          let b = 0;
          for (const e of performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource')))
            if (e.responseEnd <= window[f]) b += e.transferSize;
          return { frame: window[f], bytes: b };
        }, flag);
        times.push(at.frame);
        bytes.push(Math.max(at.bytes, lineBytes));
        await context.close();
        via.stop();
      }
  } finally {
    bareServer.stop();
    rmSync(barePage, { recursive: true, force: true });
  }
  const g = pct(game, 0.5), b = pct(bare, 0.5);
  console.log('\nphone first visit beside the bare page (412x915 at 2.625, Fast 3G 1.6 Mbit/s 150 ms, 4x CPU; ' +
    'median of %d each, in turn; load average %s):', rounds, loadavg().map((v) => v.toFixed(2)).join(' '));
  console.log('%s %s ms (runs %s), bare page %s ms (runs %s), %s KB and %s KB before them',
    'first frame'.padEnd(40), g.toFixed(0), game.map((v) => v.toFixed(0)).join(' '), b.toFixed(0),
    bare.map((v) => v.toFixed(0)).join(' '), (pct(gameBytes, 0.5) / 1024).toFixed(0), (pct(bareBytes, 0.5) / 1024).toFixed(0));
  budget('game\'s first frame against the bare page\'s', +(g / b).toFixed(2), 'x', 1.5);
  budget('transferred before the game\'s first frame', Math.round(pct(gameBytes, 0.5) / 1024), 'KB', 600);
}

async function desktopFigures() {
  const barePage = buildBarePage();
  const bareServer = await serve(barePage);
  try {
    await desktopFiguresBeside(bareServer.url);
  } finally {
    bareServer.stop();
    rmSync(barePage, { recursive: true, force: true });
  }
}

async function desktopFiguresBeside(bareUrl) {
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

  const warm = await warmFirstFrames(browser, server.url, bareUrl, 5);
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
  console.log('machine:                load average %s at the start, %s now, on %d cores',
    loadAtStart.map((v) => v.toFixed(2)).join(' '), loadavg().map((v) => v.toFixed(2)).join(' '), cpus().length);
  await context.close();
}

// A phone on a slow line with a slow processor: a new context (nothing cached) for each run.
async function phoneContext({ cpu = 4, init } = {}) {
  const via = await line(server.url, PHONE_LINE);
  const context = await browser.newContext({ ...PHONE, locale: 'en-GB' });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  if (cpu > 1) await (await context.newCDPSession(page)).send('Emulation.setCPUThrottlingRate', { rate: cpu });
  return { via, context, page };
}

async function phoneFirstVisit() {
  console.log('\nphone (412x915 at 2.625, Fast 3G 1.6 Mbit/s 150 ms shared with the service worker, 4x CPU):');
  const { via, context, page } = await phoneContext();
  await page.goto(via.url, { waitUntil: 'commit' });
  await page.waitForFunction(() => window.animalsFirstFrame || window.animalsStopped, null, { timeout: 120000, polling: 50 });
  const lineBytes = via.stats.bytes;
  const at = await page.evaluate(() => {
    const paint = performance.getEntriesByName('first-contentful-paint')[0];
    let bytes = 0;
    for (const e of performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource')))
      if (e.responseEnd <= window.animalsFirstFrame) bytes += e.transferSize;
    return { paint: paint ? paint.startTime : NaN, frame: window.animalsFirstFrame, bytes };
  });
  budget('page\'s own picture, name and bar shown', Math.round(at.paint), 'ms', 1500);
  budget('game\'s first frame', Math.round(at.frame), 'ms', 8000);
  budget('transferred before the first frame', Math.round(Math.max(at.bytes, lineBytes) / 1024), 'KB', 1200);
  // The rest of the visit: the service worker's shell costs no second download.
  const shell = ['animals.wasm', 'animals.js', 'boot.bin'];
  await page.waitForTimeout(20000);
  const twice = shell.map((n) => via.stats.requests.filter((r) => r.path.split('?')[0].endsWith('/' + n) && r.status === 200)
    .reduce((a, r) => a + r.bytes, 0));
  console.log('%s %s KB of the module, its script and boot bundle on the line in the first 20 s (once: %s KB)',
    'shell downloaded once'.padEnd(40), Math.round(twice.reduce((a, b) => a + b, 0) / 1024),
    Math.round(shell.map(served).reduce((a, b) => a + b, 0) / 1024));
  const st = JSON.parse(await page.evaluate(() => window.animals.UTF8ToString(window.animals._animals_stats())));
  console.log('%s %s of %s KB of the pack after 20 s of the line', 'pack arriving while the child plays'.padEnd(40),
    Math.round(st.packArrived / 1024), Math.round(st.packTotal / 1024));
  await context.close();
  via.stop();
}

async function phoneSaveData() {
  const { via, context, page } = await phoneContext({ cpu: 1, init: () => {
    if (navigator.connection) Object.defineProperty(navigator.connection, 'saveData', { get: () => true });
  } });
  await page.goto(via.url);
  await page.waitForFunction(() => window.animalsFirstFrame, null, { timeout: 120000 });
  await page.waitForFunction(() => {
    const st = JSON.parse(window.animals.UTF8ToString(window.animals._animals_stats()));
    return st.packArrived >= st.packTotal;
  }, null, { timeout: 120000, polling: 500 });
  const st = JSON.parse(await page.evaluate(() => window.animals.UTF8ToString(window.animals._animals_stats())));
  const all = JSON.parse(await page.evaluate(() => new TextDecoder().decode(window.animals.FS.readFile('/pack/index.json'))))
    .files.reduce((a, f) => a + f.bytes, 0);
  console.log('%s %s KB of the %s KB pack fetched ahead (the first screens and page); the rest when asked for',
    'with Save-Data'.padEnd(40), Math.round(st.packTotal / 1024), Math.round(all / 1024));
  await context.close();
  via.stop();
}

// Bytes of a site file as the server sends it (its Brotli copy where it has one, else gzip).
function served(n) {
  try { return statSync(join(o.site, n + '.br')).size; } catch (e) { return gzipSync(readFileSync(join(o.site, n)), { level: 6 }).length; }
}

function siteSize() {
  let raw = 0, sent = 0;
  const walk = (dir) => {
    for (const n of readdirSync(dir)) {
      const p = join(dir, n);
      if (statSync(p).isDirectory()) { walk(p); continue; }
      if (n.endsWith('.br')) continue;  // the server's copies
      const b = readFileSync(p);
      raw += b.length;
      sent += /\.(html|js|json|wasm|webmanifest|txt|bin|wav)$/.test(n) ? gzipSync(b, { level: 6 }).length : b.length;
    }
  };
  walk(o.site);
  budget('the whole site', +(raw / 1048576).toFixed(1), 'MB', 17);
  console.log('%s %s MB', 'the whole site as served (gzip)'.padEnd(40), (sent / 1048576).toFixed(1));
}

// Every callback of SDL's ScriptProcessorNode counted, and those that ran after their buffer
// was due to play (a gap in the sound).
function countAudioCallbacks() {
  window.animalsAudio = { calls: 0, late: 0, worst: 0 };
  const make = AudioContext.prototype.createScriptProcessor;
  const slot = Object.getOwnPropertyDescriptor(AudioNode.prototype, 'onaudioprocess') ||
    Object.getOwnPropertyDescriptor(ScriptProcessorNode.prototype, 'onaudioprocess');
  AudioContext.prototype.createScriptProcessor = function (...a) {
    const node = make.apply(this, a);
    const ctx = this;
    Object.defineProperty(node, 'onaudioprocess', { configurable: true, get: () => null, set: (h) => {
      slot.set.call(node, (e) => {
        window.animalsAudio.calls++;
        const late = ctx.currentTime - e.playbackTime;
        if (late > 0) { window.animalsAudio.late++; window.animalsAudio.worst = Math.max(window.animalsAudio.worst, late * 1000); }
        return h(e);
      });
    } });
    return node;
  };
}

async function phoneAudio() {
  const { via, context, page } = await phoneContext({ init: countAudioCallbacks });
  await page.goto(via.url);
  await page.waitForFunction(() => window.animalsFirstFrame, null, { timeout: 120000 });
  const { width: w, height: h } = PHONE.viewport;
  await page.waitForTimeout(4000);
  const flag = locate(o.native, o.assets, ['Lng_en'], w, h).Lng_en;
  await page.touchscreen.tap(flag.x, flag.y);
  await page.waitForTimeout(2500);
  const names = Array.from({ length: 12 }, (_, i) => 'Level' + i);
  const at = locate(o.native, o.assets, names, w, h, 'wait 3\nclick Lng_en\nwait 2\n');
  const audio = () => page.evaluate(() => ({ ...window.animalsAudio }));
  const before = await audio();
  const end = Date.now() + Number(o.play) * 1000;
  for (let i = 0; Date.now() < end; i++) {
    const p = at[names[i % names.length]];
    if (p) await page.touchscreen.tap(p.x, p.y);
    await page.waitForTimeout(1500);
  }
  const after = await audio();
  budget('late audio callbacks in ' + o.play + ' s of play', after.late - before.late, '', 0);
  console.log('%s %d callbacks, worst %s ms late', ''.padEnd(40), after.calls - before.calls, after.worst.toFixed(1));
  // Hidden (the page told so, as a phone's browser does when another app comes up): the sound
  // stops, and goes on when the page is shown again.
  const hide = (hidden) => page.evaluate((hd) => {
    Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hd ? 'hidden' : 'visible') });
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hd });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await hide(true);
  await page.waitForTimeout(500);
  const h0 = await audio();
  await page.waitForTimeout(3000);
  const h1 = await audio();
  const state = await page.evaluate(() => window.animals.SDL2.audioContext.state);
  budget('audio callbacks a second while hidden', Math.round((h1.calls - h0.calls) / 3), '', 0);
  await hide(false);
  await page.waitForTimeout(1500);
  const shown = await page.evaluate(() => window.animals.SDL2.audioContext.state);
  console.log('%s %s while hidden, %s when shown again', 'audio context'.padEnd(40), state, shown);
  console.log('machine:                load %s over the last minute on %d cores', loadavg()[0].toFixed(1), cpus().length);
  await context.close();
  via.stop();
}

// Lighthouse's scores (mobile preset: a phone's screen, a slow 4G line and a processor four times
// slower, simulated), each the median of `runs` runs in a Chromium of its own.
async function lighthouseScores(runs) {
  const scores = {};
  const lost = new Map();
  let version = '';
  for (let i = 0; i < runs; i++) {
    const chrome = await chromeLauncher.launch({ chromePath: process.env.CHROMIUM || '/usr/bin/chromium',
      port: Number(o['lighthouse-port']),
      chromeFlags: ['--headless=new', '--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'] });
    try {
      const { lhr } = await lighthouse(server.url, { port: chrome.port, output: 'json', logLevel: 'error' });
      version = lhr.lighthouseVersion;
      for (const [id, c] of Object.entries(lhr.categories)) {
        (scores[c.title] ||= []).push(Math.round(100 * c.score));
        if (id === 'performance') continue;
        for (const ref of c.auditRefs) {
          const a = lhr.audits[ref.id];
          if (ref.weight > 0 && a.score !== null && a.score < 1) lost.set(ref.id, a.title);
        }
      }
    } finally {
      await chrome.kill();
    }
  }
  console.log('\nLighthouse %s, mobile, median of %d runs: %s', version, runs,
    Object.entries(scores).map(([k, v]) => k + ' ' + pct(v, 0.5) + ' (' + v.join(' ') + ')').join(', '));
  for (const [id, title] of lost) console.log('  costs points: %s (%s)', id, title);
  console.log('machine:                load %s over the last minute on %d cores', loadavg()[0].toFixed(1), cpus().length);
}
