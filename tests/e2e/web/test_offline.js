#!/usr/bin/env node
// The site kept for play without a network: after a first visit every file of the site
// (but the service worker's own) is in the one cache the service worker keeps; with the
// host gone the page loads again, shows its window and a key moves the figure where the
// rules driver puts it. With `redirect` the host sends index.html on to the site's folder,
// as some hosts do: the page kept is no redirected response, which a browser refuses to
// show. With `none` the browser has no service workers: the page plays as before, and
// raises nothing when it would have kept the site.
//
//   test_offline.js <site> <assets> <replay> <chromium> [redirect|none]
'use strict';

const fs = require('fs');
const { check, waitFor, statesAfter, start, run } = require('./session.js');
const { kept, cutHost } = require('./kept.js');
const [site, assets, replay, chromium, how] = process.argv.slice(2);

// The right arrow shows the figure where the rules driver puts it.
async function figureMoves(s) {
  const want = statesAfter(replay, [39])[1];
  const [fx, fy] = want.figure;
  await s.page.press('ArrowRight');
  await waitFor(async () => {
    await s.grab();
    const m = await s.lab.evaluate(({ st, r }) => mjLab.mismatches(st, r),
                                   { st: want, r: [fx - 12, fy - 12, 76 + 24, 121 + 24] });
    return { ok: m.count === 0, figure: want.figure };
  }, `the right arrow to show the figure at ${want.figure}`, 5000);
}

async function withoutWorkers() {
  const s = await start({ site, assets, chromium },
                        { before: 'delete Navigator.prototype.serviceWorker;' });
  try {
    const { page } = s;
    check(await page.evaluate(() => !('serviceWorker' in navigator)),
          'the page still has service workers');
    // The page keeps the site two animation frames and an idle moment after its first
    // frame; these come after them, in the order they are asked for.
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() =>
      requestAnimationFrame(() => requestIdleCallback(() => setTimeout(r, 0))))));
    await figureMoves(s);
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log('ok: without service workers the game plays and raises nothing');
  } finally {
    await s.close();
  }
}

async function offline() {
  const s = await start({ site, assets, chromium },
                        how === 'redirect' ? { redirects: { '/index.html': '/' } } : {});
  try {
    const { page } = s;
    const files = fs.readdirSync(site).filter((f) => f !== 'sw.js' &&
      fs.statSync(`${site}/${f}`).isFile()).sort();
    check(files.includes('monsterjagd.wasm') && files.includes('manifest.webmanifest'),
          `the site has no program or no manifest: ${files}`);
    const cache = await kept(page);
    check(cache.names.length === 1, `the site is kept in ${cache.names.length} caches`);
    // The page is kept under the folder's own address too ('').
    const got = cache.files[cache.names[0]];
    const want = ['', ...files];
    check(JSON.stringify(got) === JSON.stringify(want),
          `the cache holds ${JSON.stringify(got)}, the site is ${JSON.stringify(want)}`);

    await cutHost(s.server, s.base);
    await s.reload();
    check(await page.evaluate(() => !!navigator.serviceWorker.controller),
          'the page loaded without the host is not the service worker\'s');
    check(!(await page.evaluate(() => document.getElementById('window').hidden)),
          'the window does not show');
    const title = await page.evaluate(() => document.title);
    check(title === 'monsterjagd', `the tab's title is "${title}"`);

    await figureMoves(s);
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log(`ok: ${files.length} files kept, the game plays with its host gone`);
  } finally {
    await s.close();
  }
}

run(how === 'none' ? withoutWorkers : offline);
