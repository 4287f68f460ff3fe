// The game drawn without WebGL (a blocklisted GPU, hardware acceleration off: the browser gives
// the page no WebGL context and SDL falls back to its software renderer on a 2D canvas), on an
// upright phone at pixel ratios 1, 2 and 2.625: the picture fills the page as the WebGL one does
// (the two screenshots, averaged over blocks of the page, agree) and a tap on a flag chooses its
// language. (Firefox's headless mode has no WebGL: firefox_test.mjs plays this path there.)
//
//   node tests/web/canvas_test.mjs [--site build-web/site] [--native build/animals] [--assets build/assets]
import { join } from 'node:path';
import { args, checks, launch, locate, pngPixels, root, serve } from './lib.mjs';

const o = args({ site: join(root, 'build-web/site'), native: join(root, 'build/animals'),
  assets: join(root, 'build/assets') });
const W = 412, H = 915;
const { failures, check, finish } = checks();

// The page gets no WebGL context, as where the browser refuses one.
function noWebGL() {
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    return /webgl/.test(kind) ? null : get.call(this, kind, ...rest);
  };
}

// The mean colour of each block of `block` x `block` page pixels of a screenshot taken at
// `ratio` device pixels per page pixel.
function blocks(png, ratio, block) {
  const { w, h, px } = pngPixels(png);
  const side = Math.round(block * ratio);
  const out = [];
  for (let by = 0; by + side <= h; by += side) {
    for (let bx = 0; bx + side <= w; bx += side) {
      const sum = [0, 0, 0];
      for (let y = by; y < by + side; y++)
        for (let x = bx; x < bx + side; x++)
          for (let c = 0; c < 3; c++) sum[c] += px[(y * w + x) * 4 + c];
      out.push(sum.map((v) => v / (side * side)));
    }
  }
  return out;
}

// The share of blocks whose mean colours differ clearly.
function blocksDiffer(a, b) {
  let n = 0;
  for (let i = 0; i < Math.min(a.length, b.length); i++)
    if (Math.abs(a[i][0] - b[i][0]) + Math.abs(a[i][1] - b[i][1]) + Math.abs(a[i][2] - b[i][2]) > 45) n++;
  return n / Math.max(a.length, b.length);
}

const server = await serve(o.site);
const browser = await launch();
try {
  const flag = locate(o.native, o.assets, ['Lng_de'], W, H).Lng_de;
  for (const ratio of [1, 2, 2.625]) {
    const shots = {};
    let lang = '', canvas = null;
    for (const gl of [true, false]) {
      const context = await browser.newContext({ viewport: { width: W, height: H }, deviceScaleFactor: ratio,
        hasTouch: true, isMobile: true });
      if (!gl) await context.addInitScript(noWebGL);
      const page = await context.newPage();
      page.on('pageerror', (e) => failures.push('page error: ' + e));
      await page.goto(server.url);
      await page.waitForFunction(() => window.animalsFirstFrame || window.animalsStopped, null, { timeout: 60000 });
      await page.waitForTimeout(2500);  // the language choice comes up
      shots[gl] = await page.screenshot();
      if (!gl) {
        canvas = await page.evaluate(() => {
          const c = document.getElementById('canvas');
          return { w: c.width, h: c.height, gl: !!window.animals.GL && !!window.animals.GL.currentContext };
        });
        await page.touchscreen.tap(flag.x, flag.y);
        await page.waitForTimeout(800);
        lang = await page.evaluate(() => document.documentElement.lang);
      }
      await context.close();
    }
    const share = blocksDiffer(blocks(shots[true], ratio, 12), blocks(shots[false], ratio, 12));
    // The software renderer draws at the page's pixels and the browser stretches its picture, so
    // that texts come out a little bolder than WebGL draws them at the screen's own pixels; a
    // picture in a corner of the page (the fault this catches) differs over most of it.
    check(!canvas.gl && share < 0.1, `at ratio ${ratio} without WebGL the page shows what it shows with WebGL ` +
      `(${(100 * share).toFixed(1)} % of its blocks differ; the 2D canvas ${canvas.w}x${canvas.h})`);
    check(lang === 'de', `at ratio ${ratio} without WebGL a tap on the German flag chooses German (lang ${lang})`);
  }
} finally {
  await browser.close();
  server.stop();
}
finish('canvas test');
