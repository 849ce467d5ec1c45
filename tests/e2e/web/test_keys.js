#!/usr/bin/env node
// Keys through the browser's input pipeline against the rules driver (`replay`), pictures
// from screenshots: the browser's own keys (F5, F11, F12, Ctrl or Meta held) reach the
// rules and keep the browser's default; a held arrow's auto-repeats each move the figure a step; Tab and
// Shift+Tab never reach the rules and keep the focus on the game; Alt alone and F10 reach
// them like any key (and F10, given to the browser, would keep the keyboard from the game),
// and so does Ctrl+Tab where the browser lets the page have it; and no key scrolls the page.
// Some cases need a new game: the page is loaded again for them.
//
//   test_keys.js <site> <assets> <replay> <chromium>
'use strict';

const { check, waitFor, statesAfter, ticksTo: ticksAfter, outcomesAt: outcomes, start,
        run } = require('./session.js');
const [site, assets, replay, chromium] = process.argv.slice(2);

const FIGURE = [76, 121];
// The figure steps right this often before the monster comes: its front and the idle beam's
// tip then stand where the monster's strike zone passes a few seconds after the start.
const STEPS = 25;
const RIGHT = Array(STEPS).fill(39);
const times = (n, line) => Array(n).fill(line);

// A rectangle around the figure and the beam of each state: a beam where one state has it
// and the other does not shows as a difference.
function around(...states) {
  let [l, t, r, b] = [Infinity, Infinity, -Infinity, -Infinity];
  for (const { figure: [fx, fy], beam: [bx, by, bw] } of states) {
    l = Math.min(l, fx, bx); t = Math.min(t, fy, by);
    r = Math.max(r, fx + FIGURE[0], bx + bw); b = Math.max(b, fy + FIGURE[1], by + 9);
  }
  return [l - 8, t - 8, r - l + 16, b - t + 16];
}
const same = (a, b) => JSON.stringify([a.figure, a.beam]) === JSON.stringify([b.figure, b.beam]);
const after = (inputs) => statesAfter(replay, inputs).pop();
const sameGauges = (a, b) => a.lives === b.lives && a.ammo === b.ammo && a.score === b.score;
// What the rules do with the figure's front and the beam's tip both in the strike zone (the
// figure at its start height, too low to be thrown back).
const hitAndContact = (o, start = after([])) =>
  o.score === start.score + 1 && o.ammo === start.ammo - 1 && o.lives === start.lives - 1;

// Every key-down the page is given, as its own listeners see it once the game's have run.
async function recordKeys(page) {
  await page.evaluate(() => {
    window.mjKeys = [];
    window.addEventListener('keydown', (e) => window.mjKeys.push(
      { code: e.code, repeat: e.repeat, prevented: e.defaultPrevented }));
  });
}

// `late`: as many ticks on as a key may come after the look that chose its moment.
const outcomesAt = (inputs, left, vk, late = 3) => outcomes(replay, inputs, left, vk, late);
const LATE = 12;
const ticksTo = (inputs, left) => ticksAfter(replay, inputs, left);

run(async () => {
  const s = await start({ site, assets, chromium });
  try {
    const { page } = s;
    const shows = (state, what, options) =>
      waitFor(() => s.look(state, options), what, 5000);
    const { monsterComes } = s;
    const startState = after([]);
    const focus = () => page.evaluate(() => document.activeElement === document.body ? 'body'
      : document.activeElement.outerHTML.slice(0, 80));

    // F10 at the start pins the idle beam at the muzzle, as any key does.
    await recordKeys(page);
    const f10 = after([121]);
    check(!same(f10, startState), 'F10 would change nothing on screen');
    await page.press('F10');
    await shows(f10, 'F10 to pin the beam at the muzzle', { rect: around(f10, startState) });

    // The browser's own keys stay its own, and reach the rules all the same: F5, F11, F12
    // and Ctrl or Meta, each pressed at the start, pin the idle beam as any key does, their
    // key-downs not prevented once the page has had them. Each key-down is told to the
    // driver as it goes (a binding), with whether the rules asked for a paint for it: F5
    // may reload the page (headless Chromium does in a window of its own), which a look at
    // the scene would not survive. Where the page stays, the scene is looked at too.
    await page.send('Runtime.addBinding', { name: 'mjTell' });
    for (const [name, vk] of [['F5', 116], ['F11', 122], ['F12', 123], ['Control', 17], ['Meta', 91]]) {
      await s.reload();
      const told = page.browser.once(page.sessionId, 'Runtime.bindingCalled');
      let navigating = false;
      const stop = page.browser.listen(page.sessionId, 'Page.frameStartedLoading', () => { navigating = true; });
      await page.evaluate(() => {
        let asked = 0;
        const soon = Module.page.soon;
        Module.page.soon = function (f) { asked++; return soon.call(this, f); };
        window.addEventListener('keydown', (e) => mjTell(JSON.stringify(
          { code: e.code, prevented: e.defaultPrevented, paints: asked })));
      });
      await page.press(name);
      const given = JSON.parse((await told).payload);
      check(!given.prevented && given.paints === 1,
            `${name} came to the page as ${JSON.stringify(given)}: want it left to the browser, the rules run`);
      const pinned = after([vk]);
      if (!navigating) await shows(pinned, `${name} to reach the rules`, { rect: around(pinned, startState) });
      stop();
    }
    await page.send('Runtime.removeBinding', { name: 'mjTell' });
    await s.reload();
    await recordKeys(page);
    await page.keyDown('Control');
    await page.press('ArrowRight');
    await page.keyUp('Control');
    const stepped1 = after([17, 39]);
    await shows(stepped1, 'Ctrl+right to step the figure', { rect: around(stepped1, startState) });
    const ctrlKeys = await page.evaluate(() => window.mjKeys);
    check(ctrlKeys.length === 2 && ctrlKeys.every((k) => !k.prevented),
          `the page kept the browser's default with Ctrl held: ${JSON.stringify(ctrlKeys)}`);
    await s.reload();
    await recordKeys(page);
    await page.press('F10');
    await shows(f10, 'F10 to pin the beam again', { rect: around(f10, startState) });
    const tenth = await page.evaluate(() => window.mjKeys);
    check(tenth.length === 1 && tenth[0].prevented, `F10 opened the browser's menu: ${JSON.stringify(tenth)}`);

    // A held arrow: its first key-down and each auto-repeat move the figure one step.
    for (let n = 1; n <= 5; n++) {
      await page.keyDown('ArrowRight');
      const want = after([121, ...times(n, 39)]);
      await shows(want, `key-down ${n} of the held right arrow to show the figure at ${want.figure}`,
                  { rect: around(want, after([121, ...times(n - 1, 39)])) });
    }
    await page.keyUp('ArrowRight');
    const held = (await page.evaluate(() => window.mjKeys)).filter((k) => k.code === 'ArrowRight');
    check(JSON.stringify(held.map((k) => k.repeat)) === '[false,true,true,true,true]',
          `the page saw the held arrow as ${JSON.stringify(held)}, want one press, four repeats`);

    // The keys that scroll a page by default scroll nothing here; they reach the rules.
    const scrollers = [['ArrowDown', 40], ['ArrowLeft', 37], ['ArrowUp', 38], ['Space', 32],
                       ['PageDown', 34], ['End', 35], ['PageUp', 33], ['Home', 36]];
    for (const [name] of scrollers) await page.press(name);
    const moved = after([121, ...times(5, 39), ...scrollers.map(([, vk]) => vk), 'tick1']);
    await shows(moved, `the figure at ${moved.figure} after the arrows, space and page keys`,
                { rect: around(moved, after([121, ...times(5, 39)])) });
    const where = await page.evaluate(() => ({
      x: window.scrollX, y: window.scrollY, top: document.scrollingElement.scrollTop,
      left: document.scrollingElement.scrollLeft,
      keys: window.mjKeys.filter((k) => !k.prevented).map((k) => k.code),
    }));
    check(where.x === 0 && where.y === 0 && where.top === 0 && where.left === 0,
          `the page scrolled to ${JSON.stringify(where)}`);
    check(where.keys.length === 0, `the page kept its default for ${where.keys}`);
    const win = await page.box('#window');
    const scene = await page.box('#scene');
    check(win.x === 185 && win.y === 113 && scene.x === s.client.x && scene.y === s.client.y,
          `the window moved to ${JSON.stringify(win)}, its client to ${JSON.stringify(scene)}`);

    // Tab at the start: the idle beam stays where the layout has it.
    await s.reload();
    await recordKeys(page);
    const focused = await focus();
    check(!same(after([9]), startState), 'Tab would change nothing on screen');
    await page.press('Tab');
    // A paint after the Tab has been handled would show a beam the rules had pinned.
    const frames = await page.evaluate(() => mjSeen.frames);
    await page.waitFor((f) => mjSeen.frames > f, frames, 'a paint');
    await shows(startState, 'the beam to stay unpinned after Tab',
                { rect: around(startState, after([9])) });

    // Tab and Shift+Tab with the monster's strike zone on the beam's tip and on the figure's
    // front: the rules, had they run, would count a hit and a contact. Shift goes down
    // before the monster comes.
    for (let i = 0; i < STEPS; i++) await page.press('ArrowRight');
    const stepped = after(RIGHT);
    await shows(stepped, `the figure at ${stepped.figure}`, { rect: around(stepped) });
    // A modifier's own key-down runs the rules: before the monster is in reach.
    const notYet = (left, vk) => check(
      outcomesAt(RIGHT, left, vk).every((o) => sameGauges(o, startState)),
      `the monster came too near (${left}) before the modifier went down`);
    notYet(await monsterComes(stepped, 440), 16);
    const shifted = [...RIGHT, 16];
    await page.keyDown('Shift');
    const before = await monsterComes(stepped, 310);
    await page.press('Tab'); // with Shift held
    await page.keyUp('Shift');
    await page.press('Tab');
    const gauges = await s.gauges();
    check(sameGauges(gauges, after(shifted)),
          `Tab or Shift+Tab ran the rules: the gauges are ${JSON.stringify(gauges)}`);
    const seen = await s.look(stepped, { from: 0, to: 600, rect: around(stepped) });
    check(seen.left !== null, 'the monster shows nowhere after Tab');
    // Alt alone, with the monster in the same reach, counts the hit and the contact: pressed
    // at once, the monster where it was just seen, and looked at below.
    await page.press('Alt');
    for (const left of [before, seen.left]) {
      const ran = after([...shifted, ...times(ticksTo(shifted, left), 'tick2'), 9]);
      check(hitAndContact(ran),
            `the monster at ${left} is not in reach, the Tab check proves nothing: ${JSON.stringify(ran)}`);
    }
    check(seen.ok, `the scene after Tab and Shift+Tab differs in ${seen.count} pixels: ` +
          JSON.stringify(seen.first));
    check(await focus() === focused, `Tab or Alt moved the focus to ${await focus()}`);
    const tabs = (await page.evaluate(() => window.mjKeys)).filter((k) => k.code === 'Tab');
    check(tabs.length === 3 && tabs.every((k) => k.prevented),
          `the page let the browser have Tab: ${JSON.stringify(tabs)}`);

    await checkHit(s, outcomesAt(shifted, seen.left, 18, LATE), 'Alt');
    check(await focus() === focused, `Alt moved the focus to ${await focus()}`);

    // Ctrl+Tab: Ctrl goes down before the monster comes, Tab once it is in reach. Chromium
    // keeps Ctrl+Tab for itself (it switches tabs) and never gives it to the page; a key-down
    // of it that reaches the page, as from a browser that leaves it to pages, runs the rules.
    await s.reload();
    await recordKeys(page);
    for (let i = 0; i < STEPS; i++) await page.press('ArrowRight');
    await shows(stepped, `the figure at ${stepped.figure}`, { rect: around(stepped) });
    notYet(await monsterComes(stepped, 440), 17);
    await page.keyDown('Control');
    const controlled = [...RIGHT, 17];
    const reach = await monsterComes(stepped, 310);
    await page.press('Tab'); // with Ctrl held
    const given = (await page.evaluate(() => window.mjKeys)).filter((k) => k.code === 'Tab');
    if (given.length === 0) {
      await page.evaluate(() => document.dispatchEvent(new KeyboardEvent('keydown', {
        key: 'Tab', code: 'Tab', keyCode: 9, ctrlKey: true, bubbles: true, cancelable: true })));
    }
    await page.keyUp('Control');
    await checkHit(s, outcomesAt(controlled, reach, 9, LATE), 'Ctrl+Tab');
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log('ok: auto-repeat, Tab, Shift+Tab, Ctrl+Tab, Alt and F10 as the rules have them; ' +
                'no key scrolls the page; F5, F11, F12, Ctrl and Meta reach the rules and keep ' +
                "the browser's default");
  } finally {
    await s.close();
  }
});

// A key that the rules count as a hit and a contact, chosen with the monster in reach for a
// few ticks on: the gauges, once they change, as one of `outcomes` (the rules driver's, with
// the monster where it stood or ticks on: a loaded machine's key may come so late that the
// monster has passed the beam, and the rules count the contact alone, which shows as well
// that they ran), the figure and beam where they put them and the monster back at its reset
// place, walking on from there.
async function checkHit(s, outcomes, what) {
  const inReach = outcomes.findIndex((o) => !hitAndContact(o));
  check(inReach < 0 || inReach >= 4,
        `the monster walked out of reach before ${what}: ${JSON.stringify(outcomes)}`);
  const startState = after([]);
  const gauges = await waitFor(async () => {
    const g = await s.gauges();
    return { ok: !sameGauges(g, startState), ...g };
  }, `the gauges to change after ${what}`);
  const want = outcomes.find((o) => sameGauges(o, gauges));
  check(want !== undefined,
        `${what} left the gauges at ${JSON.stringify(gauges)}, want ${JSON.stringify(outcomes[0])}`);
  const [reset] = want.monster;
  const seen = await waitFor(() => s.look(want, { from: reset - 200, to: reset, rect: around(want) }),
                             `the monster back at ${reset} after ${what}`);
  check(seen.left % 5 === 0, `the monster shows at ${seen.left}`);
}
