// Keeps the site for play without a network: the first visit's files, all of them, in a
// cache named by the build (keep_site.cmake writes the name and the list into the site's
// copy of this file). A new build is a new file here, so the browser installs it beside the
// one at work; once its cache is whole it takes over and the older ones go. The page is
// answered from this build's cache alone, never from an older one.
'use strict';

const BUILD = '@MJ_SITE_BUILD@';
const FILES = [@MJ_SITE_FILES@];

// The site's folder; caches of other sites on this host, in other folders, are theirs.
const HOME = new URL('./', self.location).href;
const OURS = `monsterjagd ${HOME} `;
const KEPT = OURS + BUILD;
// The page at the folder's own address is index.html, kept under both.
const PAGE = FILES.indexOf('index.html');
const URLS = new Set([...(PAGE < 0 ? [] : [HOME]), ...FILES.map((f) => new URL(f, HOME).href)]);

// A file as the host has it now, not as the browser's cache may hold an older build's: asked
// again, the host answers a file just downloaded with "not modified" alone. A host that
// sends index.html on to its folder's address has it kept as a response of its own: a
// page is never answered with a redirected one.
const download = (file) => fetch(new Request(file, { cache: 'no-cache' })).then((response) => {
  if (!response.ok) throw new Error(`${file}: ${response.status} ${response.statusText}`);
  if (!response.redirected) return response;
  return response.blob().then((body) => new Response(body, {
    status: response.status, statusText: response.statusText, headers: response.headers }));
});

// Where the browser can, it answers the site's files from this build's cache itself, without
// starting this worker for them (the worker's start is most of what a visit served from
// here costs over one from the browser's own cache). What else comes (an address with a
// query, a browser without routes) goes by the fetch handler below, to the same cache.
function route(event) {
  if (typeof event.addRoutes !== 'function' || typeof URLPattern !== 'function') return null;
  // A folder's name may hold what a pattern reads as its own syntax: each path as it stands.
  const literal = (path) => path.replace(/[\\:*(){}+?]/g, '\\$&');
  try {
    return Promise.resolve(event.addRoutes([...URLS].map((url) => ({
      condition: { urlPattern: new URLPattern({ pathname: literal(new URL(url).pathname),
                                                search: '' }),
                   requestMethod: 'get' },
      source: { cacheName: KEPT },
    })))).catch(() => {});
  } catch (e) {
    return null;
  }
}

// Every file or none: a build half kept would mix with the one at work.
self.addEventListener('install', (event) => {
  const routed = route(event);
  event.waitUntil(Promise.all(FILES.map(download))
    .then((responses) => caches.open(KEPT).then((cache) => Promise.all([
      ...responses.map((r, i) => cache.put(FILES[i], i === PAGE ? r.clone() : r)),
      PAGE < 0 ? null : cache.put(HOME, responses[PAGE]),
    ])))
    .then(() => routed)
    // The page that registered this has all its files: nothing of it is mixed by taking over.
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith(OURS) && n !== KEPT)
      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  const url = new URL(event.request.url);
  url.search = '';
  url.hash = '';
  if (!URLS.has(url.href)) return;
  event.respondWith(caches.open(KEPT)
    .then((cache) => cache.match(url.href))
    .then((kept) => kept || fetch(event.request)));
});
