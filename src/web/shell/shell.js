// The page's shell around the game module. Before the module arrives it shows the game's picture,
// name and a moving bar in the browser's language (or says why the game cannot run here); then
// it starts the module (which the page's head began to fetch and compile) with the boot bundle
// and the stored preferences in place, fetches the asset pack's files for the game (checked
// against the pack's index, kept for offline play, tried again until they come), keeps the
// preferences, the events and the family's recordings in IndexedDB (each file on its own),
// unlocks sound on the first touch and stops it while the page is hidden, turns the browser's
// back into the game's back key, keeps the screen awake while someone plays, follows the game's
// language in `lang`, and registers the service worker once the game is on screen. Everything
// the game does is in the module.
'use strict';

const animalsVersion = '@VERSION@';
const STORE = 'animals-' + animalsVersion;

// The page's own texts in the game's languages, by the page's `lang` (the browser's language
// where it is one of them), and the `lang` of each of the game's language codes: written here by
// the site builder from the game's texts (data/texts.json), so that the first screen needs no
// further fetch.
const PAGE_TEXTS = /* @PAGE_TEXTS@ */ {default: 'en', texts: {}, lang: {}};
const TEXTS = PAGE_TEXTS.texts;
const GAME_TO_LANG = PAGE_TEXTS.lang;

function browserLanguage() {
  for (const tag of navigator.languages && navigator.languages.length ? navigator.languages : [navigator.language || 'en']) {
    const l = String(tag).toLowerCase().split('-')[0];
    const known = l === 'tl' ? 'fil' : l === 'in' ? 'id' : l;
    if (TEXTS[known]) return known;
  }
  return PAGE_TEXTS.default;
}
const pageLang = browserLanguage();
const texts = TEXTS[pageLang];
document.documentElement.lang = pageLang;
document.title = texts.name;
document.getElementById('name').textContent = texts.name;
document.getElementById('note').textContent = texts.loading;
{
  // The canvas's name and the words shown where a browser cannot draw it.
  const canvas = document.getElementById('canvas');
  canvas.setAttribute('aria-label', texts.name);
  canvas.textContent = texts.canvas;
}
// Whether the player asked for less motion: the splash's bar and the game's looping decorations
// stand still.
const reducedMotion = self.matchMedia ? matchMedia('(prefers-reduced-motion: reduce)') : null;

function showMessage(text, onTap) {
  const m = document.getElementById('message');
  m.textContent = text;
  m.style.display = 'flex';
  document.getElementById('splash').style.display = 'none';
  if (onTap) m.addEventListener('pointerup', onTap, {once: true});
}

// Whether a shader compiled is answered without asking the GPU, where the question waits for
// the compile to end (at the start, with the first frame waiting): a shader that did not compile
// fails its program's link, whose answer is still asked, and SDL then says so.
for (const gl of [self.WebGL2RenderingContext, self.WebGLRenderingContext]) {
  if (!gl) continue;
  const ask = gl.prototype.getShaderParameter;
  gl.prototype.getShaderParameter = function (shader, what) {
    return what === this.COMPILE_STATUS ? true : ask.call(this, shader, what);
  };
}

/* THE PACK: each file checked against the index before it is used or kept */

// A fetch gives up when no byte has come for this long (a stalled line holds no slot for ever).
const STALL_MS = 8000;
const wantHex = (buf) => Array.from(new Uint8Array(buf), (b) => b.toString(16).padStart(2, '0')).join('');

async function contentsMatch(data, bytes, hash) {
  if (data.byteLength !== bytes) return false;
  if (!hash) return true;
  if (!(self.crypto && crypto.subtle)) return true;  // not a secure page: the length alone
  return wantHex(await crypto.subtle.digest('SHA-256', data)).startsWith(hash);
}

// An answer that came but is not the file the index names (other bytes, or more of them): the
// sign of a new build on the server.
class WrongContents extends Error {}

async function fetchWithStall(url, bytes, fresh) {
  const abort = new AbortController();
  let timer = 0;
  const arm = () => {
    clearTimeout(timer);
    timer = setTimeout(() => abort.abort(), STALL_MS);
  };
  arm();
  try {
    const res = await fetch(url, {signal: abort.signal, cache: fresh ? 'no-store' : 'default'});
    if (!res.ok) throw new Error('HTTP ' + res.status);
    const reader = res.body.getReader();
    const parts = [];
    let have = 0;
    for (;;) {
      arm();
      const {done, value} = await reader.read();
      if (done) break;
      have += value.byteLength;
      if (have > bytes) {
        abort.abort();
        throw new WrongContents('longer than the index says');
      }
      parts.push(value);
    }
    const out = new Uint8Array(have);
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.byteLength;
    }
    return out.buffer;
  } finally {
    clearTimeout(timer);
  }
}

// The file from this build's store, else from an older build's store when its contents are the
// same (a new build that kept a file fetches it no more); null when neither has it right.
async function fromStores(url, path, bytes, hash) {
  if (!self.caches) return null;
  try {
    const own = await caches.open(STORE);
    const hit = await own.match(url);
    if (hit) {
      const data = await hit.arrayBuffer();
      if (await contentsMatch(data, bytes, hash)) return data;
      await own.delete(url);
    }
    const bare = url.split('?')[0];
    for (const name of await caches.keys()) {
      if (name === STORE || !name.startsWith('animals-')) continue;
      const old = await (await caches.open(name)).match(bare, {ignoreSearch: true});
      if (!old) continue;
      const data = await old.arrayBuffer();
      if (await contentsMatch(data, bytes, hash)) {
        keep(url, data);
        return data;
      }
    }
  } catch (e) {
    // A store that cannot be read is no store: the network it is.
  }
  return null;
}

function keep(url, data) {
  if (!self.caches) return;
  caches.open(STORE).then((c) => c.put(url, new Response(data))).catch(() => {});
}

let module = null;  // the game module once it runs
let Mod = null;     // the module's object from its start (what the module calls back into)
let bootReady = null;
let moduleReady = null;  // the module, compiled as it downloads (from the page's head)
let prefsDb = null;      // the preferences' database, opened by the page's head (or null)
const tries = new Map();  // fetch id -> failed tries so far

async function packFetch(id, url, path, bytes, hash) {
  let ok = false;
  try {
    let data = await fromStores(url, path, bytes, hash);
    if (!data) {
      const fresh = (tries.get(id) || 0) > 0;  // after a failure, past every cache
      data = await fetchWithStall(url, bytes, fresh);
      if (!(await contentsMatch(data, bytes, hash))) throw new WrongContents('contents differ from the index');
      keep(url, data);
    }
    Mod.FS.writeFile(path, new Uint8Array(data));
    ok = true;
    tries.delete(id);
  } catch (err) {
    if (err instanceof WrongContents) checkForNewBuild();
    tries.set(id, (tries.get(id) || 0) + 1);
    console.warn('animals: fetching ' + url + ' failed (' + (err && err.name === 'AbortError' ? 'stalled' : err) +
      '); trying again');
  }
  Mod._animals_pack_done(id, ok ? 1 : 0);
}

/* A NEW BUILD: this page keeps its own build's files, and moves to the new build when calm */

// Every sign of a new build (a pack file that is not what the index says, a service worker
// updated, the periodic check) asks the server at once which build it has, whatever the page's
// age; signs that come while a check is under way, or within a moment of the last one (a new
// build changes many files at once), are answered by one more check right after.
const CHECK_GAP_MS = 2000;
const CHECK_EVERY_MS = 10 * 60 * 1000;
let newBuild = null;  // the build found on the server, once one differs from this page's
let checking = false;
let checkAgain = false;
let checkTimer = 0;
let lastCheck = -Infinity;
let lastTouch = performance.now();
const pageStart = performance.now();
function checkForNewBuild() {
  if (newBuild) return;
  if (checking) {
    checkAgain = true;
    return;
  }
  const wait = lastCheck + CHECK_GAP_MS - performance.now();
  if (wait > 0) {
    if (!checkTimer) checkTimer = setTimeout(() => {
      checkTimer = 0;
      checkForNewBuild();
    }, wait);
    return;
  }
  checking = true;
  lastCheck = performance.now();
  // With a query, so that no service worker answers from its store: the server's own answer.
  fetch('boot.json?check=' + Date.now(), {cache: 'no-store'}).then((r) => (r.ok ? r.json() : null)).then((t) => {
    if (t && t.version && t.version !== animalsVersion) foundNewBuild(t.version);
  }, () => {}).then(() => {
    checking = false;
    if (checkAgain) {
      checkAgain = false;
      checkForNewBuild();
    }
  });
}

// A new build is on the server: its service worker is asked for (it keeps the new build's
// files), and the page moves over once that worker has taken the page, at the next calm moment.
let swRegistration = null;
function foundNewBuild(version) {
  newBuild = version;
  window.animalsNewBuild = version;
  console.info('animals: build ' + version + ' is on the server (this page runs ' + animalsVersion + ')');
  if (swRegistration) swRegistration.update().catch(() => {});
}

// Whether the page can move to the new build now without coming back up on the old one: its
// service worker has installed and taken over (or there is none to wait for).
async function newBuildReady() {
  if (!newBuild) return false;
  if (!swRegistration || !navigator.serviceWorker.controller) return true;
  if (swRegistration.installing || swRegistration.waiting) return false;
  return self.caches ? caches.has('animals-' + newBuild) : true;
}

/* THE PLAYER'S FILES: each stored in IndexedDB on its own, so that one that does not fit costs no other */

// The files under /prefs (the preferences, the events, the family's recordings) as the module's
// IndexedDB file system lays them out (path -> {timestamp, mode, contents}), so that it reads
// them back at the start. Each changed file is put in a transaction of its own and read back, and
// each file gone is deleted on its own: a file the browser's quota refuses is the only one lost,
// where one transaction for all lost every one. Scratch files ("~...") stay in memory. Resolves
// to what became of each file written: [{path, error}].
const FILE_STORE = 'FILE_DATA';
const completed = (tx) => new Promise((resolve, reject) => {
  tx.oncomplete = () => resolve();
  tx.onabort = () => reject(tx.error || new Error('the transaction was aborted'));
});
const answer = (req) => new Promise((resolve, reject) => {
  req.onsuccess = () => resolve(req.result);
  req.onerror = () => reject(req.error);
});
const sameBytes = (a, b) => a && b && a.length === b.length && a.every((v, i) => v === b[i]);

async function storeFiles(FS, db) {
  const local = new Map();
  const walk = (dir) => {
    for (const name of FS.readdir(dir)) {
      if (name === '.' || name === '..' || name.startsWith('~')) continue;
      const path = dir + '/' + name;
      const st = FS.stat(path);
      local.set(path, st);
      if (FS.isDir(st.mode)) walk(path);
    }
  };
  walk('/prefs');
  const stored = new Map();  // path -> its time, as the database holds it
  {
    const tx = db.transaction([FILE_STORE], 'readonly');
    const cursor = tx.objectStore(FILE_STORE).index('timestamp').openKeyCursor();
    await new Promise((resolve, reject) => {
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return resolve();
        stored.set(c.primaryKey, new Date(c.key).getTime());
        c.continue();
      };
      cursor.onerror = () => reject(cursor.error);
    });
  }
  const results = [];
  for (const path of [...local.keys()].sort()) {  // folders before what they hold
    const st = local.get(path);
    if (stored.get(path) === st.mtime.getTime()) continue;
    const dir = FS.isDir(st.mode);
    const entry = dir ? {timestamp: st.mtime, mode: st.mode} : {timestamp: st.mtime, mode: st.mode, contents: FS.readFile(path)};
    if (!dir && path.startsWith('/prefs/voices/')) keepStorage();  // before the first recording is kept
    let error = null;
    try {
      const put = db.transaction([FILE_STORE], 'readwrite');
      put.objectStore(FILE_STORE).put(entry, path);
      await completed(put);
      if (!dir) {
        const back = await answer(db.transaction([FILE_STORE], 'readonly').objectStore(FILE_STORE).get(path));
        if (!back || !sameBytes(back.contents, entry.contents)) error = new Error('it did not read back as it was written');
      }
    } catch (e) {
      error = e || new Error('refused');
    }
    results.push({path, error});
  }
  for (const path of [...stored.keys()].sort().reverse()) {  // what folders hold before them
    if (local.has(path)) continue;
    try {
      const del = db.transaction([FILE_STORE], 'readwrite');
      del.objectStore(FILE_STORE).delete(path);
      await completed(del);
    } catch (e) {
      console.error('animals: ' + path + ' could not be removed from the store:', e);
    }
  }
  return results;
}

/* THE PAGE */

// Asks the browser to keep the page's storage for good (the pack kept for offline play, the
// preferences and the family's recordings: storage that may be evicted is lost offline), where
// it lets a page ask; once per page, whoever asks first. Its answer is noted in the console.
// Resolves to whether the storage is kept for good.
let keepingStorage = null;
function keepStorage() {
  if (keepingStorage) return keepingStorage;
  const s = navigator.storage;
  if (!s || !s.persist || !s.persisted || !self.isSecureContext) {
    console.info('animals: this browser does not let the page keep its storage for good');
    keepingStorage = Promise.resolve(false);
    return keepingStorage;
  }
  keepingStorage = s.persisted().then((kept) => kept || s.persist()).then((kept) => {
    console.info('animals: storage kept for good: ' + (kept ? 'yes' : 'no (the browser may clear it when space runs short)'));
    return kept;
  }, (err) => {
    console.info('animals: storage kept for good: no (' + err + ')');
    return false;
  });
  return keepingStorage;
}
window.animalsKeepStorage = keepStorage;

let packDone = false;
function packArrived() {
  if (packDone) return;
  packDone = true;
  keepStorage();
  if (navigator.serviceWorker && navigator.serviceWorker.controller)
    navigator.serviceWorker.controller.postMessage({prune: true});
}

function registerServiceWorker() {
  if (!('serviceWorker' in navigator) || location.protocol === 'file:') return;
  navigator.serviceWorker.register('sw.js').then((reg) => {
    swRegistration = reg;
    reg.addEventListener('updatefound', () => {
      if (navigator.serviceWorker.controller) checkForNewBuild();
    });
    if (newBuild) reg.update().catch(() => {});
  }).catch((err) => console.warn('animals: offline play unavailable:', err));
  navigator.serviceWorker.addEventListener('controllerchange', checkForNewBuild);
}

// The service worker asks which build a page runs before it lets an older build's store go.
if ('serviceWorker' in navigator) {
  navigator.serviceWorker.addEventListener('message', (e) => {
    if (e.data && e.data.animalsAsk && e.ports[0]) e.ports[0].postMessage({version: animalsVersion});
  });
}

function startAnimals() {
  const canvas = document.getElementById('canvas');
  const progress = document.getElementById('progress');
  const splash = document.getElementById('splash');
  const note = document.getElementById('note');
  let syncing = false;
  let syncAgain = false;

  function syncPrefs() {
    if (!module) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    // The module hears of each of the family's recordings whether it was stored ("*": none was).
    const told = (path, ok, full) => module.ccall('animals_file_stored', null, ['string', 'number', 'number'], [path, ok, full]);
    const IDBFS = module.FS.filesystems.IDBFS;
    new Promise((resolve, reject) => IDBFS.getDB('/prefs', (err, db) => (err || !db ? reject(err || new Error('no database')) : resolve(db))))
      .then((db) => storeFiles(module.FS, db))
      .then((results) => {
        for (const r of results) {
          if (r.error) console.error('animals: ' + r.path + ' not stored:', r.error);
          if (r.path.startsWith('/prefs/voices/')) told(r.path, r.error ? 0 : 1, r.error && r.error.name === 'QuotaExceededError' ? 1 : 0);
        }
      }, (err) => {
        console.error('animals: preferences not stored:', err);
        told('*', 0, 0);
      })
      .finally(() => {
        syncing = false;
        if (syncAgain) {
          syncAgain = false;
          syncPrefs();
        }
      });
  }
  const failed = (err) => {
    console.error('animals:', err);
    showMessage(texts.load_failed, () => location.reload());
  };

  const config = {
    canvas: canvas,
    saveData: !!(navigator.connection && navigator.connection.saveData),
    // The effect lines (?verbose=1) come on standard error, as on the desktop.
    print: (t) => console.log(t),
    printErr: (t) => (t.startsWith('[') ? console.log(t) : console.error(t)),
    syncPrefs: syncPrefs,
    packFetch: packFetch,
    onPackProgress: (arrived, total) => {
      if (progress.isConnected) progress.style.width = (total > 0 ? (100 * arrived) / total : 100) + '%';
      if (arrived >= total) packArrived();
    },
    // The pack's server stopped answering, or answers again: the splash says so while it is up,
    // and a line over the game's top once the game is on screen (its first screen came with the
    // boot bundle); the loader keeps trying.
    onPackTrouble: (failing) => {
      note.textContent = failing ? texts.no_connection : texts.loading;
      splash.classList.toggle('trouble', failing);
      const line = document.getElementById('trouble');
      line.textContent = texts.no_connection;
      line.classList.toggle('shown', failing && splash.classList.contains('gone'));
    },
    // Less motion asked for: the game's looping decorations rest.
    reducedMotion: !!(reducedMotion && reducedMotion.matches),
    onLanguage: (code) => {
      document.documentElement.lang = GAME_TO_LANG[code] || code;
    },
    // The first frame with the first screen's pictures: the game takes the splash's place, and
    // the pack arrives behind the game without a bar of its own.
    onFirstFrame: () => {
      window.animalsFirstFrame = performance.now();
      performance.mark('animals-first-frame');
      // Touches go through it while it fades (see #splash.gone): the first one reaches the
      // game (and opens its sound).
      splash.classList.add('gone');
      progress.remove();
      setTimeout(() => splash.remove(), 450);
      // Offline play is set up once the game is on screen, so that it shares no line with it.
      setTimeout(registerServiceWorker, 0);
    },
    onStopped: (why) => {
      window.animalsStopped = why || 'quit';
      if (why) showMessage(why);
      else showMessage('\u25B6', () => location.reload());
    },
    // The preferences' database, opened since the page started, is handed to the module's
    // IndexedDB file system, which opens it itself where the page could not (or names or lays it
    // out otherwise); the files go into the file system once the module's memory is there,
    // before main runs.
    preInit: [
      () => {
        const IDBFS = config.FS.filesystems.IDBFS;
        const p = window.animalsStart.prefs;
        if (prefsDb && IDBFS.DB_VERSION === p.version && IDBFS.DB_STORE_NAME === p.store) {
          prefsDb.then((db) => {
            if (db && !IDBFS.dbs[p.name]) IDBFS.dbs[p.name] = db;
            else if (db) db.close();
          });
        } else {
          if (prefsDb) prefsDb.then((db) => db && db.close());
          if (self.indexedDB) IDBFS.getDB(p.name, () => {});
        }
      },
    ],
    preRun: [
      () => {
        const FS = config.FS;
        FS.mkdir('/prefs');
        FS.mount(FS.filesystems.IDBFS, {}, '/prefs');
        config.addRunDependency('prefs');
        FS.syncfs(true, (err) => {
          if (err) console.error('animals: stored preferences not read:', err);
          config.removeRunDependency('prefs');
        });
        config.addRunDependency('boot');
        bootReady.then(([table, blob]) => {
          // The files in one go: each a node of the memory file system over its own bytes of the
          // bundle, put in its folder (made and found once for all its files), where a file
          // written through the file system's calls resolves its path, opens, copies and closes.
          const MEMFS = FS.filesystems.MEMFS;
          const folders = new Map();  // most files share a folder
          for (const f of table.files) {
            const cut = f.path.lastIndexOf('/');
            const folder = f.path.substring(0, cut);
            let dir = folders.get(folder);
            if (!dir) {
              FS.mkdirTree(folder);
              dir = FS.lookupPath(folder).node;
              folders.set(folder, dir);
            }
            const name = f.path.substring(cut + 1);
            const bytes = new Uint8Array(blob, f.offset, f.bytes);
            if (MEMFS && MEMFS.ops_table && dir.node_ops === MEMFS.ops_table.dir.node && !(name in dir.contents)) {
              const node = MEMFS.createNode(dir, name, 0o100666, 0);
              node.contents = bytes;
              node.usedBytes = bytes.length;
            } else {
              FS.writeFile(f.path, bytes);
            }
          }
          config.removeRunDependency('boot');
        }, failed);
      },
    ],
  };
  // The module the page's head has compiled (or is compiling), with the script's imports.
  config.instantiateWasm = (imports, receive) => {
    moduleReady.then((m) => WebAssembly.instantiate(m, imports).then((instance) => receive(instance, m)))
      .catch(failed);
    return {};
  };
  Mod = config;
  createAnimals(config).then((m) => {
    module = m;
    window.animals = m;
  }, failed);

  // The pack loader waits while the browser is offline and tries again at once when it is back.
  window.addEventListener('online', () => module && module._animals_pack_online(1));
  window.addEventListener('offline', () => module && module._animals_pack_online(0));

  if (reducedMotion && reducedMotion.addEventListener)
    reducedMotion.addEventListener('change', () => module && module._animals_reduced_motion(reducedMotion.matches ? 1 : 0));

  // Sound: browsers let a page play only after a touch, a click or a key; it stops while the page
  // is hidden and goes on when it is shown again.
  const audio = () => module && module.SDL2 && module.SDL2.audioContext;
  const unlock = () => {
    const ctx = audio();
    if (ctx && ctx.state !== 'running' && document.visibilityState === 'visible') ctx.resume();
  };
  for (const ev of ['pointerdown', 'touchstart', 'touchend', 'keydown'])
    window.addEventListener(ev, unlock, {capture: true, passive: true});

  // The browser's back: the game's back key, with the page staying where it is. The entry that
  // keeps back inside the game is pushed on the first touch (browsers skip entries pushed
  // without one).
  history.replaceState({animals: 'base'}, '');
  let pushed = false;
  const pushEntry = () => {
    if (pushed) return;
    pushed = true;
    history.pushState({animals: 'game'}, '');
  };
  window.addEventListener('pointerdown', pushEntry, {capture: true});
  window.addEventListener('keydown', pushEntry, {capture: true});
  window.addEventListener('popstate', () => {
    if (window.animalsStopped) {
      history.back();
      return;
    }
    if (module) module._animals_back();
    history.pushState({animals: 'game'}, '');
  });

  // No zoom, scroll or selection gestures over the game (the page lets a reader zoom where it
  // has text to read; a small child's hands on the game would only zoom it by mistake): the
  // page's touch-action stops them where browsers honour it, and these where they do not.
  for (const ev of ['gesturestart', 'gesturechange', 'dblclick', 'selectstart'])
    document.addEventListener(ev, (e) => e.preventDefault());
  document.addEventListener('touchmove', (e) => {
    if (e.touches.length > 1) e.preventDefault();
  }, {passive: false});

  // The screen stays on while someone plays: it is let go after five minutes with neither a touch
  // nor a sound of the game, and taken again on the next touch.
  const AWAKE_MS = 5 * 60 * 1000;
  let wakeLock = null;
  let asking = false;
  const sounding = () => !!(module && module._animals_sounding());
  const keepAwake = () => {
    if (document.visibilityState !== 'visible' || !('wakeLock' in navigator) || wakeLock || asking) return;
    asking = true;
    navigator.wakeLock.request('screen').then((l) => {
      asking = false;
      wakeLock = l;
      l.addEventListener('release', () => (wakeLock = null));
    }, () => (asking = false));
  };
  const touched = () => {
    lastTouch = performance.now();
    keepAwake();
  };
  window.addEventListener('pointerdown', touched, {capture: true, passive: true});
  window.addEventListener('keydown', touched, {capture: true, passive: true});
  let lastActive = performance.now();
  setInterval(() => {
    const now = performance.now();
    if (sounding()) lastActive = now;
    const idle = now - Math.max(lastActive, lastTouch);
    if (wakeLock && idle >= AWAKE_MS) wakeLock.release().catch(() => {});
    // A new build is on the server: this page moves to it when nothing goes on (no touch for a
    // while and no sound), or while it is hidden, never mid-play; and once its service worker
    // has taken over, so that the page comes back up on the new build (a worker that never
    // comes is waited for a minute at most).
    if (newBuild && !moving && (document.visibilityState === 'hidden' || (idle >= 10000 && !sounding()))) {
      moving = true;
      const found = performance.now();
      newBuildReady().then((ready) => {
        if (!ready && performance.now() - (newBuildSince || (newBuildSince = found)) < 60000) {
          moving = false;
          return;
        }
        syncPrefs();
        setTimeout(() => location.reload(), 300);
      }, () => (moving = false));
    }
    // The periodic check, for a build that shows no other sign (a page left open for days).
    if (document.visibilityState === 'visible' && now - Math.max(lastCheck, pageStart) >= CHECK_EVERY_MS)
      checkForNewBuild();
  }, 1000);
  let moving = false;
  let newBuildSince = 0;
  window.animalsWakeLock = () => !!wakeLock;

  document.addEventListener('visibilitychange', () => {
    const ctx = audio();
    if (document.visibilityState === 'hidden') {
      syncPrefs();
      if (ctx && ctx.state === 'running') ctx.suspend();
    } else {
      if (ctx && ctx.state === 'suspended' && navigator.userActivation && navigator.userActivation.hasBeenActive)
        ctx.resume();
      if (performance.now() - lastTouch < AWAKE_MS || sounding()) keepAwake();
    }
  });
  window.addEventListener('pagehide', syncPrefs);
}

// The page's head began the start where the browser can run the module (see index.html).
const begun = window.animalsStart;
if (!begun) {
  showMessage(texts.no_webassembly);
} else {
  bootReady = begun.bootReady;
  moduleReady = begun.moduleReady;
  prefsDb = begun.prefsDb;
  const go = () => (begun.script === 'loaded' ? startAnimals() : showMessage(texts.load_failed, () => location.reload()));
  if (begun.script) go();
  else begun.onScript = go;
}
