#!/usr/bin/env node
// The window paints at once: on a slow network (DevTools' slow 4G) with the program held
// back at its request, the page already shows the tab's title and the window's frame and
// caption where the program will put them; once the program has come and drawn, the frame
// is the same to the pixel.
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

run(async () => {
  const { server, base } = await serve({ '/': site + '/' });
  const browser = await launch(chromium);
  try {
    const page = await browser.newPage();
    await page.send('Network.enable');
    await page.send('Network.emulateNetworkConditions', SLOW_4G);
    // The program's loader and code wait at their requests until the frame has been seen.
    const held = [];
    let heldAll;
    const allHeld = new Promise((resolve) => { heldAll = resolve; });
    browser.listen(page.sessionId, 'Fetch.requestPaused', ({ requestId }) => {
      held.push(requestId);
      if (held.length === 2) heldAll();
    });
    await page.send('Fetch.enable', { patterns: [{ urlPattern: '*/monsterjagd.js' },
                                                 { urlPattern: '*/monsterjagd.wasm' }] });
    page.send('Page.navigate', { url: `${base}/` });
    await allHeld;
    const first = await page.waitFor(() => document.readyState !== 'loading' && {
      title: document.title,
      caption: document.getElementById('caption').textContent,
      frames: mjSeen.frames,
    }, undefined, 'the document');
    check(first.title === 'monsterjagd' && first.caption === 'Form1' && first.frames === 0,
          `before the program the page shows ${JSON.stringify(first)}`);
    const bar = await page.box('#titlebar');
    const win = await page.box('#window');
    check(win.x === 185 && win.y === 113 && win.width === 731 && win.height === 641,
          `before the program the window stands at ${JSON.stringify(win)}`);
    const frame = { x: win.x, y: win.y, width: win.width, height: bar.y + bar.height - win.y };
    const before = (await page.screenshot(frame)).toString('base64');
    // The page beside the window, as large: what shows where nothing is painted.
    const blank = (await page.screenshot({ ...frame, x: 0, y: 0, width: 100 })).toString('base64');
    const left = (await page.screenshot({ ...frame, width: 100 })).toString('base64');
    check(left !== blank, 'before the program the window\'s frame is not painted');

    for (const requestId of held) await page.send('Fetch.continueRequest', { requestId });
    await page.waitFor(() => mjSeen.frames > 0, undefined, 'the first frame', 60000);
    const after = (await page.screenshot(frame)).toString('base64');
    check(after === before, 'the window\'s frame changed once the program had drawn');
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log('ok: the title, the frame and its caption before the program, the same after');
  } finally {
    await browser.close();
    server.close();
  }
});
