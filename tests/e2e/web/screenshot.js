#!/usr/bin/env node
// The README's picture of the game in Chromium: the site served on this machine, the figure
// stepped right and up, a shot fired, the page taken as it shows the beam.
//
//   screenshot.js <site> <chromium> <node_modules> <out.png>
'use strict';

const path = require('path');
const [site, chromiumPath, modules, out] = process.argv.slice(2);
const { chromium } = require(path.resolve(modules, 'playwright-core'));
const { serve } = require('./serve.js');

(async () => {
  const { server, base } = await serve({ '/': path.resolve(site) + '/' });
  const browser = await chromium.launch({ executablePath: chromiumPath,
                                          args: ['--no-sandbox', '--force-color-profile=srgb'] });
  try {
    const page = await browser.newPage({ viewport: { width: 1100, height: 800 } });
    await page.goto(`${base}/`);
    await page.waitForFunction(() => Number(document.body.dataset.frames || 0) > 0);
    for (const key of ['ArrowRight', 'ArrowRight', 'ArrowRight', 'ArrowUp', 'ArrowUp']) {
      await page.keyboard.press(key);
    }
    await page.keyboard.press('Space');
    await page.screenshot({ path: out });
  } finally {
    await browser.close();
    server.close();
  }
})();
