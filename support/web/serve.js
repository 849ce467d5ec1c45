// A static server for the site and the pictures' files, on a free port of this machine.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.bmp': 'image/bmp', '.png': 'image/png', '.json': 'application/json',
                '.webmanifest': 'application/manifest+json' };

// roots: URL prefix → folder; redirects: URL path → where it is sent on, as some hosts send
// a folder's index.html on to the folder. Resolves with the server and its address.
function serve(roots, redirects = {}) {
  const server = http.createServer((req, res) => {
    const url = decodeURIComponent(req.url.split('?')[0]);
    if (redirects[url]) {
      res.writeHead(301, { Location: redirects[url] });
      res.end();
      return;
    }
    for (const [prefix, folder] of Object.entries(roots)) {
      if (!url.startsWith(prefix)) continue;
      const rel = url.slice(prefix.length) || 'index.html';
      const file = path.join(folder, rel);
      if (!file.startsWith(folder) || !fs.existsSync(file) || fs.statSync(file).isDirectory()) break;
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      fs.createReadStream(file).pipe(res);
      return;
    }
    res.writeHead(404);
    res.end();
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () =>
    resolve({ server, base: `http://127.0.0.1:${server.address().port}` })));
}

module.exports = { serve };
