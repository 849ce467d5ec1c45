#!/usr/bin/env node
// The browser's measurements for bench/run.py: the game's site and the plain page
// (plain.js) served from this machine, the two by turns in one headless Chromium, each run
// in a new tab of its own window with the cache off (a player's first visit: every file
// downloaded). Prints one JSON object with every run's figures.
//
//   measure.js <site> <plain-dir> <chromium> <runs> <settle-s> <span-s> [<still-runs> [<alone-dir> [<phone-runs> [<second-runs>]]]]
//
// <alone-dir>, where given, is a third page measured by turns with the two for its first
// frame only, on the desktop and on the phone: the game's program fetched, compiled and
// instantiated, none of it run (alone.html beside the site's monsterjagd.wasm), the least a
// page carrying it can take.
//
// The first full frame, the same for both pages: from the navigation's start (the page's
// time origin) to the frame that shows the scene whole. The scene is whole once the
// document is parsed, every <img> in it is loaded and decoded, and a canvas, where the page
// has one, has had its first paint (a picture drawn into it, as this script sees from
// outside the page, or body[data-frames] set, as alone.html does). The
// frame after the first animation frame in which that holds is the one that shows it: its
// time is taken at the animation frame that follows, in the page.
//
// On a phone (<phone-runs> of each page, by turns): the first full frame on a phone's screen
// (PHONE: its size, three device pixels to a CSS pixel, touch) with the CPU slowed four
// times, as the usual tools for the web measure phones.
//
// A second visit (<second-runs> of each page, by turns): in a new tab with the browser's
// cache on, a first visit, then, once a service worker the page registers is active, the
// same address again: the first full frame of that second visit, and whether a service
// worker served it.
//
// Every first visit is one: no service worker answers it (DevTools' bypass) and nothing comes
// from the cache; a second visit's pair begins with the origin's storage, its service
// workers among them, and the browser's cache cleared.
//
// Idle: after the first frame and `settle` seconds, the CPU time of every process of the
// Chromium (the browser, the tab's renderer, the GPU process and the utilities: the
// compositor's and the display's work is done outside the renderer) over `span` seconds,
// from the scheduler's account in /proc/PID/task/*/schedstat; beside it the renderer's main
// thread by its own account (DevTools' Performance.getMetrics).
'use strict';

const fs = require('fs');
const path = require('path');
const { launch } = require('../../support/web/chromium.js');
const { serve } = require('../../support/web/serve.js');

const PROBE = `(() => {
  if (location.protocol !== 'http:') return;
  let resolve;
  const done = new Promise((r) => { resolve = r; });
  const state = { ready: null, frame: null };
  window.__mjBench = { state, done };
  // A canvas has had its first paint once a picture is drawn into it: the scene's pictures
  // are drawn by the program alone, and its paint is one task, over before the next
  // animation frame looks. Seen from here, so that the page need count nothing for us.
  let painted = false;
  const drawImage = CanvasRenderingContext2D.prototype.drawImage;
  CanvasRenderingContext2D.prototype.drawImage = function (...args) {
    painted = true;
    return drawImage.apply(this, args);
  };
  const whole = () => {
    if (document.readyState === 'loading') return false;
    for (const img of document.images) if (!img.complete || img.naturalWidth === 0) return false;
    return !document.querySelector('canvas') || painted || Number(document.body.dataset.frames || 0) > 0;
  };
  let decoding = false;
  const look = () => {
    if (!decoding && whole()) {
      decoding = true;
      Promise.all([...document.images].map((i) => i.decode())).then(() => {
        requestAnimationFrame(() => {
          state.ready = performance.now();
          requestAnimationFrame(() => { state.frame = performance.now(); resolve(state); });
        });
      }, (e) => resolve({ error: String(e) }));
      return;
    }
    if (!decoding) requestAnimationFrame(look);
  };
  requestAnimationFrame(look);
})();`;

const QUIET_MS = 4000;
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, mobile: true };
const PHONE_CPU = 4;
// How long a second visit waits for the first's service worker: it registers after the first
// frame and keeps the site's files before it is active.
const WORKER_MS = 10000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The processes under pid (itself included) by /proc's parent links.
function tree(root) {
  const parent = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parent.set(Number(name), Number(fields[1]));
    } catch (e) { /* ended meanwhile */ }
  }
  const all = new Set([root]);
  let grown = true;
  while (grown) {
    grown = false;
    for (const [pid, ppid] of parent) {
      if (!all.has(pid) && all.has(ppid)) { all.add(pid); grown = true; }
    }
  }
  return [...all];
}

function kind(pid) {
  try {
    // Chromium rewrites its children's command lines: the switches may be one string.
    const line = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').replace(/\0/g, ' ');
    const type = line.match(/--type=(\S+)/);
    if (!type) return 'browser';
    return { renderer: 'renderer', 'gpu-process': 'gpu', zygote: 'zygote' }[type[1]] || 'utility';
  } catch (e) {
    return 'ended';
  }
}

// Nanoseconds on a CPU so far, per thread of each process of the tree, with its kind.
function cpu(root) {
  const threads = new Map();
  for (const pid of tree(root)) {
    const k = kind(pid);
    let tids = [];
    try { tids = fs.readdirSync(`/proc/${pid}/task`); } catch (e) { continue; }
    for (const tid of tids) {
      try {
        const ns = Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0]);
        threads.set(`${pid}/${tid}`, { kind: k, ns });
      } catch (e) { /* ended meanwhile */ }
    }
  }
  return threads;
}

// The CPU time between two accounts, by kind; a thread begun meanwhile counts from nothing.
function spent(before, after) {
  const byKind = {};
  for (const [id, { kind: k, ns }] of after) {
    const from = before.has(id) ? before.get(id).ns : 0;
    byKind[k] = (byKind[k] || 0) + (ns - from);
  }
  return byKind;
}

async function metrics(page) {
  const { metrics: list } = await page.send('Performance.getMetrics');
  return Object.fromEntries(list.map((m) => [m.name, m.value]));
}

// A first visit's run: no service worker an earlier run registered answers it (the cache
// is off besides). Clearing the origin's storage instead leaves the browser busy with it into
// the run that follows.
async function firstVisit(page) {
  await page.send('Network.setBypassServiceWorker', { bypass: true });
  await page.send('Network.setCacheDisabled', { cacheDisabled: true });
}

// What an earlier run kept for the origin (service workers, their caches, the HTTP cache)
// goes, so that a second visit's first visit is one.
async function forget(page, url) {
  await page.send('Network.clearBrowserCache');
  await page.send('Storage.clearDataForOrigin', { origin: new URL(url).origin, storageTypes: 'all' });
}

async function firstFrame(page, url) {
  const frame = await Promise.race([
    page.evaluate(() => window.__mjBench.done),
    sleep(60000).then(() => ({ error: 'no first full frame within 60 s' })),
  ]);
  if (frame.error) throw new Error(`${url}: ${frame.error}`);
  if (page.errors.length) throw new Error(`${url}: ${page.errors.join('; ')}`);
  return frame;
}

// The first full frame on a phone's screen with a slowed CPU, a first visit.
async function onPhone(browser, url) {
  const page = await browser.newPage({ width: 1280, height: 900 });
  try {
    await page.send('Network.enable');
    await firstVisit(page);
    await page.send('Emulation.setDeviceMetricsOverride', PHONE);
    await page.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    await page.send('Emulation.setCPUThrottlingRate', { rate: PHONE_CPU });
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: PROBE });
    await page.goto(url);
    const frame = await firstFrame(page, url);
    return { ready_ms: frame.ready, frame_ms: frame.frame };
  } finally {
    await page.close();
  }
}

// A first visit with the cache on, then the second visit's first full frame. `registers`:
// the page registers a service worker (the game's site), to be waited for.
async function secondVisit(browser, url, registers) {
  const page = await browser.newPage({ width: 1280, height: 900 });
  try {
    await page.send('Network.enable');
    await forget(page, url);
    await page.send('Network.setCacheDisabled', { cacheDisabled: false });
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: PROBE });
    await page.goto(url);
    await firstFrame(page, url);
    // The game registers its worker a moment after its first frame (page.js): the worker is
    // waited for once it is there, the registration until then; a page without one waits not.
    await page.evaluate((ms) => {
      if (!navigator.serviceWorker) return null;
      const end = Date.now() + ms;
      const look = () => navigator.serviceWorker.getRegistration().then((r) => {
        if (r) return Promise.race([navigator.serviceWorker.ready,
                                    new Promise((done) => { setTimeout(done, end - Date.now()); })]);
        return Date.now() < end ? new Promise((done) => { setTimeout(done, 20); }).then(look) : null;
      });
      return look();
    }, registers ? WORKER_MS : 0);
    await page.goto(url);
    const frame = await firstFrame(page, url);
    const worker = await page.evaluate(() => Boolean(navigator.serviceWorker && navigator.serviceWorker.controller));
    return { ready_ms: frame.ready, frame_ms: frame.frame, worker };
  } finally {
    await page.close();
  }
}

async function once(browser, url, settle, span, withFiles, registers) {
  const page = await browser.newPage({ width: 1280, height: 900 });
  try {
    // Each run downloads every file, as a player's first visit does.
    await page.send('Network.enable');
    await firstVisit(page);
    await page.send('Performance.enable');
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: PROBE });
    await page.goto(url);
    const frame = await Promise.race([
      page.evaluate(() => window.__mjBench.done),
      sleep(30000).then(() => ({ error: 'no first full frame within 30 s' })),
    ]);
    if (frame.error) throw new Error(`${url}: ${frame.error}`);
    if (page.errors.length) throw new Error(`${url}: ${page.errors.join('; ')}`);
    const phases = await page.evaluate(() => {
      const nav = performance.getEntriesByType('navigation')[0];
      const files = performance.getEntriesByType('resource');
      return {
        document: nav.responseEnd,
        files: Math.max(nav.responseEnd, ...files.map((f) => f.responseEnd)),
        load: nav.loadEventStart,
        kept: [nav, ...files].some((f) => f.workerStart > 0),
      };
    });
    if (phases.kept) throw new Error(`${url}: a service worker served the page: no first visit`);
    await sleep(settle * 1000);
    const m0 = await metrics(page);
    const c0 = cpu(browser.proc.pid);
    const t0 = process.hrtime.bigint();
    await sleep(span * 1000);
    const c1 = cpu(browser.proc.pid);
    const t1 = process.hrtime.bigint();
    const m1 = await metrics(page);
    const seconds = Number(t1 - t0) / 1e9;
    const byKind = spent(c0, c1);
    const main = {};
    for (const name of ['TaskDuration', 'ScriptDuration', 'LayoutDuration', 'RecalcStyleDuration']) {
      main[name] = (m1[name] - m0[name]) / seconds * 100;
    }
    // A service worker still installing when the page closes could be kept past the next
    // run's clearing: the page waits for it, outside what is measured.
    if (registers) {
      await page.evaluate(() => !navigator.serviceWorker ||
        Promise.race([navigator.serviceWorker.ready, new Promise((r) => setTimeout(r, 10000))]));
    }
    // What the page loaded, read after the idle span: the files a page asks for after its
    // first frame (the game's manifest and icon) are a player's download too, and under
    // load they may come later than the frame's figures are read.
    const loaded = withFiles ? await page.evaluate(() => [location.pathname,
      ...performance.getEntriesByType('resource').map((f) => new URL(f.name).pathname)]) : undefined;
    return {
      ready_ms: frame.ready,
      frame_ms: frame.frame,
      document_ms: phases.document,
      files_ms: phases.files,
      load_ms: phases.load,
      loaded,
      idle_pct: Object.values(byKind).reduce((a, b) => a + b, 0) / 1e9 / seconds * 100,
      idle_by_kind_pct: Object.fromEntries(Object.entries(byKind).map(([k, ns]) => [k, ns / 1e9 / seconds * 100])),
      main_pct: main,
    };
  } finally {
    await page.close();
  }
}

async function main() {
  const [site, plain, chromium, runsArg, settleArg, spanArg, stillArg, alone, phoneArg,
         secondArg] = process.argv.slice(2);
  if (!spanArg) {
    console.error('usage: measure.js <site> <plain-dir> <chromium> <runs> <settle-s> <span-s> [<still-runs> [<alone-dir> [<phone-runs> [<second-runs>]]]]');
    process.exit(2);
  }
  const runs = Number(runsArg), settle = Number(settleArg), span = Number(spanArg);
  const stillRuns = Number(stillArg || 0);
  const phoneRuns = Number(phoneArg || 0), secondRuns = Number(secondArg || 0);
  const roots = { '/plain/': path.resolve(plain) + '/' };
  if (alone) roots['/alone/'] = path.resolve(alone) + '/';
  roots['/'] = path.resolve(site) + '/';
  const { server, base } = await serve(roots);
  const pages = { game: `${base}/`, plain: `${base}/plain/`, still: `${base}/plain/?still`,
                  alone: `${base}/alone/` };
  const out = { runs: { game: [], plain: [], still: [], alone: [], phone_game: [], phone_plain: [],
                        phone_alone: [], second_game: [], second_plain: [] }, loaded: {} };
  const browser = await launch(chromium, { throttle: true });
  try {
    // Chromium's own start keeps it busy for a few seconds after its first window shows.
    await sleep(QUIET_MS);
    // One round first, not counted: it brings the files into the page cache.
    await once(browser, pages.plain, 0, 0.1, false, false);
    await once(browser, pages.game, 0, 0.1, false, true);
    if (alone) await once(browser, pages.alone, 0, 0.1, false, false);
    for (let i = 0; i < runs; i++) {
      // By turns, each page first every other round.
      const order = i % 2 ? ['plain', 'game'] : ['game', 'plain'];
      if (alone) order.splice(i % 3, 0, 'alone');
      if (i < stillRuns) order.push('still');
      for (const name of order) {
        const idle = name !== 'alone';
        const r = await once(browser, pages[name], idle ? settle : 0, idle ? span : 0.1,
                             out.loaded[name] === undefined, name === 'game');
        if (r.loaded) out.loaded[name] = r.loaded;
        delete r.loaded;
        out.runs[name].push(r);
      }
    }
    for (let i = 0; i < phoneRuns; i++) {
      // The program alone takes its turn here as on the desktop: the phone's bar is held
      // against it, in the same run.
      const order = i % 2 ? ['plain', 'game'] : ['game', 'plain'];
      if (alone) order.splice(i % 3, 0, 'alone');
      for (const name of order) {
        out.runs[`phone_${name}`].push(await onPhone(browser, pages[name]));
      }
    }
    for (let i = 0; i < secondRuns; i++) {
      for (const name of i % 2 ? ['plain', 'game'] : ['game', 'plain']) {
        out.runs[`second_${name}`].push(await secondVisit(browser, pages[name], name === 'game'));
      }
    }
    out.version = (await browser.send('Browser.getVersion')).product;
  } finally {
    await browser.close();
    server.close();
  }
  process.stdout.write(JSON.stringify(out) + '\n');
}

main().catch((e) => { console.error(`measure.js: ${e.message || e}`); process.exit(1); });
