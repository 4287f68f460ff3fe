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
