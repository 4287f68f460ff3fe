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
