#!/usr/bin/env node
// A site whose program cannot be had (a host that lost monsterjagd.wasm): the page says so,
// naming the file, instead of staying empty, and shows no window.
//
//   test_start_failure.js <site> <assets> <replay> <chromium>
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { check, run } = require('./session.js');
const { launch } = require('../../../support/web/chromium.js');
const { serve } = require('../../../support/web/serve.js');
const [site, , , chromium] = process.argv.slice(2);

run(async () => {
  const broken = fs.mkdtempSync(path.join(os.tmpdir(), 'mj-site-'));
  for (const file of fs.readdirSync(site)) {
    if (file !== 'monsterjagd.wasm') fs.copyFileSync(path.join(site, file), path.join(broken, file));
  }
  const { server, base } = await serve({ '/': broken + '/' });
  const browser = await launch(chromium);
  try {
    const page = await browser.newPage();
    await page.goto(`${base}/`);
    const said = await page.waitFor(() => {
      const over = document.getElementById('over');
      return over.hidden ? null : { text: over.textContent,
                                    window: !document.getElementById('window').hidden };
    }, undefined, 'the page to say that the program cannot be had', 10000);
    check(/monsterjagd/.test(said.text) && /monsterjagd\.wasm/.test(said.text) && /404/.test(said.text),
          `the page says "${said.text}"`);
    check(!said.window, 'a window shows without its program');
    console.log(`ok: without its program the page says "${said.text}"`);
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(broken, { recursive: true, force: true });
  }
});
