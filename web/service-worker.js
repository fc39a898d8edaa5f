'use strict';
// Keeps the page's files so that it loads and plays with the network gone.
// The deploy step (web/build-site.mjs) fills in the cache's name, a hash of
// the files, and their list: a new build has a new name, so the browser
// installs this worker anew, which fetches the new files and drops the old.

const cacheName = '@CACHE_NAME@';
const keptFiles = @KEPT_FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    // Fetched past the browser's HTTP cache's freshness, but revalidated:
    // a file just loaded comes back as "not modified", not sent again.
    await cache.addAll(keptFiles.map((file) => new Request(file, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The kept copy first: it is this build's; anything else from the network.
self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const kept = await cache.match(event.request, { ignoreSearch: true });
    return kept ?? fetch(event.request);
  })());
});
