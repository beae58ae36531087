// The service worker of the browser version. At the first visit every file of the site goes into
// the browser's cache, so that both pages play offline from then on. Online, every request goes to
// the server first, revalidated (never an old copy from the HTTP cache), and its answer replaces
// the kept one: a new version that is served is the one that runs. The kept files stand in only
// when the server cannot be reached.
"use strict";

const cacheName = "vorpelix-site";
const siteFiles = [
  "./", "index.html", "vorpedit.html", "texts.js", "page.js", "touch.js", "share.js", "page.css", "vorpelix.js", "vorpelix.wasm",
  "vorpedit.js", "vorpedit.wasm", "vorpelix.webmanifest",
  ...["vorpelix", "vorpedit"].flatMap((p) => [32, 192, 256, 512].map((size) => `icons/${p}-${size}.png`)),
];

// A page's address with its command line is kept as the page itself.
const keyOf = (url) => url.origin + url.pathname;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(siteFiles.map((file) => new Request(file, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    try {
      const response = await fetch(url, { cache: "no-cache", credentials: "same-origin" });
      if (response.ok) await cache.put(keyOf(url), response.clone());
      return response;
    } catch (offline) {
      const kept = await cache.match(keyOf(url));
      if (kept) return kept;
      throw offline;
    }
  })());
});
