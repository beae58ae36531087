// The service worker of the browser version, which keeps every file of the site in the browser's
// cache so that both pages play offline after the first visit. Online, every request goes to the
// server first, revalidated (never an old copy from the HTTP cache), and its answer replaces the
// kept one: a new version that is served is the one that runs. The kept files stand in only when
// the server cannot be reached.
// The first visit downloads only what its page shows: once the page's program runs, the page asks
// for the rest, and only the files not kept yet are fetched, those the page loaded before this
// worker took it over from the browser's HTTP cache. The icons are kept as the browser asks for
// them (an installed app has its own copies). Mended: the worker fetched the whole site at once
// beside the page, the other program and the largest icons included, and the page's own files a
// second time.
"use strict";

const cacheName = "vorpelix-site";
const siteFiles = [
  "./", "index.html", "vorpedit.html", "texts.js", "page.js", "touch.js", "share.js", "link.js", "network.json", "page.css", "vorpelix.js", "vorpelix.wasm",
  "vorpedit.js", "vorpedit.wasm", "vorpelix.webmanifest",
];

// A page's address with its command line is kept as the page itself.
const keyOf = (url) => url.origin + url.pathname;

self.addEventListener("install", () => self.skipWaiting());

self.addEventListener("activate", (event) => event.waitUntil(self.clients.claim()));

// The files not kept yet, one after another, so that they do not crowd the page's own requests.
// `page` is the address the page was loaded from, which the HTTP cache holds it under.
async function keepSite(page) {
  const cache = await caches.open(cacheName);
  for (const file of [page, ...siteFiles]) {
    const url = new URL(file, location.href);
    if (url.origin !== location.origin) continue;
    if (await cache.match(keyOf(url))) continue;
    try {
      const response = await fetch(url, { cache: "force-cache", credentials: "same-origin" });
      if (response.ok) await cache.put(keyOf(url), response);
    } catch (offline) {
      return; // the next visit tries again
    }
  }
}

self.addEventListener("message", (event) => {
  if (event.data && event.data.keepSite) event.waitUntil(keepSite(event.data.keepSite));
});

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
