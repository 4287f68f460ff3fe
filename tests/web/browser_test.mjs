// The web game in Debian's Chromium: the served page comes up, a tap on a flag, a mouse click on
// an animal, a second click and the browser's back each have the effects the native game has
// (the lines ?verbose=1 logs, as the desktop's --verbose prints them), the canvas shows the
// game, no sound device is opened before the first touch, a reload keeps the stored
// preferences, and once visited the game plays offline.
//
//   node tests/web/browser_test.mjs [--site build-web/site] [--native build/animals] [--assets build/assets]
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { args, checks, colourCount, differs, launch, locate, nativeEffects, root, serve } from './lib.mjs';

const o = args({ site: join(root, 'build-web/site'), native: join(root, 'build/animals'),
  assets: join(root, 'build/assets') });
const W = 1280, H = 720;
const { failures, check, finish } = checks();

const server = await serve(o.site);
const browser = await launch();
try {
  const context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true });
  // Every audio context the page makes is counted: the sound device is opened by the first touch,
  // not at start-up (where no browser lets it play anyway).
  await context.addInitScript(() => {
    window.animalsAudioContexts = 0;
    for (const name of ['AudioContext', 'webkitAudioContext']) {
      const Real = window[name];
      if (Real) window[name] = class extends Real {
        constructor(...a) { super(...a); window.animalsAudioContexts++; }
      };
    }
  });
  const audioContexts = () => page.evaluate(() => window.animalsAudioContexts);
  const page = await context.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => failures.push('page error: ' + e));
  const effectsSince = (mark) => lines.slice(mark).filter((l) => l.startsWith('['))
    .map((l) => l.replace(/^\[[0-9.]+\] /, ''));
  const firstFrame = () => page.waitForFunction(() => window.animalsFirstFrame || window.animalsStopped,
    null, { timeout: 60000 }).then(() => page.evaluate(() => !window.animalsStopped));

  await page.goto(server.url + '?verbose=1');
  check(await firstFrame(), 'the page shows its first frame');
  await page.waitForTimeout(3500);  // start-up settles, as `wait 3` does natively

  // The same steps natively, on the simulated clock: what each step must have done. Which of an
  // animal's sounds plays is chosen at random: clip numbers are left out of the comparison. When
  // a sound ends is a matter of the real clock (a frame that comes late finds a short clip over
  // before the game starts it again): the ends are left out too; every start must match.
  const script = 'wait 3\nclick Lng_en\nwait 2\nclick Level0\nwait 2\nkey back\nwait 2\nkey back\nwait 2\n' +
    'click Level1\nwait 2\n';
  const norm = (l) => l.replace(/(Music\/[^ ]*?)\d+$/, '$1#');
  const expected = nativeEffects(o.native, o.assets, script, W, H);
  const timed = (l) => / end$/.test(l);
  const between = (a, b) => expected.filter((e) => e.t >= a && e.t < b && !timed(e.line))
    .map((e) => norm(e.line));
  const flag = locate(o.native, o.assets, ['Lng_en'], W, H).Lng_en;
  const at = locate(o.native, o.assets, ['Level0', 'Level1', 'buttonrate'], W, H, 'wait 3\nclick Lng_en\nwait 2\n');
  const rate = locate(o.native, o.assets, ['ButtonRate'], W, H, 'wait 3\nclick Lng_en\nwait 2\nclick buttonrate\nwait 1\n').ButtonRate;
  const shot = () => page.locator('#canvas').screenshot();
  let before = null;
  // The back key opens the exit panel and closes it again; each leaves no effect line, so the
  // picture shows it: a large part of the canvas changes, then changes back.
  const backOpens = async () => { before = await shot(); await page.goBack(); };
  const backCloses = async () => { await page.goBack(); };

  let contextsBefore = -1;
  const steps = [
    ['a tap on the English flag', async () => {
      contextsBefore = await audioContexts();
      await page.touchscreen.tap(flag.x, flag.y);
    }, between(3, 5)],
    ['a click on the first animal', () => page.mouse.click(at.Level0.x, at.Level0.y), between(5, 7)],
    ['the browser\'s back', backOpens, between(7, 9)],
    ['the browser\'s back again', backCloses, between(9, 11)],
    ['a tap on the next animal', () => page.touchscreen.tap(at.Level1.x, at.Level1.y), between(11, 13)],
  ];
  const changed = [];
  for (const [what, act, want] of steps) {
    const mark = lines.length;
    await act();
    await page.waitForTimeout(2000);
    if (act === backOpens || act === backCloses) changed.push(differs(before, await shot()));
    const got = effectsSince(mark).filter((l) => !timed(l)).map(norm);
    const same = JSON.stringify(got) === JSON.stringify(want);
    check(same, what + ': ' + (same ? want.length + ' effects as natively'
      : '\n  native: ' + JSON.stringify(want) + '\n  web:    ' + JSON.stringify(got)));
  }
  check(expected.length > 10 && between(11, 13).length > 0, 'the native run had effects to compare');
  const contextsAfter = await audioContexts();
  check(contextsBefore === 0 && contextsAfter === 1, 'no sound device before the first touch, one from it on (' +
    contextsBefore + ' audio contexts before it, ' + contextsAfter + ' after the steps)');
  check(changed[0] > 0.15 && changed[1] < 0.05, 'back opens the exit panel and closes it (' +
    changed.map((c) => (100 * c).toFixed(0) + '%').join(', ') + ' of the canvas changed)');

  // A preference: the rating choice (the rating panel, its rate button, then the grown-ups' gate
  // answered on its keys: the sum is read from the page's scene).
  const dump = (name) => page.evaluate((n) => JSON.parse(window.animals.UTF8ToString(
    window.animals.ccall('animals_dump', 'number', ['string'], [n]))), name);
  const onCanvas = async (name) => {
    const o = await dump(name);  // its rectangle on the page's canvas
    return { x: o.rect[0] + o.rect[2] / 2, y: o.rect[1] + o.rect[3] / 2 };
  };
  const tapOn = async (name) => {
    const p = await onCanvas(name);
    await page.touchscreen.tap(p.x, p.y);
    await page.waitForTimeout(400);
  };
  await tapOn('buttonrate');
  await tapOn('ButtonRate');
  const sum = ((await dump('GateSum')).text || '').match(/(\d+)\s*\+\s*(\d+)/);
  check(sum !== null, 'the grown-ups\' gate shows a sum: ' + JSON.stringify((await dump('GateSum')).text));
  if (sum) for (const d of String(Number(sum[1]) + Number(sum[2]))) await tapOn('GateKey' + d);
  if (sum) await tapOn('GateOk');

  const colours = colourCount(await page.locator('#canvas').screenshot());
  check(colours > 50, 'the canvas shows the game (' + colours + ' colours)');

  const prefs = () => page.evaluate(() => {
    try { return new TextDecoder().decode(window.animals.FS.readFile('/prefs/prefs.json')); } catch (e) { return ''; }
  });
  await page.waitForTimeout(500);  // the preferences reach IndexedDB
  const stored = await prefs();
  check(/"rate": *1/.test(stored), 'the rating choice was stored: ' + stored.replace(/\s+/g, ' '));
  await page.reload();
  check(await firstFrame(), 'the reloaded page shows its first frame');
  const after = await prefs();
  check(after === stored, 'a reload keeps it: ' + after.replace(/\s+/g, ' '));

  // The child lock is kept too: a long press locks the game, and the next visit starts locked.
  await page.waitForTimeout(3500);  // start-up settles
  await tapOn('Lng_en');
  await page.waitForTimeout(2000);
  const lock = await onCanvas('LockButton');
  await page.mouse.move(lock.x, lock.y);
  await page.mouse.down();
  await page.waitForTimeout(2000);
  await page.mouse.up();
  await page.waitForTimeout(800);  // the preferences reach IndexedDB
  check(!(await dump('Pn_Block')).active, 'a long press on the lock locks the game');
  const locked = await prefs();
  check(/"lock": *1/.test(locked), 'the lock was stored: ' + locked.replace(/\s+/g, ' '));
  await page.reload();
  check(await firstFrame(), 'the page comes up again');
  check(!(await dump('Pn_Block')).active, 'a game locked when it was left starts locked');

  // Offline: once the pack has arrived, the page comes up again with no server.
  await page.waitForFunction(() => {
    const st = JSON.parse(window.animals.UTF8ToString(window.animals._animals_stats()));
    return st.packArrived >= st.packTotal;
  }, null, { timeout: 120000 });
  await page.waitForTimeout(2000);  // the service worker stores what it had not seen
  server.stop();
  await context.setOffline(true);
  const failedFetches = lines.length;
  await page.reload();
  check(await firstFrame(), 'offline, the page still comes up');
  await page.waitForTimeout(1500);
  const missing = lines.slice(failedFetches).filter((l) => l.includes('fetching'));
  check(missing.length === 0, 'offline, every file of the pack is there' + (missing.length ? ': ' + missing[0] : ''));
} finally {
  await browser.close();
  server.stop();
}
finish('browser test');
