// What the tests of the site kept for play without a network share: what the page's
// service worker keeps, and the host cut off.
'use strict';

const http = require('http');
const { waitFor } = require('./session.js');

// Waits until the page's service worker is active with no other one coming and has claimed
// the page; then the caches of this site's folder (by name) and the files each holds, by
// their names in the site, sorted.
async function kept(page, what = 'the site to be kept') {
  const seen = await waitFor(() => page.evaluate(async () => {
    const reg = await navigator.serviceWorker.getRegistration();
    if (!reg || !reg.active || reg.installing || reg.waiting) return { ok: false, why: 'no worker' };
    if (reg.active.state !== 'activated' || !navigator.serviceWorker.controller) {
      return { ok: false, why: reg.active.state };
    }
    const names = (await caches.keys()).filter((n) => n.startsWith(`monsterjagd ${reg.scope} `));
    const files = {};
    for (const name of names) {
      const cache = await caches.open(name);
      files[name] = (await cache.keys()).map((r) => new URL(r.url).href.slice(reg.scope.length))
        .sort();
    }
    return { ok: true, script: reg.active.scriptURL, names, files };
  }), what, 30000);
  return seen;
}

// Ends the host and every connection to it, and waits until it answers no more.
async function cutHost(server, base) {
  server.close();
  server.closeAllConnections();
  await waitFor(() => new Promise((resolve) => {
    http.get(base, (res) => { res.resume(); resolve({ ok: false, status: res.statusCode }); })
      .on('error', (e) => resolve({ ok: true, e: e.code }));
  }), 'the host to be gone');
}

module.exports = { kept, cutHost };
