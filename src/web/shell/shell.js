// The page's shell around the game module: it starts the module with the boot bundle and the
// stored preferences in place, keeps the preferences in IndexedDB, unlocks sound on the first
// touch, turns the browser's back into the game's back key, keeps the screen awake while the game
// is in view, shows how far the pack has come, and registers the service worker that keeps the
// game for offline play. Everything the game does is in the module.
'use strict';

const animalsVersion = '@VERSION@';
const bootReady = Promise.all([
  fetch('boot.json', {cache: 'no-cache'}).then((r) => r.json()),
  fetch('boot.bin', {cache: 'no-cache'}).then((r) => r.arrayBuffer()),
]);

function showMessage(text, onTap) {
  const m = document.getElementById('message');
  m.textContent = text;
  m.style.display = 'flex';
  if (onTap) m.addEventListener('pointerup', onTap, {once: true});
}

// Once the whole pack is here: the service worker stores what it has not seen (the files fetched
// on the first visit before it took over the page).
let packKept = false;
function keepPackOffline() {
  const sw = navigator.serviceWorker && navigator.serviceWorker.controller;
  if (packKept || !sw || !window.animals) return;
  packKept = true;
  const index = JSON.parse(new TextDecoder().decode(window.animals.FS.readFile('/pack/index.json')));
  const urls = index.files.map((f) => 'pack/' + f.path.split('/').map(encodeURIComponent).join('/') +
    '?v=' + index.version);
  sw.postMessage({keep: urls});
}

function startAnimals() {
  const canvas = document.getElementById('canvas');
  const progress = document.getElementById('progress');
  let syncing = false;
  let syncAgain = false;
  let module = null;

  function syncPrefs() {
    if (!module) return;
    if (syncing) {
      syncAgain = true;
      return;
    }
    syncing = true;
    module.FS.syncfs(false, (err) => {
      syncing = false;
      if (err) console.error('animals: preferences not stored:', err);
      if (syncAgain) {
        syncAgain = false;
        syncPrefs();
      }
    });
  }

  const config = {
    canvas: canvas,
    // The effect lines (?verbose=1) come on standard error, as on the desktop.
    print: (t) => console.log(t),
    printErr: (t) => (t.startsWith('[') ? console.log(t) : console.error(t)),
    syncPrefs: syncPrefs,
    onPackProgress: (arrived, total) => {
      progress.style.width = (total > 0 ? (100 * arrived) / total : 100) + '%';
      progress.style.opacity = arrived >= total ? '0' : '1';
      if (arrived >= total) setTimeout(keepPackOffline, 0);
    },
    onFirstFrame: () => {
      window.animalsFirstFrame = performance.now();
      performance.mark('animals-first-frame');
    },
    onStopped: (why) => {
      window.animalsStopped = why || 'quit';
      if (why) showMessage(why);
      else showMessage('\u25B6', () => location.reload());
    },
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
          for (const f of table.files) {
            FS.mkdirTree(f.path.substring(0, f.path.lastIndexOf('/')));
            FS.writeFile(f.path, new Uint8Array(blob, f.offset, f.bytes));
          }
          config.removeRunDependency('boot');
        }, (err) => showMessage('The game could not be loaded: ' + err));
      },
    ],
  };
  createAnimals(config).then((m) => {
    module = m;
    window.animals = m;
  }, (err) => showMessage('The game could not start: ' + err));

  // Sound: browsers let a page play only after a touch, a click or a key.
  const unlock = () => {
    const ctx = module && module.SDL2 && module.SDL2.audioContext;
    if (ctx && ctx.state !== 'running') ctx.resume();
  };
  for (const ev of ['pointerdown', 'touchstart', 'touchend', 'keydown'])
    window.addEventListener(ev, unlock, {capture: true, passive: true});

  // The browser's back: the game's back key, with the page staying where it is.
  history.replaceState({animals: 'base'}, '');
  history.pushState({animals: 'game'}, '');
  window.addEventListener('popstate', () => {
    if (window.animalsStopped) {
      history.back();
      return;
    }
    if (module) module._animals_back();
    history.pushState({animals: 'game'}, '');
  });

  // No zoom, scroll or selection gestures over the game.
  for (const ev of ['gesturestart', 'dblclick', 'selectstart'])
    document.addEventListener(ev, (e) => e.preventDefault());

  // The screen stays on while the game is in view; preferences are stored when it leaves view.
  let wakeLock = null;
  const keepAwake = () => {
    if (document.visibilityState === 'visible' && 'wakeLock' in navigator && !wakeLock)
      navigator.wakeLock.request('screen').then((l) => {
        wakeLock = l;
        l.addEventListener('release', () => (wakeLock = null));
      }, () => {});
  };
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') syncPrefs();
    else keepAwake();
  });
  window.addEventListener('pagehide', syncPrefs);
  window.addEventListener('pointerup', keepAwake, {once: true});
}

if ('serviceWorker' in navigator && location.protocol !== 'file:')
  navigator.serviceWorker.register('sw.js').catch((err) => console.warn('animals: offline play unavailable:', err));
