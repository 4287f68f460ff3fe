// The family's own voice in Debian's Chromium: the page asks for the microphone only when a
// grown-up starts recording (Chromium's fake capture device plays a WAV file as what the
// microphone hears), the kept takes (a name and the praise) are stored in IndexedDB beside the
// preferences, and after a reload the card speaks the family's clip and the recorder plays the
// family's praise; a page refused the microphone says so.
//
//   node tests/web/voice_test.mjs [--site build-web/site]
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { args, checks, micWav, root, serve } from './lib.mjs';

const o = args({ site: join(root, 'build-web/site') });
const W = 1280, H = 720;
const { failures, check, finish } = checks();

const wav = join(mkdtempSync(join(tmpdir(), 'animals-mic-')), 'mic.wav');
micWav(wav);
const server = await serve(o.site);
// `allowed`: the microphone is granted when asked for; otherwise the page is refused it.
const launch = (allowed) => chromium.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
    '--autoplay-policy=no-user-gesture-required', '--use-fake-device-for-media-stream',
    '--use-file-for-fake-audio-capture=' + wav].concat(allowed ? ['--use-fake-ui-for-media-stream'] : []),
});
let browser = await launch(true);
const pageOf = async (allowed) => {
  const context = await browser.newContext({ viewport: { width: W, height: H }, hasTouch: true,
    permissions: allowed ? ['microphone'] : [] });
  return context.newPage();
};
try {
  let page = await pageOf(true);
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => failures.push('page error: ' + e));
  // The page's own getUserMedia calls, counted: the game must make none before recording.
  await page.addInitScript(() => {
    window.micAsked = 0;
    const real = navigator.mediaDevices.getUserMedia.bind(navigator.mediaDevices);
    navigator.mediaDevices.getUserMedia = (c) => { window.micAsked++; return real(c); };
  });
  const firstFrame = () => page.waitForFunction(() => window.animalsFirstFrame || window.animalsStopped,
    null, { timeout: 60000 }).then(() => page.evaluate(() => !window.animalsStopped));
  const dump = (name) => page.evaluate((n) => JSON.parse(window.animals.UTF8ToString(
    window.animals.ccall('animals_dump', 'number', ['string'], [n]))), name);
  const tapOn = async (name, wait = 500) => {
    const r = (await dump(name)).rect;
    await page.touchscreen.tap(r[0] + r[2] / 2, r[1] + r[3] / 2);
    await page.waitForTimeout(wait);
  };
  const openCard = async () => {
    await page.waitForTimeout(3500);
    await tapOn('Lng_en', 2500);
    await tapOn('Level3', 700);
    await tapOn('Level3', 700);
  };
  const voices = () => page.evaluate(() => {
    try { return window.animals.FS.readdir('/prefs/voices').filter((f) => !f.startsWith('.') && !f.startsWith('~')); } catch (e) { return []; }
  });
  const saw = (re, mark = 0) => lines.slice(mark).some((l) => re.test(l));

  await page.goto(server.url + '?verbose=1');
  check(await firstFrame(), 'the page shows its first frame');
  await openCard();
  await tapOn('ButVoice');
  const sum = ((await dump('GateSum')).text || '').match(/(\d+)\s*\+\s*(\d+)/);
  check(sum !== null, 'the microphone button asks a grown-up first');
  if (sum) for (const d of String(Number(sum[1]) + Number(sum[2]))) await tapOn('GateKey' + d, 400);
  if (sum) await tapOn('GateOk', 400);
  check((await dump('Pn_Voice')).activeInHierarchy, 'the recorder opens once the gate is passed');
  check(await page.evaluate(() => window.micAsked) === 0, 'no microphone asked for before recording');
  await tapOn('ButVoiceRecord', 3000);
  check(await page.evaluate(() => window.micAsked) === 1, 'the microphone is asked for when recording starts');
  check(saw(/mic open$/), 'the microphone opens');
  await tapOn('ButVoiceStop', 800);
  check(saw(/mic close$/), 'and closes when the recording stops');
  const status = (await dump('VoiceStatus')).text;
  check(status === 'Listen to it, then keep it or throw it away.', 'a take was heard: ' + status);
  await tapOn('ButVoiceKeep', 1500);  // kept, and stored in IndexedDB
  const names = await voices();
  check(names.length === 1 && /\.en\.\d+\.wav$/.test(names[0]), 'the recording is kept: ' + JSON.stringify(names));
  // The next word is the praise: recorded and kept the same way.
  await tapOn('ButVoiceNextWord');
  check(/^Well done! · English$/.test((await dump('VoiceName')).text), 'the recorder steps to the praise');
  await tapOn('ButVoiceRecord', 3000);
  await tapOn('ButVoiceStop', 800);
  await tapOn('ButVoiceKeep', 1500);
  const kept = await voices();
  check(kept.length === 2 && kept.some((f) => /^praise\.en\.\d+\.wav$/.test(f)),
    'the praise is kept beside the name: ' + JSON.stringify(kept));
  await tapOn('Pn_Voice_Close');

  await page.reload();
  check(await firstFrame(), 'the reloaded page shows its first frame');
  check(JSON.stringify(await voices()) === JSON.stringify(kept), 'a reload keeps the recording');
  await openCard();
  const mark = lines.length;
  await tapOn('PnAnimal_Image', 600);
  await tapOn('PnAnimal_Image', 600);
  check(saw(/music_src play voices\/\S+\.en$/, mark), 'the card speaks the family\'s clip: ' +
    JSON.stringify(lines.slice(mark).filter((l) => /music_src play/.test(l))));
  // The recorder shows both in the family's voice, and the praise plays from the stored file.
  await tapOn('ButVoice');
  const sum3 = ((await dump('GateSum')).text || '').match(/(\d+)\s*\+\s*(\d+)/);
  if (sum3) for (const d of String(Number(sum3[1]) + Number(sum3[2]))) await tapOn('GateKey' + d, 400);
  if (sum3) await tapOn('GateOk', 400);
  const words = (await dump('VoiceWords')).text || '';
  check((words.match(/\u2713/g) || []).length === 2 && words.includes('\u2713 Well done!'),
    'the recorder ticks the name and the praise: ' + words);
  await tapOn('ButVoiceNextWord');
  const praiseMark = lines.length;
  await tapOn('ButVoiceListen', 800);
  check(saw(/music_src play voices\/praise\.en$/, praiseMark), 'the kept praise plays after the reload');
  await tapOn('Pn_Voice_Close');

  // Refused: the recorder says so, and the microphone is closed again.
  await browser.close();
  browser = await launch(false);
  page = await pageOf(false);
  page.on('console', (m) => lines.push(m.text()));
  await page.goto(server.url + '?verbose=1');
  check(await firstFrame(), 'a page without the microphone comes up');
  await openCard();
  const refusedMark = lines.length;
  await tapOn('ButVoice');
  const sum2 = ((await dump('GateSum')).text || '').match(/(\d+)\s*\+\s*(\d+)/);
  if (sum2) for (const d of String(Number(sum2[1]) + Number(sum2[2]))) await tapOn('GateKey' + d, 400);
  if (sum2) await tapOn('GateOk', 400);
  await tapOn('ButVoiceRecord', 2500);
  const refused = (await dump('VoiceStatus')).text;
  check(refused === 'The microphone may not be used. Allow it and try again.', 'refused, it says so: ' + refused);
  check(saw(/mic close$/, refusedMark), 'and the microphone is closed');
} finally {
  await browser.close();
  server.stop();
}
finish('voice test');
