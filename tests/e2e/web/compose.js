// Runs in a page of the test's own server: the game's pictures from assets/ as the browser
// decodes them, the scene they make at their layout places for a state of the rules, and
// screenshots compared with it pixel for pixel. A state's `scroll` [x, y] (none: 0, 0) is
// where the window's content stands: the rules' states already have the moved places of
// what they change, the background and the patrol row move with the scroll as well.
'use strict';

window.mjLab = (() => {
  const pics = {};
  const BACKGROUND_AT = [40, 48];
  const PATROL_TOP = 120;
  const BEAM_HEIGHT = 9;
  const scrollOf = (state) => state.scroll || [0, 0];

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
    const [sx, sy] = scrollOf(state);
    const [bx, by] = [BACKGROUND_AT[0] - sx, BACKGROUND_AT[1] - sy];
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
    // `skip` rectangles are not looked at. With `limit` it stops counting there. In a shot
    // of `scale` device pixels per CSS pixel each of a pixel's scale x scale device pixels
    // must show its colour.
    mismatches(state, rect, skip = [], face = null, limit = Infinity, scale = 1) {
      const s = this.last;
      const [x0, y0, w, h] = rect;
      let count = 0;
      const first = [];
      for (let y = Math.max(y0, 0); y < Math.min(y0 + h, s.h / scale) && count < limit; y++) {
        for (let x = Math.max(x0, 0); x < Math.min(x0 + w, s.w / scale) && count < limit; x++) {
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
    // Where along its patrol row the monster shows in the last shot, or null: the first Left
    // from `from` to `to` where it shows whole, or cut by the shot's edges with some of its
    // picture in sight.
    monsterLeft(state, from = 0, to = this.last.w - 1) {
      const m = pics.monster;
      const top = PATROL_TOP - scrollOf(state)[1];
      const inSight = (left) => {
        let n = 0;
        for (let py = Math.max(0, -top); py < Math.min(m.h, this.last.h - top); py++) {
          for (let px = Math.max(0, -left); px < Math.min(m.w, this.last.w - left); px++) {
            n += m.opaque[py * m.w + px];
          }
        }
        return n > 0;
      };
      for (let left = from; left <= to; left++) {
        const s = Object.assign({}, state, { monster: [left, top] });
        if (this.mismatches(s, [left, top, m.w, m.h], [], null, 1).count === 0 && inSight(left)) {
          return left;
        }
      }
      return null;
    },
    // How many pixels of the middle row of rect [x, y, w, h] have exactly the colour
    // [r, g, b]: how far a gauge's bar is filled.
    filled([x0, y0, w, h], colour) {
      const y = y0 + Math.floor(h / 2);
      let n = 0;
      for (let x = x0; x < x0 + w; x++) {
        if (this.pixel(x, y).every((c, i) => c === colour[i])) n++;
      }
      return n;
    },
    pixel(x, y) { const o = (y * this.last.w + x) * 4; return [...this.last.d.slice(o, o + 3)]; },
  };
})();
