#!/usr/bin/env node
// Lighthouse's audits for bench/run.py: the game's site and the plain page (plain.js), both
// served from this machine compressed as a static host serves them, each audited with
// Lighthouse's mobile and desktop presets over the given Chromium, by turns. Prints one JSON
// object: every run's four scores, first and largest contentful paint.
//
//   lighthouse.js <lighthouse-cli> <site> <plain-dir> <chromium> <runs>
//
// <lighthouse-cli> is the pinned Lighthouse's cli/index.js, installed by
// tools/install-deps.sh bench; each audit is one run of it, which starts a Chromium of its
// own (a fresh profile) through CHROME_PATH.
'use strict';

const { execFile } = require('child_process');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.png': 'image/png', '.json': 'application/json',
                '.webmanifest': 'application/manifest+json' };
// What a static host compresses: text and the program; the PNGs are compressed already.
const COMPRESSED = new Set(['.html', '.js', '.css', '.wasm', '.json', '.webmanifest']);
const CATEGORIES = ['performance', 'accessibility', 'best-practices', 'seo'];
const PRESETS = ['mobile', 'desktop'];

// roots: URL prefix → folder, the longest first. Each file read and gzipped once (zlib's
// default level, as a host compressing on the fly does), sent with Content-Encoding where the
// browser asks for it.
function serve(roots) {
  const kept = new Map();
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(req.url.split('?')[0]);
    for (const [prefix, folder] of roots) {
      if (!url.startsWith(prefix)) continue;
      const file = path.join(folder, url.slice(prefix.length) || 'index.html');
      if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) break;
      const ext = path.extname(file);
      const gzip = COMPRESSED.has(ext) && /\bgzip\b/.test(req.headers['accept-encoding'] || '');
      const key = `${gzip}:${file}`;
      if (!kept.has(key)) {
        const data = fs.readFileSync(file);
        kept.set(key, gzip ? zlib.gzipSync(data) : data);
      }
      const headers = { 'Content-Type': TYPES[ext] || 'application/octet-stream',
                        Vary: 'Accept-Encoding' };
      if (gzip) headers['Content-Encoding'] = 'gzip';
      res.writeHead(200, headers);
      res.end(kept.get(key));
      return;
    }
    res.writeHead(404, { 'Content-Type': 'text/plain' });
    res.end('not found');
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ server, base: `http://127.0.0.1:${server.address().port}` })));
}

// The figures of one report: the four scores out of 100, the audits that kept a category
// other than performance below 100 (by their ids), and the two paints.
function summary(report) {
  const scores = {};
  const failed = [];
  for (const id of CATEGORIES) {
    const c = report.categories[id];
    scores[id] = c && c.score !== null ? Math.round(c.score * 100) : null;
    if (!c || id === 'performance') continue;
    for (const ref of c.auditRefs) {
      const a = report.audits[ref.id];
      if (ref.weight > 0 && a && a.score !== null && a.score < 1) failed.push(`${id}: ${ref.id}`);
    }
  }
  return { version: report.lighthouseVersion, scores, failed,
           fcp_ms: report.audits['first-contentful-paint'].numericValue,
           lcp_ms: report.audits['largest-contentful-paint'].numericValue,
           warnings: report.runWarnings || [] };
}

function audit(cli, chromium, url, preset, out) {
  // As root Chromium starts only without its sandbox (as support/web/chromium.js has it).
  const root = process.getuid && process.getuid() === 0;
  const flags = ['--headless=new', ...(root ? ['--no-sandbox'] : [])];
  const args = [cli, url, '--quiet', '--output=json', `--output-path=${out}`,
                `--only-categories=${CATEGORIES.join(',')}`, `--chrome-flags=${flags.join(' ')}`];
  if (preset === 'desktop') args.push('--preset=desktop');
  const options = { env: { ...process.env, CHROME_PATH: chromium }, timeout: 180000,
                    maxBuffer: 1 << 24 };
  return new Promise((resolve, reject) => {
    execFile(process.execPath, args, options, (error, _, stderr) => {
      const where = `Lighthouse on ${url} (${preset})`;
      if (error) {
        const said = String(stderr || error.message).trim().split('\n').slice(-3).join(' ');
        reject(new Error(`${where} failed: ${said}`));
        return;
      }
      const report = JSON.parse(fs.readFileSync(out, 'utf8'));
      if (report.runtimeError) reject(new Error(`${where}: ${report.runtimeError.message}`));
      else resolve(summary(report));
    });
  });
}

async function main() {
  const [cli, site, plain, chromium, runsArg] = process.argv.slice(2);
  if (!runsArg) {
    console.error('usage: lighthouse.js <lighthouse-cli> <site> <plain-dir> <chromium> <runs>');
    process.exit(2);
  }
  const runs = Number(runsArg);
  const { server, base } = await serve([['/plain/', path.resolve(plain) + '/'],
                                        ['/', path.resolve(site) + '/']]);
  const pages = { game: `${base}/`, plain: `${base}/plain/` };
  const tmp = fs.mkdtempSync(path.join(os.tmpdir(), 'mj-lighthouse-'));
  const out = { runs: {} };
  for (const preset of PRESETS) out.runs[preset] = { game: [], plain: [] };
  try {
    for (let i = 0; i < runs; i++) {
      for (const preset of PRESETS) {
        for (const name of i % 2 ? ['plain', 'game'] : ['game', 'plain']) {
          const r = await audit(cli, chromium, pages[name], preset, path.join(tmp, 'report.json'));
          out.version = r.version;
          delete r.version;
          out.runs[preset][name].push(r);
        }
      }
    }
  } finally {
    server.close();
    fs.rmSync(tmp, { recursive: true, force: true });
  }
  process.stdout.write(JSON.stringify(out) + '\n');
}

main().catch((e) => { console.error(`lighthouse.js: ${e.message || e}`); process.exit(1); });
