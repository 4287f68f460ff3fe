/* OFFLINE PLAY: the service worker registered once the game is on screen, told when the pack is in */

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
