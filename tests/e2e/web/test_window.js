#!/usr/bin/env node
// The window's frame in the page: moved in where the page has no room for all of it,
// maximise filling the page (and the scroll bars following the larger client area), then
// back, minimise leaving the title bar; and its close box, at any time no box shows,
// ending the game at once with status 0 and no message.
//
//   test_window.js <site> <assets> <replay> <chromium>
'use strict';

const { check, start, run } = require('./session.js');
const [site, assets, , chromium] = process.argv.slice(2);

// A page smaller than the window: 731 wide fits from 69 on, 641 tall nowhere.
const PAGE = [800, 600];

run(async () => {
  const s = await start({ site, assets, chromium }, { width: PAGE[0], height: PAGE[1] });
  try {
    const { page } = s;
    const frame = () => page.evaluate(() => {
      const w = document.getElementById('window').getBoundingClientRect();
      const bar = (id) => !document.getElementById(id).hidden;
      return { x: w.x, y: w.y, width: w.width, height: w.height, h: bar('hbar'), v: bar('vbar'),
               client: document.getElementById('client').offsetHeight };
    });
    const at = await frame();
    check(at.x === PAGE[0] - 731 && at.y === 0 && at.width === 731 && at.height === 641,
          `in an ${PAGE} page the window is at ${JSON.stringify(at)}, want 731x641 at 69,0`);
    check(at.h && at.v, `both scroll bars show at the stored size: ${JSON.stringify(at)}`);

    // Maximised in a page larger than the scene (1001 x 697 with the score row): no bars.
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1200, height: 900,
                                                            deviceScaleFactor: 1, mobile: false });
    // The page moves the window back to its place once it has room, before the click.
    await page.waitFor(() => {
      const w = document.getElementById('window').getBoundingClientRect();
      return w.x === 185 && w.y === 113;
    }, undefined, 'the window back at 185,113 on a larger page', 5000);
    await page.clickOn('#maximise');
    const full = await page.waitFor(() => {
      const w = document.getElementById('window').getBoundingClientRect();
      const bars = document.getElementById('hbar').hidden && document.getElementById('vbar').hidden;
      return w.x === 0 && w.y === 0 && w.width === innerWidth && w.height === innerHeight && bars
        ? { width: w.width, height: w.height } : null;
    }, undefined, 'the maximised window to fill the page with no scroll bars', 5000);
    await page.clickOn('#maximise');
    // The bars follow the client area once the page has laid it out anew.
    await page.waitFor(() => !document.getElementById('hbar').hidden &&
                             !document.getElementById('vbar').hidden, undefined,
                       'the scroll bars back on the restored window', 5000);
    const back = await frame();
    check(back.x === 185 && back.y === 113 && back.width === 731 && back.height === 641,
          `restored from ${JSON.stringify(full)} the window is ${JSON.stringify(back)}`);

    await page.clickOn('#minimise');
    const small = await frame();
    check(small.client === 0 && small.height < 40, `minimised, the window is ${JSON.stringify(small)}`);
    await page.clickOn('#minimise');
    check((await frame()).height === 641, 'the window does not come back from its minimised state');

    await page.clickOn('#close');
    await page.waitFor(() => mjSeen.exitStatus !== undefined, undefined,
                       'the close box to end the game', 5000);
    const end = await page.evaluate(() => ({
      status: mjSeen.exitStatus,
      window: !document.getElementById('window').hidden,
      box: document.querySelectorAll('dialog').length > 0,
      over: !document.getElementById('over').hidden,
    }));
    check(end.status === 0 && !end.window && !end.box && end.over,
          `after the close box: ${JSON.stringify(end)}, want status 0, no window, no box, the note`);
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log('ok: moved in, maximised and back, minimised and back, closed with 0');
  } finally {
    await s.close();
  }
});
