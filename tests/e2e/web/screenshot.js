#!/usr/bin/env node
// The README's picture of the game in Chromium, taken as tools/screenshot.sh takes the
// desktop's: the site served on this machine, the figure where it starts, one shot fired,
// the page taken as it shows the beam. With `phone`, on a phone's screen (390 by 844 CSS
// pixels at three device pixels each, a touch screen): the window fitted to it, the
// on-screen keys below it, the space bar shown pressed.
//
//   screenshot.js <site> <chromium> <out.png> [phone | phone-turned]
'use strict';

const fs = require('fs');
const path = require('path');
const { launch } = require('../../../support/web/chromium.js');
const { serve } = require('../../../support/web/serve.js');
const { shown } = require('./session.js');
const [site, chromium, out, device] = process.argv.slice(2);
const SCREENS = {
  desktop: { width: 1100, height: 800 },
  phone: { width: 390, height: 844, scale: 3, mobile: true, touch: true },
  'phone-turned': { width: 844, height: 390, scale: 3, mobile: true, touch: true },
};

(async () => {
  const { server, base } = await serve({ '/': path.resolve(site) + '/' });
  const browser = await launch(chromium);
  try {
    const screen = SCREENS[device || 'desktop'];
    if (!screen) throw new Error(`no screen ${device}`);
    const page = await browser.newPage(screen);
    await page.goto(`${base}/`);
    await shown(page, screen.touch);
    if (screen.touch) {
      // Held, the key shows pressed; let go once the picture is taken.
      await page.touchOn('#pad .space', 1);
    } else {
      await page.press('Space');
    }
    fs.writeFileSync(out, await page.screenshot());
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
