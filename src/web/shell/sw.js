// Keeps the game for offline play: the page, the module and the boot bundle are stored when this
// version installs, and every file of the pack as it is fetched (the game fetches them all in
// the background on the first visit). One store per version; a new version replaces the old
// store once it is active.
'use strict';

const VERSION = '@VERSION@';
const STORE = 'animals-' + VERSION;
const SHELL = ['./', 'index.html', 'shell.js', 'animals.js', 'animals.wasm', 'boot.json', 'boot.bin',
  'manifest.webmanifest', 'icon.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(STORE).then((c) => c.addAll(SHELL.map((u) => new Request(u, {cache: 'reload'}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith('animals-') && k !== STORE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  const page = req.mode === 'navigate';
  event.respondWith(caches.open(STORE).then((store) =>
    store.match(page ? './' : req, {ignoreSearch: page}).then((hit) => hit || fetch(req).then((res) => {
      if (res.ok && !page && res.type === 'basic') store.put(req, res.clone());
      return res;
    }))));
});

// The page's list of the pack's files: those not stored yet are stored now.
self.addEventListener('message', (event) => {
  const urls = event.data && event.data.keep;
  if (!Array.isArray(urls)) return;
  event.waitUntil(caches.open(STORE).then((store) => Promise.all(urls.map((u) => {
    const url = new URL(u, self.registration.scope);
    if (url.origin !== self.location.origin) return null;
    return store.match(url.href).then((hit) => hit || store.add(url.href).catch(() => {}));
  }))));
});
