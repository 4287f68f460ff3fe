// The web game on a phone (Debian's Chromium with the phone profile) over a line that goes
// wrong: the page shows the game's picture before the module has come on a slow line; the
// pack survives a server outage, stalled answers and garbage with status 200, and a new build
// put on the server while a page of the old one loads; each case ends with every pack file
// right by its index (and, after garbage, still right from the stores after a reload). Without
// WebAssembly the page says so in the browser's language.
//
// On the way, the page's `lang` follows the game's language, and the history entry that keeps
// back inside the game comes with the first touch. A phone's day: the sound stops while the page
// is hidden and goes on when it is shown; the screen's wake lock is let go five minutes after the
// last touch and taken again on the next.
//
//   node tests/web/phone_test.mjs [--site build-web/site] [--native build/animals] [--assets build/assets]
import { createHash } from 'node:crypto';
import { cpSync, mkdtempSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { PHONE, args, checks, colourCount, launch, line, locate, packArrived, packCheck, root, serve } from './lib.mjs';

const o = args({ site: join(root, 'build-web/site'), native: join(root, 'build/animals'),
  assets: join(root, 'build/assets') });
const { failures, check, finish } = checks();
const firstFrame = (page) => page.waitForFunction(() => window.animalsFirstFrame || window.animalsStopped,
  null, { timeout: 60000 });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The site is served from a copy, which the update case replaces with a new build.
const site = mkdtempSync(join(tmpdir(), 'animals-site-'));
cpSync(o.site, site, { recursive: true });
const server = await serve(site);
const browser = await launch();

// A new build on the server, as a second run of site.py would give it: the index and every file
// naming the build get a new version, and the pack changes as `pack` says: 'swap' (the last two
// clips trade contents, so both change), 'longer' (a clip half-way through the index gains a few
// bytes) or 'none' (only the page's own files change).
let builds = 0;
function newBuild(pack) {
  const table = JSON.parse(readFileSync(join(site, 'boot.json')));
  const blob = readFileSync(join(site, 'boot.bin'));
  const at = table.files.find((f) => f.path === '/pack/index.json');
  const index = JSON.parse(blob.subarray(at.offset, at.offset + at.bytes));
  const old = index.version, version = 'b' + String(++builds).padStart(3, '0') + old.slice(4);
  const put = (path, data) => { writeFileSync(path + '.new', data); renameSync(path + '.new', path); };
  const music = index.files.filter((f) => f.path.startsWith('Music/'));
  if (pack === 'swap') {
    const clips = music.slice(-2);
    const [a, b] = clips.map((f) => readFileSync(join(site, 'pack', f.path)));
    put(join(site, 'pack', clips[0].path), b);
    put(join(site, 'pack', clips[1].path), a);
    [clips[0].sha256, clips[1].sha256] = [clips[1].sha256, clips[0].sha256];
    [clips[0].bytes, clips[1].bytes] = [clips[1].bytes, clips[0].bytes];
    for (const k of ['rate', 'channels', 'frames']) [clips[0][k], clips[1][k]] = [clips[1][k], clips[0][k]];
  } else if (pack === 'longer') {
    const clip = music[music.length >> 1];
    const body = Buffer.concat([readFileSync(join(site, 'pack', clip.path)), Buffer.alloc(64)]);
    put(join(site, 'pack', clip.path), body);
    clip.bytes = body.length;
    clip.sha256 = createHash('sha256').update(body).digest('hex').slice(0, clip.sha256.length);
  }
  index.version = version;
  const text = Buffer.from(JSON.stringify(index));
  put(join(site, 'boot.bin'), Buffer.concat([blob.subarray(0, at.offset), text]));
  at.bytes = text.length;
  table.version = version;
  put(join(site, 'boot.json'), JSON.stringify(table));
  for (const n of ['index.html', 'shell.js', 'sw.js', 'manifest.webmanifest'])
    put(join(site, n), readFileSync(join(site, n), 'utf8').split(old).join(version));
  return { old, version };
}

// A fresh phone; `cpu` slows its processor that many times.
async function phone(via, { cpu = 1, locale = 'en-GB', init } = {}) {
  const context = await browser.newContext({ ...PHONE, locale });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  page.on('pageerror', (e) => failures.push('page error: ' + e));
  if (cpu > 1) await (await context.newCDPSession(page)).send('Emulation.setCPUThrottlingRate', { rate: cpu });
  return { context, page, open: () => page.goto(via.url) };
}

const rightAtEnd = async (page, what) => {
  await packArrived(page);
  const c = await packCheck(page);
  check(c.files > 500 && c.wrong.length === 0, what + ': every pack file right at the end (' +
    (c.files - c.wrong.length) + ' of ' + c.files + (c.wrong.length ? '; wrong: ' + c.wrong.slice(0, 3) : '') + ')');
  return c;
};

try {
  {
    // Something on screen before the module: on a slow line and a slow processor, the page at
    // 1.5 s shows the game's picture and a moving bar (more than one colour), and the module
    // has not arrived yet.
    const via = await line(server.url, { kbps: 1600, latencyMs: 150 });
    const { context, page, open } = await phone(via, { cpu: 4, locale: 'de-DE' });
    open().catch(() => {});
    await sleep(1500);
    const shot = await page.screenshot();
    const state = await page.evaluate(() => ({
      module: !!window.animals, frame: !!window.animalsFirstFrame,
      name: document.getElementById('name') && document.getElementById('name').textContent,
      wasm: performance.getEntriesByType('resource').some((e) => e.name.endsWith('animals.wasm') && e.responseEnd > 0),
    }));
    check(colourCount(shot) > 4 && !state.module && !state.frame && !state.wasm,
      'at 1.5 s on a slow line the page shows the game\'s picture before the module (' + colourCount(shot) +
      ' colours, module ' + (state.module ? 'here' : 'not here') + ')');
    check(state.name === 'Tiere', 'in the browser\'s language: ' + state.name);
    await context.close();
    via.stop();
  }

  {
    // The server is down for 3 s while the pack arrives.
    const via = await line(server.url);
    const { context, page, open } = await phone(via, { locale: 'de-DE', init: () => {
      // How often the page asks to keep its stores for good.
      window.animalsPersistAsked = 0;
      if (navigator.storage && navigator.storage.persist) {
        const ask = navigator.storage.persist.bind(navigator.storage);
        navigator.storage.persist = () => { window.animalsPersistAsked++; return ask(); };
      }
    } });
    await open();
    await firstFrame(page);
    await page.waitForTimeout(200);
    const seen = () => page.evaluate(() => [document.documentElement.lang, history.state && history.state.animals]);
    const [lang0, entries0] = await seen();
    const { width: w, height: h } = PHONE.viewport;
    const flag = locate(o.native, o.assets, ['Lng_de'], w, h).Lng_de;
    await page.waitForTimeout(2500);  // the language choice comes up
    await page.touchscreen.tap(flag.x, flag.y);
    await page.waitForTimeout(500);
    const [lang1, entries1] = await seen();
    check(lang0 === 'en' && lang1 === 'de', '`lang` follows the game\'s language: ' + lang0 + ', then ' + lang1);
    check(entries0 === 'base' && entries1 === 'game', 'the entry that keeps back in the game comes with the first touch (' +
      entries0 + ', then ' + entries1 + ')');
    via.faults.mode = 'down';
    await sleep(3000);
    const during = JSON.parse(await page.evaluate(() => window.animals.UTF8ToString(window.animals._animals_stats())));
    via.faults.mode = '';
    check(via.faults.hits > 0 && during.packArrived < during.packTotal, 'the outage cut ' + via.faults.hits +
      ' requests and the bar showed ' + Math.round(100 * during.packArrived / during.packTotal) + ' %');
    await rightAtEnd(page, 'a 3 s outage');
    await page.waitForTimeout(300);
    const asked = await page.evaluate(() => window.animalsPersistAsked);
    check(asked === 1, 'once the pack is in, the page asks once to keep its stores (' + asked + ')');
    await context.close();
    via.stop();
  }

  {
    // A first visit while the pack's server answers 404 for 10 s: the first screen (which comes
    // with the boot bundle) is shown with a line over it that says so in the browser's language,
    // and the loader asks the server a few times a second at most (one pause for all of the
    // pack, not one per file); once the server answers, the line goes and the pack arrives whole.
    const via = await line(server.url);
    via.faults.mode = 'missing';
    const { context, page, open } = await phone(via, { locale: 'de-DE' });
    await open();
    const start = Date.now();
    await sleep(10000);
    const asked = via.stats.requests.filter((r) => r.path.includes('/pack/') && r.at - start <= 10000).length;
    const shown = await page.evaluate(() => {
      const line = document.getElementById('trouble');
      return { frame: !!window.animalsFirstFrame, line: line.classList.contains('shown') ? line.textContent : '',
        whole: !JSON.parse(window.animals.UTF8ToString(window.animals._animals_stats())).picturesPending };
    });
    via.faults.mode = '';
    check(/Keine Verbindung/.test(shown.line) && shown.frame && shown.whole, 'the pack\'s server down on a first visit: ' +
      'the first screen is shown whole, with a line that says so in German (' + JSON.stringify(shown.line) + ')');
    check(asked > 0 && asked <= 25, 'in 10 s of 404s the pack\'s server was asked ' + asked + ' times');
    const back = Date.now();
    const gone = await page.waitForFunction(() => !document.getElementById('trouble').classList.contains('shown'), null,
      { timeout: 20000 }).then(() => true, () => false);
    check(gone, 'once the server answers the line goes by itself (after ' + ((Date.now() - back) / 1000).toFixed(1) + ' s)');
    await rightAtEnd(page, 'after 10 s of 404s');
    await context.close();
    via.stop();
  }

  {
    // Six answers stall half-way (more than the fetches at a time): each is given up and fetched
    // again.
    const via = await line(server.url);
    via.faults.mode = 'stall';
    via.faults.count = 6;
    const { context, page, open } = await phone(via);
    await open();
    await rightAtEnd(page, 'six stalled answers');
    check(via.faults.hits >= 6, 'the stalls happened (' + via.faults.hits + ')');
    await context.close();
    via.stop();
  }

  {
    // Garbage with status 200 for 3 s: none of it is used or kept; after a reload the stores
    // give every file right.
    const via = await line(server.url);
    const { context, page, open } = await phone(via);
    await open();
    await firstFrame(page);
    via.faults.mode = 'garbage';
    await sleep(3000);
    via.faults.mode = '';
    check(via.faults.hits > 0, 'garbage came for ' + via.faults.hits + ' requests');
    await rightAtEnd(page, 'garbage for 3 s');
    await page.waitForTimeout(1000);  // the last files reach the store
    const before = via.stats.requests.length;
    await page.reload();
    await firstFrame(page);
    await rightAtEnd(page, 'after a reload');
    const refetched = via.stats.requests.slice(before).filter((r) => r.path.includes('/pack/')).length;
    check(refetched === 0, 'after the reload the pack comes from the store (' + refetched + ' pack files fetched)');
    await context.close();
    via.stop();
  }

  {
    // A new build arrives while a page of the old one, a few seconds old, loads its pack on a
    // slow line: the page finds it by the changed files alone (the browser looks for no new
    // service worker meanwhile), the old build's store stays while its page runs, and the page
    // ends on one build with every file right by that build's index.
    const via = await line(server.url, { kbps: 8000 });
    const { context, page, open } = await phone(via);
    await open();
    await firstFrame(page);
    await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 30000 });
    const { old, version } = newBuild('swap');
    await page.waitForFunction((v) => window.animalsNewBuild === v, version, { timeout: 30000 })
      .catch(() => {});
    const found = await page.evaluate(() => window.animalsNewBuild);
    check(found === version, 'a page ' + 'of a few seconds finds the new build by its changed files (' + found + ')');
    await page.waitForFunction((v) => caches.has('animals-' + v), version, { timeout: 30000 });
    const stores = await page.evaluate(() => caches.keys());
    check(stores.includes('animals-' + old), 'the new build\'s worker keeps the store of the page still running (' +
      stores.join(', ') + ')');
    await page.waitForFunction((v) => window.animals && JSON.parse(new TextDecoder().decode(
      window.animals.FS.readFile('/pack/index.json'))).version === v, version, { timeout: 90000, polling: 500 })
      .catch(() => {});
    const c = await rightAtEnd(page, 'an update mid-visit');
    check(c.version === version, 'the page moved to the new build when calm (' + c.version + ')');
    const left = await page.waitForFunction((v) => caches.keys().then((k) => k.length === 1 && k[0] === 'animals-' + v &&
      k), version, { timeout: 20000 }).then((h) => h.jsonValue(), () => page.evaluate(() => caches.keys()));
    check(left.length === 1, 'once no page runs the old build its store goes (' + left.join(', ') + ')');
    await context.close();
    via.stop();
  }

  {
    // The other signs of a new build, each on a page of its own: a file longer than the index
    // says (on a page a few seconds old), a service worker updated (the browser found it), and
    // the check a page left open makes every ten minutes.
    const cases = [
      ['a file longer than the index says', 'longer', async () => {}],
      ['an updated service worker', 'none', (page) =>
        page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()))],
      ['the check every ten minutes', 'none', (page) => page.clock.fastForward('10:30')],
    ];
    for (const [sign, pack, act] of cases) {
      const via = await line(server.url, { kbps: 8000 });
      const { context, page, open } = await phone(via);
      if (pack === 'none' && sign.includes('ten minutes')) await page.clock.install();
      await open();
      await firstFrame(page);
      await page.waitForFunction(() => navigator.serviceWorker.controller, null, { timeout: 30000 });
      // What the page says when it finds a new build (it may have moved over by the time it is
      // read).
      let found = '';
      page.on('console', (m) => {
        const f = m.text().match(/^animals: build (\S+) is on the server/);
        if (f) found = f[1];
      });
      const { version } = newBuild(pack);
      await act(page);
      for (let t = 0; t < 300 && !found; t++) await sleep(100);
      check(found === version, sign + ': the page finds the new build (' + (found || 'not found in 30 s') + ')');
      await context.close();
      via.stop();
    }
  }

  {
    // A phone's day, on the page's clock (run ahead by the test).
    const via = await line(server.url);
    const { context, page, open } = await phone(via);
    await page.clock.install();
    await open();
    await firstFrame(page);
    const state = () => page.evaluate(() => ({ lock: window.animalsWakeLock(),
      audio: window.animals.SDL2 && window.animals.SDL2.audioContext && window.animals.SDL2.audioContext.state }));
    await page.touchscreen.tap(20, 400);  // beside the flags: no sound
    await page.waitForTimeout(500);
    const touched = await state();
    const hide = (hidden) => page.evaluate((hd) => {
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (hd ? 'hidden' : 'visible') });
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => hd });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await hide(true);
    await page.waitForTimeout(500);
    const hidden = await state();
    await hide(false);
    await page.waitForTimeout(500);
    const shown = await state();
    check(touched.audio === 'running' && hidden.audio === 'suspended' && shown.audio === 'running',
      'the sound stops while the page is hidden and goes on when shown (' + [touched, hidden, shown].map((x) => x.audio) + ')');
    await page.clock.fastForward('04:00');
    await page.waitForTimeout(1500);
    const at4 = (await state()).lock;
    await page.clock.fastForward('01:30');
    await page.waitForTimeout(1500);
    const at5 = (await state()).lock;
    await page.touchscreen.tap(20, 400);
    await page.waitForTimeout(500);
    const again = (await state()).lock;
    check(touched.lock && at4 && !at5 && again, 'the wake lock: held after a touch and 4 min on (' + at4 +
      '), let go after 5.5 min (' + at5 + '), taken again on a touch (' + again + ')');
    await context.close();
    via.stop();
  }

  {
    // The manifest: icons of 192 and 512 px and a maskable one (each file of that size), an id,
    // and the page's theme colour.
    const via = await line(server.url);
    const { context, page, open } = await phone(via);
    await open();
    const m = await page.evaluate(async () => {
      const man = await (await fetch('manifest.webmanifest')).json();
      const sizes = await Promise.all(man.icons.map((i) => new Promise((resolve) => {
        const img = new Image();
        img.onload = () => resolve(img.naturalWidth + 'x' + img.naturalHeight);
        img.onerror = () => resolve('none');
        img.src = i.src;
      })));
      return { man, sizes, theme: document.querySelector('meta[name=theme-color]').content };
    });
    const icons = m.man.icons.map((i, k) => i.purpose + ' ' + i.sizes + (m.sizes[k] === i.sizes ? '' : ' (file ' + m.sizes[k] + ')'));
    check(['any 192x192', 'any 512x512', 'maskable 512x512'].every((w) => icons.includes(w)) && m.man.id &&
      m.man.theme_color === m.theme, 'the manifest: ' + icons.join(', ') + '; id ' + m.man.id + '; theme ' +
      m.man.theme_color + ' (page ' + m.theme + ')');
    await context.close();
    via.stop();
  }

  {
    // No WebAssembly: a message in the browser's language, and no module fetched.
    const via = await line(server.url);
    const { context, page, open } = await phone(via, { locale: 'fr-FR', init: () => { delete window.WebAssembly; } });
    await open();
    await page.waitForTimeout(1000);
    const text = await page.evaluate(() => document.getElementById('message').textContent);
    const fetched = via.stats.requests.some((r) => r.path.includes('animals.wasm') || r.path.includes('animals.js'));
    check(/WebAssembly/.test(text) && /navigateur/.test(text) && !fetched,
      'without WebAssembly the page says so in French and fetches no module: ' + JSON.stringify(text));
    await context.close();
    via.stop();
  }
} finally {
  await browser.close();
  server.stop();
  rmSync(site, { recursive: true, force: true });
}
finish('phone test');
