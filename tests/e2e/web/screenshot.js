#!/usr/bin/env node
// The README's picture of the game in Chromium, taken as tools/screenshot.sh takes the
// desktop's: the site served on this machine, the figure where it starts, one shot fired,
// the page taken as it shows the beam.
//
//   screenshot.js <site> <chromium> <out.png>
'use strict';

const fs = require('fs');
const path = require('path');
const { launch } = require('../../../support/web/chromium.js');
const { serve } = require('../../../support/web/serve.js');
const [site, chromium, out] = process.argv.slice(2);

(async () => {
  const { server, base } = await serve({ '/': path.resolve(site) + '/' });
  const browser = await launch(chromium);
  try {
    const page = await browser.newPage({ width: 1100, height: 800 });
    await page.goto(`${base}/`);
    await page.waitFor(() => Number(document.body.dataset.frames || 0) > 0, undefined,
                       'the first frame');
    await page.press('Space');
    fs.writeFileSync(out, await page.screenshot());
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
