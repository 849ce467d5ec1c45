#!/usr/bin/env node
// The game on a page that runs out of timers (the test build whose page gives the patrol's
// timer and no other): the space bar's shot cannot get its timer, so the key-down ends at
// once with the timer error, shown in the page's error box titled with the application's
// title and the rules driver's error text; under it the monster walks on, and once it is
// dismissed the game goes on as the rules driver says (the beam stuck at the width it had),
// a key that comes at once after the box counted. The window's close box under the box
// brings the box forward and closes nothing; with no box it ends the game with 0.
//
//   test_timer_error.js <site> <assets> <replay> <chromium> <the failing build's site>
'use strict';

const { TOP_BOX, check, waitFor, replayRun, start, run } = require('./session.js');
const [, assets, replay, chromium, failingSite] = process.argv.slice(2);

run(async () => {
  const s = await start({ site: failingSite, assets, chromium });
  try {
    const { page, lab, grab } = s;
    const { states, said } = replayRun(replay, ['notimers', 'key 32', 'key 39']);
    const errors = said.filter((l) => l.startsWith('error ')).map((l) => l.slice('error '.length));
    check(errors.length === 1, `the rules driver reports no single error: ${said}`);
    const [, , shot, moved] = states;
    const monsterLeft = async () => {
      // Its top 100 rows: the box, in the middle of the page, covers its lower part.
      await grab([0, 0, 700, 120 + 100]);
      return lab.evaluate(() => mjLab.monsterLeft({ figure: [-1000, -1000], beam: [0, 0, 0] }));
    };
    // The figure and its beam, on their own rectangle.
    const shows = async (state) => {
      await grab();
      const [fx, fy] = state.figure;
      return lab.evaluate(({ st, r }) => mjLab.mismatches(st, r),
                          { st: state, r: [fx - 12, fy - 2, 76 + 70 + 24, 121 + 4] });
    };

    await page.press('Space');
    await page.waitFor(() => document.querySelector('dialog') !== null, undefined, 'the error box');
    const [box] = await s.boxes();
    check(box.title === 'monsterjagd', `the error box is titled "${box.title}"`);
    check(box.text === errors[0], `the error box says "${box.text}", want "${errors[0]}"`);
    check(box.error, 'the error box does not show as an error');

    const first = await monsterLeft();
    await waitFor(async () => {
      const left = await monsterLeft();
      return { ok: left !== null && left !== first, first, left };
    }, 'the monster to walk on under the error box', 5000);
    const under = await shows(shot);
    check(under.count === 0, `the scene under the error box is not the rules driver's ` +
          `${JSON.stringify(shot)}: ${under.count} pixels differ, ${JSON.stringify(under.first)}`);

    // The window's close box (the page behind a modal box has it only from a script), the
    // focus on the box's own close box meanwhile: the focus comes back to OK.
    await page.evaluate((top) => {
      document.querySelector(`${top} .box-close`).focus();
      document.getElementById('close').click();
    }, TOP_BOX);
    const forward = await s.boxes();
    check(forward.length === 1 && forward[0].open && forward[0].focus === 'ok',
          `the close box under the error box left ${JSON.stringify(forward)}`);
    check(await page.evaluate(() => !document.getElementById('window').hidden &&
                                    mjSeen.exitStatus === undefined),
          'the close box under the error box closed the window');

    // The game goes on: a key moves the figure and pins the stuck beam, even one that comes
    // at once after the box went, before the program is back from waiting for it (the
    // box's OK and the key in one turn of the page's event loop).
    await page.evaluate((top) => {
      document.querySelector(`${top} .box-ok`).click();
      document.dispatchEvent(new KeyboardEvent('keydown', { code: 'ArrowRight', key: 'ArrowRight',
                                                            keyCode: 39, bubbles: true }));
    }, TOP_BOX);
    await waitFor(async () => ({ ok: (await shows(moved)).count === 0 }),
                  `the figure at ${moved.figure}, beam ${moved.beam}`, 5000);
    check(await page.evaluate(() => mjSeen.exitStatus) === undefined,
          'the game ended after the error');

    await page.clickOn('#close');
    await page.waitFor(() => mjSeen.exitStatus !== undefined, undefined,
                       'the close box to end the game');
    const status = await page.evaluate(() => mjSeen.exitStatus);
    check(status === 0, `the game ended with status ${status}, want 0`);
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log(`ok: the error box says "${errors[0]}", the game goes on, the close box ends it with 0`);
  } finally {
    await s.close();
  }
});
