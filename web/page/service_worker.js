// The page offline: the service worker keeps a copy of every file of the
// site when it is installed, and serves the copy whenever the network does
// not answer. Online it takes the network's file first, so a new build is
// seen at once, and keeps that copy.
const CACHE = 'fm-song-player';
const FILES = ['./', 'index.html', 'page.css', 'page.js', 'roll.js', 'voices.js', 'playlist.js',
  'media_session.js', 'save.js', 'save_worker.js', 'worklet.js', 'scrweb.js', 'scrweb.wasm',
  'editor.js', 'instruments.js', 'keyboard.js',
  'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png',
  'examples/canon2.scr', 'examples/rhythm.scr', 'examples/canon.rol', 'examples/rhythm.rol',
  'examples/example.bnk'];

self.addEventListener('install', (e) => {
  e.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (e) => e.waitUntil(self.clients.claim()));

self.addEventListener('fetch', (e) => {
  if (e.request.method !== 'GET') return;
  e.respondWith((async () => {
    const cache = await caches.open(CACHE);
    try {
      const answer = await fetch(e.request);
      if (answer.ok && new URL(e.request.url).origin === location.origin) {
        cache.put(e.request, answer.clone());
      }
      return answer;
    } catch (error) {
      const kept = await cache.match(e.request, { ignoreSearch: true });
      if (kept) return kept;
      throw error;
    }
  })());
});
