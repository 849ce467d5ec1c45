#!/usr/bin/env node
// A hit on screen: the figure steps right, the space bar fires once the monster's strike
// zone is on the beam's tip (and not yet on the figure's front), and the page shows what the
// rules driver (`replay`) has for it with the monster where the screenshots saw it: the score
// up by one, the ammunition down by one, the lives as they were, the monster back at its
// reset place and walking on from there; in the <progress> values and on screen, the window
// maximised so that the whole scene with all three gauges is in view.
//
//   test_hit.js <site> <assets> <replay> <chromium>
'use strict';

const { check, waitFor, statesAfter, outcomesAt, start, run } = require('./session.js');
const [site, assets, replay, chromium] = process.argv.slice(2);

// Far enough right that the monster's strike zone comes to the fired beam's tip a few seconds
// after the start; the figure's front it reaches only later.
const STEPS = 25;
const RIGHT = Array(STEPS).fill(39);
const LABELS = [[40, 0, 60, 16], [264, 0, 80, 16], [96, 664, 60, 16]];

// How late a key may come after the look that chose its moment, in patrol ticks: a loaded
// machine's screenshots and key presses lag by a second and more.
const ROOM = 6;

run(async () => {
  // All the rules driver's answers first: the monster walks from the page's start on.
  const stepped = statesAfter(replay, RIGHT).pop();
  // Where the monster stands at each patrol tick after the steps, and what a shot then
  // gives: the moment chosen is the first of the hits, which leaves the most room for a
  // late key before the monster reaches the figure.
  const walk = statesAfter(replay, [...RIGHT, ...Array(80).fill('tick2')]).slice(RIGHT.length);
  const hit = (o) => o.score === stepped.score + 1 && o.ammo === stepped.ammo - 1 &&
                     o.lives === stepped.lives;
  const shots = walk.map((_, k) => statesAfter(replay, [...RIGHT, ...Array(k).fill('tick2'),
                                                        32]).pop());
  const first = shots.findIndex(hit);
  check(first > 0, 'the rules driver\'s shot never hits the monster');
  const room = shots.slice(first).findIndex((o) => !hit(o));
  check(room > ROOM, `the monster is in the beam's zone for ${room} ticks only`);
  const aim = walk[first].monster[0];

  const s = await start({ site, assets, chromium });
  try {
    const { page, lab } = s;
    let gauges, livesAt, ammoAt, scoreAt, face, fill, bars, livesBefore, ammoBefore, outcomes;
    for (let attempt = 1; ; attempt++) {
      await page.clickOn('#maximise');
      await page.waitFor(() => document.getElementById('hbar').hidden &&
                               document.getElementById('vbar').hidden &&
                               document.getElementById('scene').width >= 1001, undefined,
                         'the maximised window to show the whole scene');
      gauges = await page.evaluate(() => [...document.querySelectorAll('#client progress')]
        .map((g) => [g.offsetLeft, g.offsetTop, g.offsetWidth, g.offsetHeight]));
      check(gauges.length === 3, `${gauges.length} gauges, want 3`);
      [livesAt, ammoAt, scoreAt] = gauges;

      // The steps at once, in the page (web.keys has keys through the browser's input): one
      // by one, a loaded machine's key presses take so long that the monster comes first.
      await page.evaluate((n) => {
        for (let i = 0; i < n; i++) {
          document.dispatchEvent(new KeyboardEvent('keydown', {
            key: 'ArrowRight', code: 'ArrowRight', keyCode: 39, bubbles: true, cancelable: true }));
        }
      }, STEPS);
      // A step that came once the monster was in reach counted a hit of its own: the steps
      // took the loaded machine too long, a new game, a new try.
      const steppedGauges = await s.gauges();
      if (steppedGauges.score !== stepped.score || steppedGauges.lives !== stepped.lives) {
        check(attempt < 3, `three times the steps came too late: ${JSON.stringify(steppedGauges)}`);
        await s.reload();
        continue;
      }
      const figureRect = [stepped.figure[0] - 8, stepped.figure[1] - 8, 92, 137];
      await waitFor(() => s.look(stepped, { rect: figureRect }), `the figure at ${stepped.figure}`);

      // The gauges as they show before the hit: the fill's colour from the full lives bar.
      // The screen may not show the maximised window's gauges yet: waited for.
      bars = () => lab.evaluate(({ rects, fill }) => rects.map((r) => mjLab.filled(r, fill)),
                                { rects: gauges, fill });
      await waitFor(async () => {
        await s.grab();
        face = await lab.evaluate(() => mjLab.pixel(20, 40));
        fill = await lab.evaluate(([l, t, w, h]) => mjLab.pixel(l + Math.floor(w / 2),
                                                                t + Math.floor(h / 2)), livesAt);
        let scoreBefore;
        [livesBefore, ammoBefore, scoreBefore] = await bars();
        return { ok: scoreBefore === 0 && Math.abs(ammoBefore - ammoAt[2]) <= 4,
                 fill: [livesBefore, ammoBefore, scoreBefore] };
      }, 'the bars before the hit to show the full ammunition and no score');

      // Fire once the monster's strike zone has come to the beam's tip.
      const left = await s.monsterComes(stepped, aim);
      await page.press('Space');
      const got = await waitFor(async () => {
        const g = await s.gauges();
        return { ok: g.score !== stepped.score || g.ammo !== stepped.ammo ||
                     g.lives !== stepped.lives, ...g };
      }, 'the gauges to change after the shot');
      // What the shot gives with the monster where it was seen and any number of ticks on.
      outcomes = outcomesAt(replay, RIGHT, left, 32, 40);
      const late = outcomes.findIndex((o) => o.score === got.score && o.ammo === got.ammo &&
                                             o.lives === got.lives);
      check(late >= 0, `after the shot the gauges are ${JSON.stringify(got)}, which no moment ` +
                       `of the rules driver's walk from ${left} gives`);
      // The look that saw the monster at `left` or the key came so late that the monster had
      // walked out of the zone: the machine's lag, not the game's; a new game, a new try.
      if (hit(outcomes[late])) break;
      check(attempt < 3, `three shots came too late for the monster seen at ${left}: the ` +
                         `gauges are ${JSON.stringify(got)}`);
      await s.reload();
    }

    // On screen, once the shot has expired: the figure and the spent beam where the rules
    // put them, the monster at its reset place or a few steps on from it, the rest unchanged.
    const [reset] = outcomes[0].monster;
    const spent = statesAfter(replay, [...RIGHT, 32, 'tick1']).pop();
    check(spent.beam[2] === 0, `the shot does not expire in the rules driver: ${JSON.stringify(spent)}`);
    // The page's resize grip stays in the corner of the maximised window.
    const scene = await page.box('#scene');
    const grip = [scene.width - 16, scene.height - 16, 16, 16];
    // A loaded machine may look late: the monster seen anywhere on its way on from there.
    const seen = await waitFor(() => s.look(spent, { from: reset - 200, to: reset, face,
                                                     skip: [...LABELS, ...gauges, grip] }),
                               `the scene after the hit, the monster back at ${reset}`);
    check(seen.left % 5 === 0, `the monster shows at ${seen.left}`);
    const [livesAfter, ammoAfter, scoreAfter] = await bars();
    check(livesAfter === livesBefore, `the lives bar changed: ${livesBefore} -> ${livesAfter} px`);
    // A bar is filled in proportion to its value, give or take its rounded ends.
    const want = (at, v, max) => Math.round(at[2] * v / max);
    const { ammo, score } = outcomes[0];
    const [ammoMax, scoreMax] = await page.evaluate(() =>
      [...document.querySelectorAll('#client progress')].slice(1).map((g) => g.max));
    check(Math.abs(ammoAfter - want(ammoAt, ammo, ammoMax)) <= 4 && ammoAfter < ammoBefore,
          `the ammunition bar shows ${ammoAfter} px of fill, want about ${want(ammoAt, ammo, ammoMax)}`);
    check(scoreAfter > 0 && Math.abs(scoreAfter - want(scoreAt, score, scoreMax)) <= 4,
          `the score bar shows ${scoreAfter} px of fill, want about ${want(scoreAt, score, scoreMax)}`);
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log('ok: a hit on screen and in the gauges as the rules have it');
  } finally {
    await s.close();
  }
});
