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
