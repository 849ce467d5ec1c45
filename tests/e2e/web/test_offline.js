#!/usr/bin/env node
// The site kept for play without a network: after a first visit every file of the site
// (but the service worker's own) is in the one cache the service worker keeps; with the
// host gone the page loads again, shows its window and a key moves the figure where the
// rules driver puts it.
//
//   test_offline.js <site> <assets> <replay> <chromium>
'use strict';

const fs = require('fs');
const { check, waitFor, statesAfter, start, run } = require('./session.js');
const { kept, cutHost } = require('./kept.js');
const [site, assets, replay, chromium] = process.argv.slice(2);

run(async () => {
  const s = await start({ site, assets, chromium });
  try {
    const { page, lab } = s;
    const files = fs.readdirSync(site).filter((f) => f !== 'sw.js' &&
      fs.statSync(`${site}/${f}`).isFile()).sort();
    check(files.includes('monsterjagd.wasm') && files.includes('manifest.webmanifest'),
          `the site has no program or no manifest: ${files}`);
    const cache = await kept(page);
    check(cache.names.length === 1, `the site is kept in ${cache.names.length} caches`);
    const got = cache.files[cache.names[0]];
    check(JSON.stringify(got) === JSON.stringify(files),
          `the cache holds ${JSON.stringify(got)}, the site is ${JSON.stringify(files)}`);

    await cutHost(s.server, s.base);
    await s.reload();
    check(await page.evaluate(() => !!navigator.serviceWorker.controller),
          'the page loaded without the host is not the service worker\'s');
    check(!(await page.evaluate(() => document.getElementById('window').hidden)),
          'the window does not show');
    const title = await page.evaluate(() => document.title);
    check(title === 'monsterjagd', `the tab's title is "${title}"`);

    const want = statesAfter(replay, [39])[1];
    const [fx, fy] = want.figure;
    await page.press('ArrowRight');
    await waitFor(async () => {
      await s.grab();
      const m = await lab.evaluate(({ st, r }) => mjLab.mismatches(st, r),
                                   { st: want, r: [fx - 12, fy - 12, 76 + 24, 121 + 24] });
      return { ok: m.count === 0, figure: want.figure };
    }, `the right arrow to show the figure at ${want.figure}`, 5000);
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log(`ok: ${files.length} files kept, the game plays with its host gone`);
  } finally {
    await s.close();
  }
});
