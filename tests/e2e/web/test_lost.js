#!/usr/bin/env node
// Losing in headless Chromium: the space bar pressed four times while the monster walks in
// the figure's reach, past the fired beam's tip, costs the four lives. The lost box then
// shows, titled "monsterjagd" and saying the lost text; the monster walks on beneath it;
// keys reach neither the rules nor past the box, and only the box's own ways dismiss it;
// then the window goes and the program ends with status 0.
//
//   test_lost.js <site> <assets> <replay> <chromium> <how>
// how: the way the box is dismissed: Enter, Escape, Space, ok (a click on OK) or close
// (its close box).
'use strict';

const { check, waitFor, start, run } = require('./session.js');
const [site, assets, , chromium, how] = process.argv.slice(2);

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
  ok: (page) => page.clickOn('#box-ok'),
  close: (page) => page.clickOn('#box-close'),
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
    const boxOpen = () => page.evaluate(() => document.getElementById('box').open);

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
    const box = await page.evaluate(() => ({
      title: document.getElementById('box-title').textContent,
      text: document.getElementById('box-text').textContent,
      focus: document.activeElement.id,
    }));
    check(box.title === 'monsterjagd', `the lost box is titled "${box.title}"`);
    check(box.text === LOST_TEXT, `the lost box says "${box.text}"`);
    check(box.focus === 'box-ok', `the focus is on "${box.focus}", not OK`);

    // Beneath it the monster walks on; keys reach nothing and leave the box where it is.
    for (const key of KEPT_OUT) {
      await page.press(key);
      check(await boxOpen(), `the lost box went away by ${key}`);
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

    await DISMISS[how](page);
    await page.waitFor(() => document.body.dataset.exitStatus !== undefined, undefined,
                       'the program to end', 10000);
    const end = await page.evaluate(() => ({
      status: document.body.dataset.exitStatus,
      window: !document.getElementById('window').hidden,
      box: document.getElementById('box').open,
      over: document.getElementById('over').hidden ? '' : document.getElementById('over').textContent,
    }));
    check(end.status === '0', `the program ended with status ${end.status}`);
    check(!end.window && !end.box, `after the end the window (${end.window}) or box (${end.box}) shows`);
    check(/neu lädt/.test(end.over), `the page does not say that the game is over: "${end.over}"`);
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log(`ok: four lives lost, the lost box, ticks beneath it, keys kept out, ${how} ended it with 0`);
  } finally {
    await s.close();
  }
});
