// Keeps the game for offline play. When this build installs, its page, module and boot bundle are
// stored, through the browser's HTTP cache (what the page fetched a moment ago is revalidated,
// not fetched again). The pack's files are stored by the page itself, each once its length and
// hash have been checked: this worker never stores them, and lets their requests go to the
// network untouched. One store per build; an older build's store is let go only once no open
// page runs that build (each is asked), so a page keeps its own build's files.
'use strict';

const VERSION = '@VERSION@';
const STORE = 'animals-' + VERSION;
const SHELL = ['./', 'index.html', 'shell.js', 'animals.js', 'animals.wasm', 'boot.json', 'boot.bin',
  'manifest.webmanifest', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(STORE).then((c) => c.addAll(SHELL)).then(() => self.skipWaiting()));
});

// The build an open page runs, or null when it does not answer in time.
function askVersion(client) {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    const timer = setTimeout(() => resolve(null), 3000);
    channel.port1.onmessage = (e) => {
      clearTimeout(timer);
      resolve(e.data && e.data.version ? e.data.version : null);
    };
    client.postMessage({animalsAsk: true}, [channel.port2]);
  });
}

// Lets go the stores of builds that no open page runs; while any page does not say which build it
// runs, every store stays.
async function prune() {
  const pages = await self.clients.matchAll({type: 'window', includeUncontrolled: true});
  const versions = await Promise.all(pages.map(askVersion));
  if (versions.includes(null)) return;
  const keep = new Set([STORE, ...versions.map((v) => 'animals-' + v)]);
  const names = await caches.keys();
  await Promise.all(names.filter((k) => k.startsWith('animals-') && !keep.has(k)).map((k) => caches.delete(k)));
}

self.addEventListener('activate', (event) => {
  event.waitUntil(self.clients.claim().then(prune));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  const url = new URL(req.url);
  if (req.method !== 'GET' || url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  if (url.pathname.startsWith(scope.pathname + 'pack/')) return;  // the page checks and stores these
  const page = req.mode === 'navigate';
  // This build's file, else one an older build kept (an older page still running asks for its
  // own), else the network.
  event.respondWith(caches.open(STORE)
    .then((store) => store.match(page ? './' : req, {ignoreSearch: page}))
    .then((hit) => hit || (page ? null : caches.match(req)))
    .then((hit) => hit || fetch(req)));
});

self.addEventListener('message', (event) => {
  if (event.data && event.data.prune) event.waitUntil(prune());
});
