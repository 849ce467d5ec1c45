// Runs in a page of the test's own server: the game's pictures from assets/ as the browser
// decodes them, the scene they make at their layout places for a state of the rules, and
// screenshots compared with it pixel for pixel.
'use strict';

window.mjLab = (() => {
  const pics = {};
  const BACKGROUND_AT = [40, 48];
  const BEAM_HEIGHT = 9;

  function pixelsOf(img) {
    const c = document.createElement('canvas');
    c.width = img.naturalWidth;
    c.height = img.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    return { w: c.width, h: c.height, d: g.getImageData(0, 0, c.width, c.height).data };
  }

  function loadImage(src) {
    return new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => resolve(pixelsOf(img));
      img.onerror = () => reject(new Error(`cannot load ${src}`));
      img.src = src;
    });
  }

  // The picture's pixels with the key colour (its bottom-left pixel's) left out.
  function keyed(p) {
    const k = (p.h - 1) * p.w * 4;
    const opaque = new Uint8Array(p.w * p.h);
    for (let i = 0; i < p.w * p.h; i++) {
      const o = i * 4;
      opaque[i] = (p.d[o] !== p.d[k] || p.d[o + 1] !== p.d[k + 1] || p.d[o + 2] !== p.d[k + 2]) ? 1 : 0;
    }
    return Object.assign({}, p, { opaque });
  }

  // The colour a client pixel shows for the state, as [r, g, b], or null where a pixel is
  // not the pictures' to say (the face colour is the browser's).
  function expected(x, y, state) {
    const at = (p, px, py) => { const o = (py * p.w + px) * 4; return [p.d[o], p.d[o + 1], p.d[o + 2]]; };
    let colour = null;
    const [bx, by] = BACKGROUND_AT;
    const b = pics.background;
    if (x - bx >= 0 && x - bx < b.w && y - by >= 0 && y - by < b.h) colour = at(b, x - bx, y - by);
    const over = (p, [l, t]) => {
      const px = x - l, py = y - t;
      if (px >= 0 && px < p.w && py >= 0 && py < p.h && p.opaque[py * p.w + px]) colour = at(p, px, py);
    };
    over(pics.figure, state.figure);
    const [lx, ly, lw] = state.beam;
    const f = pics.flame;
    if (x - lx >= 0 && x - lx < Math.min(lw, f.w) && y - ly >= 0 && y - ly < BEAM_HEIGHT) {
      colour = at(f, x - lx, y - ly);
    }
    if (state.monster) over(pics.monster, state.monster);
    return colour;
  }

  return {
    async load(base) {
      for (const name of ['background', 'figure', 'flame', 'monster']) {
        pics[name] = await loadImage(`${base}/${name}.bmp`);
      }
      pics.figure = keyed(pics.figure);
      pics.monster = keyed(pics.monster);
      return { figure: [pics.figure.w, pics.figure.h], monster: [pics.monster.w, pics.monster.h] };
    },
    // A PNG screenshot of the client area, kept for the checks that follow.
    async shot(base64) {
      this.last = await loadImage('data:image/png;base64,' + base64);
      return [this.last.w, this.last.h];
    },
    // The pixels of rect [x, y, w, h] that differ from the state's scene, and the first few;
    // `skip` rectangles are not looked at. In a shot of `scale` device pixels per CSS pixel
    // each of a pixel's scale x scale device pixels must show its colour.
    mismatches(state, rect, skip = [], face = null, scale = 1) {
      const s = this.last;
      const [x0, y0, w, h] = rect;
      let count = 0;
      const first = [];
      for (let y = Math.max(y0, 0); y < Math.min(y0 + h, s.h / scale); y++) {
        for (let x = Math.max(x0, 0); x < Math.min(x0 + w, s.w / scale); x++) {
          if (skip.some(([l, t, sw, sh]) => x >= l && x < l + sw && y >= t && y < t + sh)) continue;
          const want = expected(x, y, state) || face;
          if (!want) continue;
          for (let i = 0; i < scale * scale; i++) {
            const o = ((y * scale + Math.floor(i / scale)) * s.w + x * scale + i % scale) * 4;
            if (s.d[o] !== want[0] || s.d[o + 1] !== want[1] || s.d[o + 2] !== want[2]) {
              count++;
              if (first.length < 5) first.push([x, y, [s.d[o], s.d[o + 1], s.d[o + 2]], want]);
              break;
            }
          }
        }
      }
      return { count, first };
    },
    // Where along its patrol row (Top 120) the monster shows in the last shot, or null;
    // only its top `rows` rows are looked at (a box may cover the rest).
    monsterLeft(state, rows) {
      const m = pics.monster;
      for (let left = 0; left + m.w <= this.last.w; left++) {
        const s = Object.assign({}, state, { monster: [left, 120] });
        if (this.mismatches(s, [left, 120, m.w, Math.min(rows || m.h, m.h)]).count === 0) return left;
      }
      return null;
    },
    pixel(x, y) { const o = (y * this.last.w + x) * 4; return [...this.last.d.slice(o, o + 3)]; },
  };
})();
