#!/usr/bin/env node
// Losing in headless Chromium: the space bar pressed four times while the monster walks in
// the figure's reach, past the fired beam's tip, costs the four lives. The lost box then
// shows, titled "monsterjagd" and saying the lost text; the monster walks on beneath it;
// keys reach neither the rules nor past the box, the window's close box (which the page
// behind a modal box has only from a script) brings the box forward and closes nothing, and
// only the box's own ways dismiss it; then the window goes and the program ends with status 0.
//
//   test_lost.js <site> <assets> <replay> <chromium> <how> [<the patrol's failing site>]
// how: the way the box is dismissed: Enter, Escape, Space, ok (a click on OK) or close
// (its close box); or error: on the game whose patrol can be made to raise, an error box
// comes over the lost message and holds everything back until both are gone, the lost
// message still ending the game with 0.
'use strict';

const { TOP_BOX, check, waitFor, start, run } = require('./session.js');
const [defaultSite, assets, , chromium, how, failingSite] = process.argv.slice(2);
const site = how === 'error' ? failingSite : defaultSite;

// The figure at its start: its front (Left + Width) is in the monster's strike zone while
// the monster's Left is within 6..76; the fired beam's tip (front + 64) from Left 70 on.
const FIGURE = [10, 320];
const LOST_TEXT = '-------------Verloren-----------';
// Keys that must not dismiss the box: not the box's, or the box's with a modifier held.
const KEPT_OUT = ['ArrowRight', 'Tab', 'Shift+Tab', 'a', 'F10', 'Shift+Enter', 'Control+Enter',
                  'Alt+Enter', 'Shift+Escape', 'Control+Escape'];
const DISMISS = {
  Enter: (page) => page.press('Enter'),
  Escape: (page) => page.press('Escape'),
  Space: (page) => page.press('Space'),
  ok: (page) => page.clickOn(`${TOP_BOX} .box-ok`),
  close: (page) => page.clickOn(`${TOP_BOX} .box-close`),
  error: (page) => page.clickOn(`${TOP_BOX} .box-ok`),
};

run(async () => {
  check(DISMISS[how], `no way "${how}" to dismiss the box`);
  const s = await start({ site, assets, chromium });
  try {
    const { page, lab, grab } = s;
    // The monster's Left on its row, from a shot of the part of the scene it walks in.
    const monsterLeft = async () => {
      await grab([0, 0, 400, 120 + 184]);
      return lab.evaluate(() => mjLab.monsterLeft({ figure: [-1000, -1000], beam: [0, 0, 0] }));
    };
    const lives = () => page.evaluate(() => document.querySelector('#client progress').value);
    const boxOpen = async () => {
      const boxes = await s.boxes();
      return boxes.length === 1 && boxes[0].open;
    };
    const ended = () => page.evaluate(() => mjSeen.exitStatus !== undefined);
    // The window's close box under `count` boxes, the focus elsewhere in the box on top: it
    // comes back to the top box's OK, and the window stays.
    const closeUnder = async (count) => {
      await page.evaluate((top) => {
        document.querySelector(`${top} .box-close`).focus();
        document.getElementById('close').click();
      }, TOP_BOX);
      const boxes = await s.boxes();
      const shows = await page.evaluate(() => !document.getElementById('window').hidden);
      check(boxes.length === count && boxes.every((b) => b.open) && shows && !(await ended()),
            `the close box under ${count} boxes: ${JSON.stringify(boxes)}, window ${shows}`);
      check(boxes[count - 1].focus === 'ok', `the close box under the boxes left the focus ` +
            `at ${JSON.stringify(boxes.map((b) => b.focus))}, not the top box's OK`);
    };

    // It walks left from 440 by 5 px a step: into reach at 75, past the beam's tip below 70.
    // A key while it stands at 40 stops its patrol (the rules' stop), so the keys go in
    // while it is three steps or more away from there.
    const near = await waitFor(async () => {
      const left = await monsterLeft();
      return { ok: left !== null && left >= 55 && left <= 65, left };
    }, 'the monster to come into the figure\'s reach', 60000);
    for (let i = 0; i < 4; i++) await page.press('Space');
    check(await boxOpen(), `four contacts from ${near.left} left the lives at ${await lives()}`);
    check(await lives() === 0, `the lost box shows with ${await lives()} lives`);
    const [box] = await s.boxes();
    check(box.title === 'monsterjagd', `the lost box is titled "${box.title}"`);
    check(box.text === LOST_TEXT, `the lost box says "${box.text}"`);
    check(!box.error, 'the lost box shows as an error');
    check(box.focus === 'ok', `the focus is on "${box.focus}", not OK`);

    // Beneath it the monster walks on; keys reach nothing and leave the box where it is.
    for (const key of KEPT_OUT) {
      await page.press(key);
      check(await boxOpen(), `the lost box went away by ${key}`);
    }

    if (how === 'error') {
      // A tick that raises brings the error box over the lost message, which takes the keys
      // and the close box as the lost message did. It goes twice: closed as the browser may
      // close a dialog of its own accord, then by its OK and a key in the same turn of the
      // page's event loop, which the lost message holds back. Each time the lost message
      // stays, and the game on.
      const errorOver = async () => {
        await page.evaluate(() => Module._mj_patrol_raises_once());
        await page.waitFor(() => document.querySelectorAll('dialog').length === 2, undefined,
                           'the error box over the lost message');
        const [lost, error] = await s.boxes();
        check(!lost.error && lost.text === LOST_TEXT && error.error &&
              /patrol lost its way/.test(error.text) && error.focus === 'ok',
              `the boxes are ${JSON.stringify([lost, error])}`);
      };
      const lostAlone = async (how) => {
        const left = await page.waitFor(() => document.querySelectorAll('dialog').length < 2,
                                        undefined, `the error box to go by ${how}`);
        check(left, 'no box left');
        const boxes = await s.boxes();
        check(boxes.length === 1 && !boxes[0].error && boxes[0].focus === 'ok' && !(await ended()),
              `the error box gone by ${how} leaves ${JSON.stringify(boxes)}, ended ${await ended()}`);
      };
      await errorOver();
      for (const key of KEPT_OUT) {
        await page.press(key);
        check((await s.boxes()).length === 2, `a box went away by ${key}`);
      }
      await closeUnder(2);
      await page.evaluate((top) => document.querySelector(top).close(), TOP_BOX);
      await lostAlone('its close');
      await errorOver();
      await page.evaluate((top) => {
        document.querySelector(`${top} .box-ok`).click();
        document.dispatchEvent(new KeyboardEvent('keydown', { code: 'ArrowRight', key: 'ArrowRight',
                                                              keyCode: 39, bubbles: true }));
      }, TOP_BOX);
      await lostAlone('its OK');
    }
    const seen = new Set();
    await waitFor(async () => {
      seen.add(await monsterLeft());
      return { ok: seen.size >= 3, seen: [...seen] };
    }, 'the monster to walk on beneath the lost box', 10000);
    check(await boxOpen(), `the lost box went away by one of ${KEPT_OUT}`);
    await grab();
    const moved = await lab.evaluate((f) => mjLab.mismatches(
      { figure: f, beam: [0, 0, 0] }, [f[0], f[1], 76, 121]), FIGURE);
    check(moved.count === 0, `the figure changed under the lost box: a key reached the rules`);
    await closeUnder(1);

    await DISMISS[how](page);
    await page.waitFor(() => mjSeen.exitStatus !== undefined, undefined,
                       'the program to end', 10000);
    const end = await page.evaluate(() => ({
      status: mjSeen.exitStatus,
      window: !document.getElementById('window').hidden,
      box: document.querySelectorAll('dialog').length > 0,
      over: document.getElementById('over').hidden ? '' : document.getElementById('over').textContent,
    }));
    check(end.status === 0, `the program ended with status ${end.status}`);
    check(!end.window && !end.box, `after the end the window (${end.window}) or box (${end.box}) shows`);
    check(/neu lädt/.test(end.over), `the page does not say that the game is over: "${end.over}"`);
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log(`ok: four lives lost, the lost box, ticks beneath it, keys and the close kept out, ` +
                `${how === 'error' ? 'the error box over it, ' : ''}${how} ended it with 0`);
  } finally {
    await s.close();
  }
});
