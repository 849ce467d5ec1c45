#!/usr/bin/env node
// The window paints at once: on a slow network (DevTools' slow 4G) with the program held
// back at its request, the page already shows the tab's title and the window's frame and
// caption where the program will put them, on a phone fitted to its screen; once the
// program has come and drawn, the frame is the same to the pixel and nothing has moved.
//
//   test_first_look.js <site> <assets> <replay> <chromium>
'use strict';

const { check, run } = require('./session.js');
const { launch } = require('../../../support/web/chromium.js');
const { serve } = require('../../../support/web/serve.js');
const [site, , , chromium] = process.argv.slice(2);

// DevTools' "Slow 4G": 150 ms of latency, 1.6 Mbit/s down, 750 kbit/s up.
const SLOW_4G = { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8,
                  uploadThroughput: 750e3 / 8 };

// The screens: a desktop's, where the layout places the window, and a phone's, where the
// page fits it whole beside the on-screen keys (test_fit.js) from its first paint on. A
// window shown scaled has its edges smoothed anew once the scene's canvas is drawn beside
// them, a shade here and there: there the frame's parts are held to their places alone.
const SCREENS = [
  { name: 'desktop', width: 1280, height: 900, place: { x: 185, y: 113, width: 731, height: 641 },
    pixels: true },
  { name: 'phone', width: 390, height: 844, scale: 3, mobile: true, touch: true },
];
const FRAME = ['#window', '#titlebar', '#caption', '#minimise', '#maximise', '#close'];
const boxes = (page) => page.evaluate((parts) => parts.map((s) => {
  const r = document.querySelector(s).getBoundingClientRect();
  return [s, r.x, r.y, r.width, r.height];
}), FRAME);

// How far the page's content moved while it loaded, as the browser scores it.
const SHIFTS = `(() => {
  window.mjShifts = [];
  new PerformanceObserver((list) => {
    for (const e of list.getEntries()) window.mjShifts.push(JSON.stringify([e.value, e.startTime, e.sources.map((s) => [s.node && (s.node.id || s.node.className || s.node.nodeName), s.previousRect, s.currentRect])]));
  }).observe({ type: 'layout-shift', buffered: true });
})();`;

async function firstLook(browser, base, screen) {
  const { name, place, pixels, ...size } = screen;
  const page = await browser.newPage(size);
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source: SHIFTS });
  await page.send('Network.enable');
  // Each screen's page fetches every file anew: one kept from the screen before would never
  // be held at its request.
  await page.send('Network.setCacheDisabled', { cacheDisabled: true });
  // Nor may the service worker the screen before registered answer it: the program it
  // fetches is none of this page's requests, and would never be held.
  await page.send('Network.setBypassServiceWorker', { bypass: true });
  await page.send('Network.emulateNetworkConditions', SLOW_4G);
  // The program waits at its request until the frame has been seen; the loader comes when
  // the browser has it come, and without the program runs nothing.
  let heldId;
  const held = new Promise((resolve) => {
    browser.listen(page.sessionId, 'Fetch.requestPaused', ({ requestId }) => {
      heldId = requestId;
      resolve();
    });
  });
  await page.send('Fetch.enable', { patterns: [{ urlPattern: '*/monsterjagd.wasm' }] });
  page.send('Page.navigate', { url: `${base}/` });
  let late;
  await Promise.race([held, new Promise((resolve, reject) => {
    late = setTimeout(() => reject(new Error(`${name}: the page asked for no program in 60 s`)),
                      60000);
  })]);
  clearTimeout(late);
  const first = await page.waitFor(() => document.readyState !== 'loading' && {
    title: document.title,
    caption: document.getElementById('caption').textContent,
    frames: mjSeen.frames,
  }, undefined, 'the document');
  check(first.title === 'monsterjagd' && first.caption === 'Form1' && first.frames === 0,
        `${name}: before the program the page shows ${JSON.stringify(first)}`);
  const bar = await page.box('#titlebar');
  const win = await page.box('#window');
  const parts = await boxes(page);
  if (place) {
    check(win.x === place.x && win.y === place.y && win.width === place.width &&
          win.height === place.height,
          `${name}: before the program the window stands at ${JSON.stringify(win)}`);
  } else {
    check(win.x >= 0 && win.y >= 0 && win.x + win.width <= size.width &&
          win.width < 731 && win.height < 641,
          `${name}: before the program the window is not fitted to the screen: ${JSON.stringify(win)}`);
  }
  // The frame's top: its border and title bar, on whole CSS pixels clear of the client area
  // (its bars come with the program).
  const frame = { x: win.x, y: win.y, width: win.width,
                  height: Math.floor(bar.y + bar.height - win.y) - 1 };
  const before = (await page.screenshot(frame)).toString('base64');
  // The page beside the window, as large: what shows where nothing is painted.
  const blank = (await page.screenshot({ ...frame, x: 0, y: 0, width: Math.min(win.x, 100) || 1 }))
    .toString('base64');
  const left = (await page.screenshot({ ...frame, width: Math.min(win.x, 100) || 1 }))
    .toString('base64');
  check(left !== blank, `${name}: before the program the window's frame is not painted`);

  await page.send('Fetch.continueRequest', { requestId: heldId });
  await page.waitFor(() => mjSeen.frames > 0, undefined, 'the first frame', 60000);
  const moved = await boxes(page);
  check(JSON.stringify(moved) === JSON.stringify(parts),
        `${name}: the frame moved from ${JSON.stringify(parts)} to ${JSON.stringify(moved)}`);
  const after = (await page.screenshot(frame)).toString('base64');
  check(!pixels || after === before, `${name}: the window's frame changed once the program had drawn`);
  const shifts = await page.evaluate(() => window.mjShifts);
  check(shifts.length === 0, `${name}: the page's content shifted as it loaded: ${shifts}`);
  check(page.errors.length === 0, `${name}: the page raised: ${page.errors}`);
  await page.close();
}

run(async () => {
  const { server, base } = await serve({ '/': site + '/' });
  const browser = await launch(chromium);
  try {
    for (const screen of SCREENS) await firstLook(browser, base, screen);
    console.log('ok: the title, the frame and its caption before the program, where it stays' +
                ' on a desktop and a phone, the same after');
  } finally {
    await browser.close();
    server.close();
  }
});
