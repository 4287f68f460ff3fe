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
//
// The page loads this one script: the site builder (site.py) puts the shell's files that the
// `// @include` lines below name in their place (the pack's fetches, a new build, the player's
// files, offline play); each has a reason of its own to change.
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

// @include pack_fetch.js

// @include new_build.js

// @include player_files.js

// @include offline.js

/* THE PAGE */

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
