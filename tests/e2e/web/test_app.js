#!/usr/bin/env node
// The site as an installable app, served as `make web-run` serves it (serve_site.py): every
// file of it with the type a browser wants, Chromium's installability check missing nothing,
// the manifest's icons loaded at the sizes it says, each the desktops' icon with its pixels
// repeated a whole number of times; the home-screen icon of iPhones and iPads the same at
// 180 pixels, laid opaque on the page's white.
//
//   test_app.js <site> <assets> <replay> <chromium> <python3> <serve_site.py>
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { spawn } = require('child_process');
const { launch } = require('../../../support/web/chromium.js');
const { check, waitFor, run } = require('./session.js');
const [site, assets, , chromium, python, serveSite] = process.argv.slice(2);

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.webmanifest': 'application/manifest+json',
                '.png': 'image/png' };

function host() {
  const proc = spawn(python, [serveSite, site, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
  return new Promise((resolve, reject) => {
    let said = '';
    proc.stdout.on('data', (c) => {
      said += c;
      const m = said.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (m) resolve({ proc, base: m[0] });
    });
    proc.once('exit', (code) => reject(new Error(`serve_site.py ended (${code}): ${said}`)));
  });
}

const typeOf = (url) => new Promise((resolve, reject) => {
  http.get(url, (res) => { res.resume(); resolve(res.headers['content-type']); }).on('error', reject);
});

run(async () => {
  const { proc, base } = await host();
  const browser = await launch(chromium);
  try {
    for (const file of fs.readdirSync(site).sort()) {
      const want = TYPES[path.extname(file)];
      check(want, `the site has ${file}, of no type the test knows`);
      const got = await typeOf(base + file);
      check(got && got.split(';')[0] === want, `${file} is served as ${got}, want ${want}`);
    }

    const page = await browser.newPage();
    await page.goto(base);
    await page.waitFor(() => mjSeen.frames > 0, undefined,
                       'the first frame', 20000);
    // The check wants the service worker the page registers after its first frame.
    const { installabilityErrors: errors } = await waitFor(async () => {
      const r = await page.send('Page.getInstallabilityErrors');
      return { ok: r.installabilityErrors.length === 0, ...r };
    }, 'Chromium to find the page installable', 20000);
    check(errors.length === 0, `not installable: ${JSON.stringify(errors)}`);
    const { url, errors: manifestErrors, data } = await page.send('Page.getAppManifest');
    check(manifestErrors.length === 0, `the manifest ${url}: ${JSON.stringify(manifestErrors)}`);
    const manifest = JSON.parse(data);
    check(manifest.name === 'monsterjagd' && manifest.display === 'standalone',
          `the manifest names ${manifest.name}, display ${manifest.display}`);
    check(manifest.start_url === './' && manifest.scope === './',
          `start_url ${manifest.start_url} and scope ${manifest.scope}: the site is in any folder`);

    // Each icon as the page loads it, held to the desktops' icon pixel for pixel (on its
    // ground, where it has one).
    const icon = fs.readFileSync(path.join(assets, 'icon.png')).toString('base64');
    const sizes = manifest.icons.map((i) => Number(i.sizes.split('x')[0]));
    check(sizes.includes(192) && sizes.includes(512), `the manifest's icons are ${sizes}`);
    const touchIcon = await page.evaluate(() => {
      const link = document.querySelector('link[rel=apple-touch-icon]');
      return link && link.href;
    });
    check(touchIcon, 'the page links no apple-touch-icon');
    const icons = [...manifest.icons.map((i) => ({ ...i, src: new URL(i.src, url).href })),
                   { src: touchIcon, sizes: '180x180', ground: [255, 255, 255] }];
    for (const i of icons) {
      const seen = await page.evaluate(async ({ src, sizes, icon, ground }) => {
        const pixels = (bitmap) => {
          const c = new OffscreenCanvas(bitmap.width, bitmap.height);
          const g = c.getContext('2d');
          g.drawImage(bitmap, 0, 0);
          return g.getImageData(0, 0, c.width, c.height).data;
        };
        const got = await createImageBitmap(await (await fetch(src)).blob());
        const was = await createImageBitmap(await (await fetch(`data:image/png;base64,${icon}`)).blob());
        const [w, h] = sizes.split('x').map(Number);
        if (got.width !== w || got.height !== h) return { size: [got.width, got.height] };
        const times = Math.floor(w / was.width);
        const left = (w - was.width * times) / 2;
        const a = pixels(got), b = pixels(was);
        let wrong = 0, first = null;
        for (let y = 0; y < h; y++) {
          for (let x = 0; x < w; x++) {
            const sx = Math.floor((x - left) / times), sy = Math.floor((y - left) / times);
            const inside = sx >= 0 && sy >= 0 && sx < was.width && sy < was.height;
            for (let k = 0; k < 4; k++) {
              const at = (sy * was.width + sx) * 4;
              let want = inside ? b[at + k] : 0;
              if (ground) {
                const alpha = inside ? b[at + 3] : 0;
                want = k === 3 ? 255 : Math.round((want * alpha + ground[k] * (255 - alpha)) / 255);
              }
              if (a[(y * w + x) * 4 + k] !== want) { wrong++; first = first || [x, y, k]; }
            }
          }
        }
        return { size: [w, h], wrong, first };
      }, { src: i.src, sizes: i.sizes, icon, ground: i.ground });
      check(seen.wrong === 0, `${i.src} (${i.sizes}) is ${JSON.stringify(seen)} off the icon`);
    }
    check(page.errors.length === 0, `the page raised: ${page.errors}`);
    console.log(`ok: installable, ${icons.length} icons, every file of the right type`);
  } finally {
    await browser.close();
    proc.kill();
  }
});
