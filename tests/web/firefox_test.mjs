// The web game in Debian's Firefox ESR (driven by puppeteer-core over WebDriver BiDi), on an
// upright phone's screen at pixel ratio 2.625: the first screen comes up whole and fills the
// page, a click on a flag chooses its language, a click on an animal plays its sound (the game
// plays it; a machine without a sound device never lets Firefox's audio run), and once
// the pack has arrived the page comes up again with the server gone (from the service worker's
// and the page's stores). Firefox's headless mode gives the page no WebGL: this is the game on
// its 2D canvas.
//
//   node tests/web/firefox_test.mjs [--site build-web/site] [--native build/animals] [--assets build/assets]
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { args, checks, colourCount, locate, root, serve } from './lib.mjs';

const o = args({ site: join(root, 'build-web/site'), native: join(root, 'build/animals'),
  assets: join(root, 'build/assets') });
const W = 412, H = 915, RATIO = 2.625;
const { failures, check, finish } = checks();
const began = Date.now();

const server = await serve(o.site);
const browser = await puppeteer.launch({
  browser: 'firefox', executablePath: process.env.FIREFOX || '/usr/bin/firefox-esr', headless: true,
  // Sound without a touch first (the test's clicks are no user's), and the page's language.
  extraPrefsFirefox: { 'media.autoplay.default': 0, 'media.autoplay.blocking_policy': 0, 'intl.accept_languages': 'de-DE, de' },
});
try {
  const page = await browser.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => failures.push('page error: ' + e));
  await page.setViewport({ width: W, height: H, deviceScaleFactor: RATIO });
  const firstFrame = () => page.waitForFunction(() => window.animalsFirstFrame || window.animalsStopped,
    { timeout: 60000 }).then(() => page.evaluate(() => !window.animalsStopped));
  await page.goto(server.url + '?verbose=1');
  check(await firstFrame(), 'Firefox ' + (await browser.version()) + ' shows the first frame');
  await new Promise((r) => setTimeout(r, 2500));  // the language choice comes up
  const shot = Buffer.from(await page.screenshot());
  const canvas = await page.evaluate(() => {
    const c = document.getElementById('canvas').getBoundingClientRect();
    return { w: c.width, h: c.height, pictures: JSON.parse(window.animals.UTF8ToString(window.animals._animals_stats())).picturesPending };
  });
  check(colourCount(shot) > 50 && canvas.w === W && canvas.h === H && !canvas.pictures,
    'the first screen whole over the page (' + colourCount(shot) + ' colours, canvas ' + canvas.w + 'x' + canvas.h + ')');

  const flag = locate(o.native, o.assets, ['Lng_de'], W, H).Lng_de;
  await page.mouse.click(flag.x, flag.y);
  await new Promise((r) => setTimeout(r, 2500));
  const lang = await page.evaluate(() => document.documentElement.lang);
  check(lang === 'de', 'a click on the German flag chooses German (lang ' + lang + ')');

  // The play button of the screen after the language, then the first animal's button, where the page's own scene has
  // each once it is on screen.
  const dump = (name) => page.evaluate((n) => JSON.parse(window.animals.UTF8ToString(
    window.animals.ccall('animals_dump', 'number', ['string'], [n]))), name);
  const clickOn = async (name) => {
    for (let t = 0; t < 50; t++) {
      const b = await dump(name);
      if (b && b.activeInHierarchy && b.rect) return page.mouse.click(b.rect[0] + b.rect[2] / 2, b.rect[1] + b.rect[3] / 2);
      await new Promise((r) => setTimeout(r, 200));
    }
  };
  await clickOn('ButPlay');
  await new Promise((r) => setTimeout(r, 2000));  // the catalogue's first page is built
  const mark = lines.length;
  await clickOn('Level0');
  await new Promise((r) => setTimeout(r, 600));
  const sound = await page.evaluate(() => ({ playing: window.animals._animals_sounding() === 1,
    audio: window.animals.SDL2 && window.animals.SDL2.audioContext && window.animals.SDL2.audioContext.state }));
  const played = lines.slice(mark).filter((l) => / audio_src play /.test(l));
  // The game plays it (its source plays, and the effect line comes as natively). Whether it is
  // heard is up to the browser's audio context, which a machine without a sound device (CI's)
  // never lets run: its state is told, not checked.
  check(sound.playing && played.length > 0, 'a click on an animal plays its sound (' +
    (played[0] || 'no sound').replace(/^\[[0-9.]+\] /, '') + '; the audio context ' + sound.audio + ')');

  await page.waitForFunction(() => {
    const st = JSON.parse(window.animals.UTF8ToString(window.animals._animals_stats()));
    return st.packArrived >= st.packTotal && navigator.serviceWorker.controller;
  }, { timeout: 120000, polling: 500 });
  await new Promise((r) => setTimeout(r, 2000));  // the last files reach the stores
  server.stop();
  const failedFetches = lines.length;
  await page.reload();
  check(await firstFrame(), 'with the server gone, the page still comes up');
  await new Promise((r) => setTimeout(r, 1500));
  const missing = lines.slice(failedFetches).filter((l) => l.includes('fetching'));
  check(missing.length === 0, 'with the server gone, every file of the pack is there' + (missing.length ? ': ' + missing[0] : ''));
} finally {
  await browser.close();
  server.stop();
}
console.log('(Firefox test: ' + ((Date.now() - began) / 1000).toFixed(0) + ' s)');
finish('Firefox test');
