// The family's recording when the browser's storage is nearly full (Chromium's quota override):
// the recorder says it cannot keep the take and keeps it to try again, the preferences' database
// still takes the other files (the events), nothing stored before is lost, and once there is
// room the same take is kept, stored and there after a reload. Persistent storage is asked for
// before a recording is stored.
//
//   node tests/web/storage_test.mjs [--site build-web/site]
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { args, checks, micWav, packArrived, root, serve } from './lib.mjs';

const o = args({ site: join(root, 'build-web/site') });
const { failures, check, finish } = checks();

const NO_ROOM = 'There is no room for another recording. Delete one first.';
const KEPT = 'Kept: the game now says this name in your voice.';

const wav = join(mkdtempSync(join(tmpdir(), 'animals-mic-')), 'mic.wav');
micWav(wav);
const server = await serve(o.site);
const origin = new URL(server.url).origin;
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
    '--autoplay-policy=no-user-gesture-required', '--use-fake-device-for-media-stream',
    '--use-file-for-fake-audio-capture=' + wav, '--use-fake-ui-for-media-stream'],
});

// A page of a fresh profile, with what it logs, its persistence requests counted, and the
// recorder's controls within reach.
async function open() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 720 }, hasTouch: true,
    permissions: ['microphone'] });
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => failures.push('page error: ' + e));
  await page.addInitScript(() => {
    window.persistAsked = 0;
    if (navigator.storage && navigator.storage.persist) {
      const real = navigator.storage.persist.bind(navigator.storage);
      navigator.storage.persist = () => { window.persistAsked++; return real(); };
    }
  });
  const dump = (name) => page.evaluate((n) => JSON.parse(window.animals.UTF8ToString(
    window.animals.ccall('animals_dump', 'number', ['string'], [n]))), name);
  const tapOn = async (name, wait = 500) => {
    const r = (await dump(name)).rect;
    await page.touchscreen.tap(r[0] + r[2] / 2, r[1] + r[3] / 2);
    await page.waitForTimeout(wait);
  };
  const quota = (bytes) => cdp.send('Storage.overrideQuotaForOrigin',
    bytes === null ? { origin } : { origin, quotaSize: bytes });
  const go = async () => {
    await page.goto(server.url + '?verbose=1');
    await page.waitForFunction(() => window.animalsFirstFrame || window.animalsStopped, null, { timeout: 60000 });
  };
  // The English card of animal 3 with its recorder open behind the gate.
  const openRecorder = async () => {
    await page.waitForTimeout(3500);
    await tapOn('Lng_en', 2500);
    await tapOn('Level3', 700);
    await tapOn('Level3', 700);
    await tapOn('ButVoice');
    const sum = ((await dump('GateSum')).text || '').match(/(\d+)\s*\+\s*(\d+)/);
    if (sum) for (const d of String(Number(sum[1]) + Number(sum[2]))) await tapOn('GateKey' + d, 400);
    if (sum) await tapOn('GateOk', 400);
  };
  const status = async () => (await dump('VoiceStatus')).text;
  // What the preferences' database holds: its keys.
  const stored = () => page.evaluate(() => new Promise((resolve) => {
    const req = indexedDB.open('/prefs');
    req.onsuccess = () => {
      const db = req.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return resolve([]);
      const keys = db.transaction(['FILE_DATA'], 'readonly').objectStore('FILE_DATA').getAllKeys();
      keys.onsuccess = () => { resolve(keys.result); db.close(); };
      keys.onerror = () => resolve([]);
    };
    req.onerror = () => resolve([]);
  }));
  const recordings = (keys) => keys.filter((k) => /^\/prefs\/voices\/[^~].*\.wav$/.test(k));
  return { context, page, lines, dump, tapOn, quota, go, openRecorder, status, stored, recordings };
}

try {
  // The quota: what the pack and the page already use and a little more (the events fit, the
  // recording does not), 60,000 bytes (what the pack's cache leaves of it may hold the events or
  // not), and one byte (nothing fits).
  const cases = [
    { name: 'nearly full: the pack fits and the recording does not', nearlyFull: true, eventsStored: true },
    { name: '60,000 bytes', bytes: 60000, eventsStored: null, retry: true },
    { name: 'one byte', bytes: 1, eventsStored: false },
  ];
  for (const c of cases) {
    console.log('-- ' + c.name);
    const p = await open();
    if (c.bytes) await p.quota(c.bytes);
    await p.go();
    if (c.nearlyFull) {
      await packArrived(p.page);
      await p.page.waitForTimeout(1500);  // the pack's files kept in the site's cache
      const usage = await p.page.evaluate(() => navigator.storage.estimate().then((e) => e.usage));
      await p.quota(usage + 30000);
    }
    await p.openRecorder();
    check((await p.dump('Pn_Voice')).activeInHierarchy, 'the recorder opens');
    await p.tapOn('ButVoiceRecord', 2500);
    await p.tapOn('ButVoiceStop', 800);
    const mark = p.lines.length;
    await p.tapOn('ButVoiceKeep', 2500);
    check(await p.status() === NO_ROOM, 'the recorder says there is no room: ' + await p.status());
    check((await p.dump('ButVoiceKeep')).activeInHierarchy, 'the take stays, to keep it later');
    const keys = await p.stored();
    check(p.recordings(keys).length === 0, 'no recording counts as kept: ' + JSON.stringify(keys));
    if (c.eventsStored !== null) {
      check(keys.includes('/prefs/analytics.jsonl') === c.eventsStored,
        (c.eventsStored ? 'the events are still stored' : 'nothing fits') + ': ' + JSON.stringify(keys));
    }
    check(p.lines.slice(mark).some((l) => /not stored.*QuotaExceeded/.test(l)), 'the refusal is logged');
    check(await p.page.evaluate(() => window.persistAsked) >= 1, 'persistent storage was asked for');
    if (c.retry) {
      await p.quota(null);  // room again: the same take is kept
      await p.tapOn('ButVoiceKeep', 2500);
      check(await p.status() === KEPT, 'kept once there is room: ' + await p.status());
      const kept = p.recordings(await p.stored());
      check(kept.length === 1, 'the recording is stored: ' + JSON.stringify(kept));
      check((await p.stored()).includes('/prefs/analytics.jsonl'), 'beside the events');
      await p.page.reload();
      await p.page.waitForFunction(() => window.animalsFirstFrame, null, { timeout: 60000 });
      const after = await p.page.evaluate(() => {
        try { return window.animals.FS.readdir('/prefs/voices').filter((f) => /\.wav$/.test(f) && !f.startsWith('~')); } catch (e) { return []; }
      });
      check(after.length === 1 && kept[0].endsWith(after[0]), 'and there after a reload: ' + JSON.stringify(after));
    }
    await p.context.close();
  }
} finally {
  await browser.close();
  server.stop();
}
finish('storage test');
