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

run(async () => {
  const s = await start({ site, assets, chromium });
  try {
    const { page, lab } = s;
    await page.clickOn('#maximise');
    await page.waitFor(() => document.getElementById('hbar').hidden &&
                             document.getElementById('vbar').hidden &&
                             document.getElementById('scene').width >= 1001, undefined,
                       'the maximised window to show the whole scene');
    const gauges = await page.evaluate(() => [...document.querySelectorAll('#client progress')]
      .map((g) => [g.offsetLeft, g.offsetTop, g.offsetWidth, g.offsetHeight]));
    check(gauges.length === 3, `${gauges.length} gauges, want 3`);
    const [livesAt, ammoAt, scoreAt] = gauges;

    for (let i = 0; i < STEPS; i++) await page.press('ArrowRight');
    const stepped = statesAfter(replay, RIGHT).pop();
    const figureRect = [stepped.figure[0] - 8, stepped.figure[1] - 8, 92, 137];
    await waitFor(() => s.look(stepped, { rect: figureRect }), `the figure at ${stepped.figure}`, 5000);

    // The gauges as they show before the hit: the fill's colour from the full lives bar.
    await s.grab();
    const face = await lab.evaluate(() => mjLab.pixel(20, 40));
    const fill = await lab.evaluate(([l, t, w, h]) => mjLab.pixel(l + Math.floor(w / 2),
                                                                  t + Math.floor(h / 2)), livesAt);
    const bars = () => lab.evaluate(({ rects, fill }) => rects.map((r) => mjLab.filled(r, fill)),
                                    { rects: gauges, fill });
    const [livesBefore, ammoBefore, scoreBefore] = await bars();
    check(scoreBefore === 0 && Math.abs(ammoBefore - ammoAt[2]) <= 4,
          `before the hit the bars show ${[livesBefore, ammoBefore, scoreBefore]} px of fill`);

    // Fire with the strike zone well on the beam's tip.
    const aim = stepped.figure[0] + 110;
    const left = await s.monsterComes(stepped, aim);
    await page.press('Space');
    const got = await s.gauges();
    const outcomes = outcomesAt(replay, RIGHT, left, 32);
    const hit = (o) => o.score === stepped.score + 1 && o.ammo === stepped.ammo - 1 &&
                       o.lives === stepped.lives;
    check(outcomes.every(hit),
          `the monster walked out of the zone before the shot: ${JSON.stringify(outcomes)}`);
    check(outcomes.some((o) => o.score === got.score && o.ammo === got.ammo && o.lives === got.lives),
          `after the hit the gauges are ${JSON.stringify(got)}, want ${JSON.stringify(outcomes[0])}`);

    // On screen, once the shot has expired: the figure and the spent beam where the rules
    // put them, the monster at its reset place or a few steps on from it, the rest unchanged.
    const [reset] = outcomes[0].monster;
    const spent = statesAfter(replay, [...RIGHT, 32, 'tick1']).pop();
    check(spent.beam[2] === 0, `the shot does not expire in the rules driver: ${JSON.stringify(spent)}`);
    // The page's resize grip stays in the corner of the maximised window.
    const scene = await page.box('#scene');
    const grip = [scene.width - 16, scene.height - 16, 16, 16];
    const seen = await waitFor(() => s.look(spent, { from: reset - 40, to: reset, face,
                                                     skip: [...LABELS, ...gauges, grip] }),
                               `the scene after the hit, the monster back at ${reset}`, 5000);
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
