#!/usr/bin/env node
// A new build of a kept site takes the place of the old one: a copy of the site is visited,
// then two of its files change and its service worker is written again as the build writes
// it (keep_site.cmake). The visit after that may still be the old build's; once the new
// build's cache is whole it is the only cache of ours, and every visit from then on, with
// the host and without it, has the new build's files, both of them. The cache of the game
// in another folder of the host stays.
//
//   test_update.js <site> <assets> <replay> <chromium> <cmake> <shell/web> <terser>
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { check, waitFor, start, run } = require('./session.js');
const { kept, cutHost } = require('./kept.js');
const [site, assets, , chromium, cmake, web, terser] = process.argv.slice(2);

// Writes the site's sw.js as the build does, from the build's list of the site's files; the
// build's name it holds.
function keepSite(folder) {
  execFileSync(cmake, [`-DSITE=${folder}`, `-DFILES=${path.normalize(site)}.files`,
                       `-DSOURCE=${path.join(web, 'sw.js')}`, `-DTERSER=${terser}`, '-P',
                       path.join(web, 'keep_site.cmake')]);
  const m = fs.readFileSync(path.join(folder, 'sw.js'), 'utf8').match(/\bBUILD\s*=\s*["'](\w+)["']/);
  check(m, 'the site\'s sw.js names no build');
  return m[1];
}

// Which build the page's document and its scripts came from (1 before the change).
const builds = (page) => page.evaluate(() => ({
  document: Number((document.querySelector('meta[name=mj-build]') || { content: 1 }).content),
  script: Number(globalThis.mjBuild || 1),
}));

run(async () => {
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'mj-update-'));
  const live = path.join(tmp, 'site');
  fs.cpSync(site, live, { recursive: true });
  const first = keepSite(live);
  check(fs.readFileSync(path.join(live, 'sw.js'), 'utf8') === fs.readFileSync(path.join(site, 'sw.js'), 'utf8'),
        'the built site\'s sw.js is not the one its files give');
  let s;
  try {
    s = await start({ site: live, assets, chromium });
    const { page } = s;
    const before = await kept(page);
    check(before.names.length === 1 && before.names[0].endsWith(` ${first}`),
          `the first build is kept as ${JSON.stringify(before.names)}, not as build ${first}`);

    const other = await page.evaluate(async () => {
      const name = `monsterjagd ${new URL('other/', location).href} 0`;
      await (await caches.open(name)).put('other/index.html', new Response('another site'));
      return name;
    });

    // The second build: another document and another script.
    const index = path.join(live, 'index.html');
    fs.writeFileSync(index, fs.readFileSync(index, 'utf8')
      .replace('<head>', '<head>\n<meta name="mj-build" content="2">'));
    fs.appendFileSync(path.join(live, 'touch.js'), 'globalThis.mjBuild = 2;\n');
    const second = keepSite(live);
    check(second !== first, `the changed site is build ${second} as before`);

    await s.reload();
    await waitFor(async () => {
      const now = await kept(page, 'a service worker');
      return { ok: now.names.length === 1 && now.names[0].endsWith(` ${second}`),
               names: now.names };
    }, `build ${second} to be the one kept`, 30000);
    const files = (await kept(page)).files;
    check(JSON.stringify(Object.values(files)[0]) === JSON.stringify(Object.values(before.files)[0]),
          `build ${second} keeps ${JSON.stringify(files)}, the first ${JSON.stringify(before.files)}`);

    for (const how of ['with its host', 'without its host']) {
      if (how === 'without its host') await cutHost(s.server, s.base);
      await s.reload();
      const got = await builds(page);
      check(got.document === 2 && got.script === 2,
            `a visit ${how} after the update has ${JSON.stringify(got)}, want build 2 of both`);
    }
    check(await page.evaluate((name) => caches.has(name), other),
          `the update took ${other}, another folder's cache`);
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log(`ok: build ${second} took the place of build ${first}`);
  } finally {
    if (s) await s.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
});
