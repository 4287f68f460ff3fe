// Shared by the browser test and the benchmark: the site served on 127.0.0.1, Debian's Chromium
// driven by playwright-core, where the game's objects land on the canvas (asked of the native
// headless runner, which lays the scene out for the same screen), and PNG pixels read back.
import { spawn, execFileSync } from 'node:child_process';
import http from 'node:http';
import { readFileSync, writeFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

export const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');

export function args(defaults) {
  const out = { ...defaults };
  const a = process.argv.slice(2);
  for (let i = 0; i < a.length; i += 2) out[a[i].replace(/^--/, '')] = a[i + 1];
  return out;
}

// A test's checks: each printed as it is made ("ok" or "FAIL" and what it checks), the failures
// kept (a test may add its own, such as the page's errors), and at the end the test's verdict,
// with the exit status 1 when anything failed.
export function checks() {
  const failures = [];
  const check = (ok, what) => {
    console.log((ok ? 'ok   ' : 'FAIL ') + what);
    if (!ok) failures.push(what);
  };
  const finish = (name) => {
    if (failures.length) {
      console.log(failures.length + ' failed');
      process.exit(1);
    }
    console.log(name + ' passed');
  };
  return { failures, check, finish };
}

// Starts src/web/serve.py on a free port (or on WEB_TEST_PORT, on a machine whose ports are
// shared out, and the ports after it for the servers started after it); resolves to { url, stop }.
let served = 0;
export function serve(site) {
  return new Promise((resolve, reject) => {
    const port = process.env.WEB_TEST_PORT ? String(Number(process.env.WEB_TEST_PORT) + served++) : '0';
    const p = spawn('/usr/bin/python3', [join(root, 'src/web/serve.py'), '--root', site, '--port', port],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    // The server goes with this process, however it ends.
    process.on('exit', () => p.kill());
    let text = '';
    p.stdout.on('data', (d) => {
      text += d;
      const m = text.match(/http:\/\/127\.0\.0\.1:(\d+)\//);
      if (m) resolve({ url: m[0], stop: () => p.kill() });
    });
    p.on('exit', (code) => reject(new Error('the server ended (' + code + ')')));
  });
}

export async function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader',
      '--autoplay-policy=no-user-gesture-required'],
  });
}

// Window pixels of the named objects for a screen of w x h, after `script` (headless commands).
export function locate(native, assets, names, w, h, script = '') {
  const cmds = script + names.map((n) => 'dump ' + n + '\n').join('');
  const out = execFileSync(native, ['--headless', '--assets', assets, '--screen', `${w}x${h}`],
    { input: cmds }).toString();
  const found = {};
  for (const line of out.split('\n')) {
    if (!line.startsWith('{')) continue;
    const o = JSON.parse(line);
    // The centre of its rectangle on that screen, laid out as the page lays it out.
    if (o.rect) found[o.name] = { x: o.rect[0] + o.rect[2] / 2, y: o.rect[1] + o.rect[3] / 2 };
  }
  return found;
}

// The effect lines the native runner prints for `script`, each with its time.
export function nativeEffects(native, assets, script, w, h) {
  const out = execFileSync(native, ['--headless', '--assets', assets, '--screen', `${w}x${h}`],
    { input: script }).toString();
  return out.split('\n').filter((l) => l.startsWith('[')).map((l) => {
    const m = l.match(/^\[([0-9.]+)\] (.*)$/);
    return { t: parseFloat(m[1]), line: m[2] };
  });
}

// RGBA pixels of a PNG (8-bit RGB or RGBA, not interlaced: what Chromium's screenshots are).
export function pngPixels(buf) {
  let pos = 8, w = 0, h = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), kind = buf.toString('ascii', pos + 4, pos + 8);
    const body = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') { w = body.readUInt32BE(0); h = body.readUInt32BE(4); type = body[9]; }
    if (kind === 'IDAT') idat.push(body);
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3, stride = w * bpp;
  const raw = inflateSync(Buffer.concat(idat));
  const px = Buffer.alloc(w * h * 4);
  const prev = Buffer.alloc(stride), cur = Buffer.alloc(stride);
  for (let y = 0; y < h; y++) {
    const f = raw[y * (stride + 1)];
    raw.copy(cur, 0, y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = cur[i];
      if (f === 1) v += a; else if (f === 2) v += b; else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      cur[i] = v & 255;
    }
    cur.copy(prev);
    for (let x = 0; x < w; x++) {
      px[(y * w + x) * 4] = cur[x * bpp]; px[(y * w + x) * 4 + 1] = cur[x * bpp + 1];
      px[(y * w + x) * 4 + 2] = cur[x * bpp + 2]; px[(y * w + x) * 4 + 3] = bpp === 4 ? cur[x * bpp + 3] : 255;
    }
  }
  return { w, h, px };
}

// How many distinct colours (quantised) a picture has: a blank canvas has one or two.
export function colourCount(png) {
  const { px } = pngPixels(png);
  const seen = new Set();
  for (let i = 0; i < px.length; i += 4 * 7) seen.add((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | (px[i + 2] >> 4));
  return seen.size;
}

// The share of pixels that differ clearly between two pictures of the same size.
export function differs(a, b) {
  const pa = pngPixels(a).px, pb = pngPixels(b).px;
  let n = 0;
  for (let i = 0; i < pa.length; i += 4)
    if (Math.abs(pa[i] - pb[i]) + Math.abs(pa[i + 1] - pb[i + 1]) + Math.abs(pa[i + 2] - pb[i + 2]) > 60) n++;
  return n / (pa.length / 4);
}

// A line between the browser and the server, shared by every request (the page's and the
// service worker's), as a phone has one: `kbps` kilobits a second in all (0: as fast as it
// goes) and `latencyMs` before each answer starts. It can also go wrong on purpose for the
// requests whose path `faults.match` accepts: `faults.mode` is 'down' (the connection is cut at
// once), 'missing' (404 at once), 'stall' (half the answer, then nothing), 'garbage' (status 200
// with other bytes of the right length) or '' (as the server answers); `faults.count` (if set) ends the fault after
// that many requests. Resolves to { url, faults, stop, stats: { bytes (sent so far), requests:
// [{ path, mode, at, status, bytes }] } }.
export function line(target, { kbps = 0, latencyMs = 0 } = {}) {
  const faults = { mode: '', match: (p) => p.includes('/pack/'), count: 0, hits: 0 };
  const stats = { bytes: 0, requests: [] };
  const up = new URL(target);
  // Bytes leave in slices, as fast as the line's rate allows, in the order they were queued.
  const slice = 4096;
  let queue = Promise.resolve();
  let lineFree = 0;
  const send = (res, chunk) => {
    queue = queue.then(async () => {
      for (let at = 0; at < chunk.length; at += slice) {
        const part = chunk.subarray(at, at + slice);
        if (kbps > 0) {
          const now = Date.now();
          const start = Math.max(now, lineFree);
          lineFree = start + (part.length * 8) / kbps;
          if (lineFree - now > 1) await new Promise((r) => setTimeout(r, lineFree - now));
        }
        if (res.destroyed) return;
        res.write(part);
        stats.bytes += part.length;
      }
    });
    return queue;
  };
  const server = http.createServer((req, res) => {
    const path = req.url;
    let mode = '';
    if (faults.mode && faults.match(path)) {
      mode = faults.mode;
      faults.hits++;
      if (faults.count && faults.hits >= faults.count) faults.mode = '';
    }
    const entry = { path, mode, at: Date.now(), status: 0, bytes: 0 };
    stats.requests.push(entry);
    if (mode === 'down') {
      req.socket.destroy();
      return;
    }
    if (mode === 'missing') {
      entry.status = 404;
      res.writeHead(404, { 'content-type': 'text/plain', 'content-length': '10' });
      res.end('not found\n');
      return;
    }
    const headers = { ...req.headers, host: up.host };
    if (mode === 'garbage') headers['accept-encoding'] = 'identity';
    const fwd = http.request({ host: up.hostname, port: up.port, path, method: req.method, headers }, (ans) => {
      const parts = [];
      ans.on('data', (d) => parts.push(d));
      ans.on('end', async () => {
        let body = Buffer.concat(parts);
        const h = { ...ans.headers };
        if (mode === 'garbage' && ans.statusCode === 200) {
          body = Buffer.from(body.map((_, i) => (i * 7919 + 13) & 255));
          delete h.etag;
          delete h['last-modified'];
        }
        h['content-length'] = String(body.length);
        entry.status = ans.statusCode;
        entry.bytes = body.length;
        await new Promise((r) => setTimeout(r, latencyMs));
        if (res.destroyed) return;
        res.writeHead(ans.statusCode, h);
        if (mode === 'stall') {
          // Half of it, then the line goes quiet (the connection stays open).
          await send(res, body.subarray(0, body.length >> 1));
          return;
        }
        await send(res, body);
        res.end();
      });
    });
    fwd.on('error', () => res.destroy());
    req.pipe(fwd);
  });
  server.keepAliveTimeout = 60000;
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => {
      const url = `http://127.0.0.1:${server.address().port}/`;
      process.on('exit', () => server.close());
      resolve({ url, faults, stats, stop: () => { server.closeAllConnections(); server.close(); } });
    });
  });
}

// The phone the tests and the benchmark play on: an upright phone with touch.
export const PHONE = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2.625, hasTouch: true,
  isMobile: true };

// Every file of the page's pack checked in the page against its index: { files, wrong: [paths] }.
export function packCheck(page) {
  return page.evaluate(async () => {
    const FS = window.animals.FS;
    const index = JSON.parse(new TextDecoder().decode(FS.readFile('/pack/index.json')));
    const wrong = [];
    for (const f of index.files) {
      let data = null;
      try { data = FS.readFile('/pack/' + f.path); } catch (e) { /* missing */ }
      const hex = data && Array.from(new Uint8Array(await crypto.subtle.digest('SHA-256', data)),
        (b) => b.toString(16).padStart(2, '0')).join('');
      if (!data || data.length !== f.bytes || !hex.startsWith(f.sha256)) wrong.push(f.path);
    }
    return { files: index.files.length, version: index.version, wrong };
  });
}

// Waits until the page's pack has arrived whole.
export function packArrived(page, timeout = 120000) {
  return page.waitForFunction(() => {
    if (!window.animals) return false;
    const st = JSON.parse(window.animals.UTF8ToString(window.animals._animals_stats()));
    return st.packTotal > 0 && st.packArrived >= st.packTotal;
  }, null, { timeout, polling: 250 });
}

// What the microphone hears: a wavering tone of a second between quiet stretches, 16-bit mono.
export function micWav(file) {
  const rate = 48000, n = rate * 3;
  const b = Buffer.alloc(44 + 2 * n);
  b.write('RIFF', 0); b.writeUInt32LE(36 + 2 * n, 4); b.write('WAVEfmt ', 8);
  b.writeUInt32LE(16, 16); b.writeUInt16LE(1, 20); b.writeUInt16LE(1, 22);
  b.writeUInt32LE(rate, 24); b.writeUInt32LE(2 * rate, 28); b.writeUInt16LE(2, 32);
  b.writeUInt16LE(16, 34); b.write('data', 36); b.writeUInt32LE(2 * n, 40);
  for (let i = 0; i < n; i++) {
    const t = i / rate;
    const v = t > 0.5 && t < 1.5 ? 0.3 * Math.sin(2 * Math.PI * 200 * t) * (0.7 + 0.3 * Math.sin(2 * Math.PI * 3 * t)) : 0;
    b.writeInt16LE(Math.round(v * 32767), 44 + 2 * i);
  }
  writeFileSync(file, b);
}
