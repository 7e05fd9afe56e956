"use strict";
// The service worker of a hosted copy: it keeps the files of one build in a cache of its
// own, so the page opens without a network after the first visit. The build writes the
// list below with the SHA-256 of every file; a new build on the host is a new worker
// script, which the browser installs beside the old one. It takes the new files only
// when each matches its digest (a host half-way through an upload gives a failed install,
// tried again at the next visit), then replaces the old cache and takes over the pages.

/* @build */

const cacheName = `vexmoor-${build.version}`;
const scopePath = new URL("./", self.registration.scope).pathname;

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

async function fetchChecked(name, digest) {
  // no-cache: the browser's HTTP cache may still hold the previous build's file.
  const response = await fetch(new URL(name, self.registration.scope), { cache: "no-cache" });
  if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
  const actual = hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
  if (actual !== digest) throw new Error(`${name} is not this build's (the upload is not complete)`);
  return response;
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const responses = await Promise.all(
      Object.entries(build.files).map(async ([name, digest]) => [name, await fetchChecked(name, digest)]));
    const cache = await caches.open(cacheName);
    await Promise.all(responses.map(([name, response]) =>
      cache.put(new URL(name, self.registration.scope), response)));
    // The page is one file that fetches nothing after it has loaded, so a page still
    // open on the old build keeps working when the new worker takes over.
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    const names = await caches.keys();
    await Promise.all(names.filter((name) => name.startsWith("vexmoor-") && name !== cacheName)
      .map((name) => caches.delete(name)));
    await self.clients.claim();
  })());
});

// The page's folder and index.html are the page; the build's other files come from the
// cache. Everything else goes to the network untouched.
function cachedName(request) {
  const url = new URL(request.url);
  if (url.origin !== self.location.origin || request.method !== "GET") return null;
  if (request.mode === "navigate" && url.pathname === scopePath) return "index.html";
  if (!url.pathname.startsWith(scopePath)) return null;
  const name = url.pathname.slice(scopePath.length);
  return Object.prototype.hasOwnProperty.call(build.files, name) ? name : null;
}

self.addEventListener("fetch", (event) => {
  const name = cachedName(event.request);
  if (!name) return;
  event.respondWith((async () => {
    const cache = await caches.open(cacheName);
    const cached = await cache.match(new URL(name, self.registration.scope));
    return cached || fetch(event.request);
  })());
});
