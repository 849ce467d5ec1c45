#!/usr/bin/env node
// Writes the plain page the browser's rows are held against: the game's first frame shown by
// the usual means of the web, from the layout and the pictures in assets/. The window is a
// box with its caption, the client area scrolls by the browser's own means, the pictures are
// <img> elements at their layout places (PNGs, the key colour of the see-through ones left
// out as a web page has it), the labels are text and the gauges three <progress>. A 200 ms
// interval walks the monster as the patrol does (5 px a tick, turning below 40 and beyond
// 500): the least any page showing the patrol does. `?still` leaves it standing.
//
//   plain.js <assets> <out-dir>
'use strict';

const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

// A 24-bit bottom-up BMP as rows of R, G, B from the top.
function readBmp(file) {
  const b = fs.readFileSync(file);
  const offset = b.readUInt32LE(10);
  const width = b.readInt32LE(18);
  const height = b.readInt32LE(22);
  const bits = b.readUInt16LE(28);
  if (bits !== 24 || b.readUInt32LE(30) !== 0 || height <= 0) {
    throw new Error(`${file}: not an uncompressed bottom-up 24-bit BMP`);
  }
  const stride = Math.ceil((width * 3) / 4) * 4;
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    const row = offset + (height - 1 - y) * stride;
    for (let x = 0; x < width; x++) {
      const s = row + x * 3, d = (y * width + x) * 3;
      rgb[d] = b[s + 2]; rgb[d + 1] = b[s + 1]; rgb[d + 2] = b[s];
    }
  }
  return { width, height, rgb };
}

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const byte of buf) c = CRC_TABLE[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

// The picture as a PNG; keyed, the pixels of its bottom-left pixel's colour see-through.
function png({ width, height, rgb }, keyed) {
  const channels = keyed ? 4 : 3;
  const k = (height - 1) * width * 3;
  const raw = Buffer.alloc((width * channels + 1) * height);
  for (let y = 0; y < height; y++) {
    let o = y * (width * channels + 1);
    raw[o++] = 0;
    for (let x = 0; x < width; x++) {
      const s = (y * width + x) * 3;
      raw[o++] = rgb[s]; raw[o++] = rgb[s + 1]; raw[o++] = rgb[s + 2];
      if (keyed) {
        const key = rgb[s] === rgb[k] && rgb[s + 1] === rgb[k + 1] && rgb[s + 2] === rgb[k + 2];
        raw[o++] = key ? 0 : 255;
      }
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = keyed ? 6 : 2;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                        chunk('IHDR', ihdr), chunk('IDAT', zlib.deflateSync(raw, { level: 9 })),
                        chunk('IEND', Buffer.alloc(0))]);
}

const esc = (s) => String(s).replace(/&/g, '&amp;').replace(/</g, '&lt;');

function write(assets, out) {
  const layout = JSON.parse(fs.readFileSync(path.join(assets, 'layout.json'), 'utf8'));
  const form = layout.Form1;
  fs.mkdirSync(out, { recursive: true });
  const at = (c) => `left:${c.Left}px;top:${c.Top}px`;
  let right = 0, bottom = 0;
  const items = [];
  const controls = (cls) => layout.Controls.filter((c) => c.Class === cls);
  for (const c of layout.Controls) {
    right = Math.max(right, c.Left + c.Width);
    bottom = Math.max(bottom, c.Top + c.Height);
  }
  // The painting order of the scene: the pictures in the layout's order with the labels,
  // the gauges above everything.
  for (const c of layout.Controls) {
    if (c.Class === 'TImage') {
      const name = c.Picture.replace(/\.bmp$/, '.png');
      fs.writeFileSync(path.join(out, name), png(readBmp(path.join(assets, c.Picture)), c.Transparent));
      // A picture that does not size itself shows its top-left corner in its box.
      const size = c.AutoSize ? '' : `;width:${c.Width}px;height:${c.Height}px`;
      items.push(`<img id="${c.Name}" src="${name}" alt="" style="${at(c)}${size}">`);
    } else if (c.Class === 'TLabel') {
      items.push(`<span class="label" style="${at(c)}">${esc(c.Caption)}</span>`);
    }
  }
  for (const c of controls('TProgressBar')) {
    items.push(`<progress max="${c.Max - c.Min}" value="${c.Position - c.Min}" ` +
               `style="${at(c)};width:${c.Width}px;height:${c.Height}px"></progress>`);
  }
  const font = `${form.Font.Height}px "${form.Font.Name}", sans-serif`;
  const html = `<!DOCTYPE html>
<html lang="de">
<head>
<meta charset="utf-8">
<title>monsterjagd</title>
<link rel="icon" href="data:,">
<style>
html, body { margin: 0; height: 100%; }
body { position: relative; overflow: hidden; background: Canvas; color: CanvasText; font: ${font}; }
.window { position: absolute; box-sizing: border-box; display: flex; flex-direction: column;
          left: ${form.Left}px; top: ${form.Top}px; width: ${form.Width}px; height: ${form.Height}px;
          background: ButtonFace; color: ButtonText; border: 2px outset ButtonFace; }
.titlebar { display: flex; align-items: center; height: 18px; padding: 0 2px;
            background: ActiveCaption; color: CaptionText; font-weight: bold; }
.titlebar span { flex: 1; white-space: nowrap; }
.titlebar button { width: 16px; height: 14px; padding: 0; margin-left: 2px; font: 9px sans-serif; }
.client { position: relative; flex: 1; overflow: scroll; }
.content { position: relative; width: ${right}px; height: ${bottom}px; }
.content > * { position: absolute; }
.content img { object-fit: none; object-position: 0 0; }
.label { white-space: nowrap; }
progress { box-sizing: border-box; margin: 0; }
</style>
</head>
<body>
<div class="window">
<div class="titlebar"><span>${esc(form.Caption)}</span><button>_</button><button>□</button><button>×</button></div>
<div class="client"><div class="content">
${items.join('\n')}
</div></div>
</div>
<script>
if (location.search !== '?still') {
  const monster = document.getElementById('Image4');
  let left = monster.offsetLeft, step = -5;
  setInterval(() => {
    left += step;
    if (left < 40) step = 5; else if (left > 500) step = -5;
    monster.style.left = left + 'px';
  }, 200);
}
</script>
</body>
</html>
`;
  fs.writeFileSync(path.join(out, 'index.html'), html);
}

if (require.main === module) {
  const [assets, out] = process.argv.slice(2);
  if (!assets || !out) {
    console.error('usage: plain.js <assets> <out-dir>');
    process.exit(2);
  }
  write(path.resolve(assets), path.resolve(out));
}

module.exports = { write };
