#!/usr/bin/env python3
"""The Windows build under Wine on a denser screen: in a prefix whose user chose 120 dots
per inch, the window's font is 14 pixels high (11 at 96) and its text 16 pixels high (13 at
96), so every element's edges are scaled by 16/13, each to the nearest pixel; the labels
stand where their edges scaled to, in that font; the pictures are drawn as they are, not
stretched to their grown bounds; the window's outer size stays as stored.
"""

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check

DPI = 120
FONT_HEIGHT = 14
TEXT_HEIGHT = 16
OUTER_SIZE = (731, 641)
# The stored bounds and, worked out by hand, each edge times 16/13 rounded: the gauges,
# the pictures' elements, the labels' places.
GAUGES = [((40, 16, 41, 17), (49, 20, 51, 21)),
          ((264, 16, 150, 17), (325, 20, 185, 21)),
          ((96, 680, 905, 17), (118, 837, 1114, 21))]
BACKGROUND = ((40, 48), (49, 59))
FIGURE = ((10, 320), (12, 394))
BEAM = ((67, 344, 13, 9), (82, 423, 16, 11))
MONSTER_TOP = (120, 148)
LABELS = [("Leben", (40, 0), (49, 0)), ("Munition", (264, 0), (325, 0)),
          ("Score", (96, 664), (118, 817))]


def check_label(s, shot, face, text, x0, y0):
    """The label's text where the font inks it and nowhere else. Ink, not black: how
    Wine smooths a font's edges on screen is its own business; the glyphs' size and place
    are the font's."""
    rows = s.probe("text", "MS Sans Serif", str(FONT_HEIGHT), text)["row"]
    bad = [(x, y) for y, row in enumerate(rows) for x, c in enumerate(row)
           if (shot.px(x0 + x, y0 + y) != face) != (c == "#")]
    check(not bad, f"label {text!r} at {x0},{y0} differs from the text in the window's font at "
                   f"{FONT_HEIGHT} px at {len(bad)} pixels, first {bad[:5]}"
                   f"{h.keep_picture(shot, 'label')}")


def test(args):
    pics = h.Pictures(args.assets)
    with w.WineSession(args.prefix, args.probe) as s:
        dpi = s.probe("dpi")["dpi"]
        check(dpi == [f"{DPI},{DPI}"], f"the prefix's screen has {dpi} dots per inch, want {DPI}")
        zero = s.probe("text", "MS Sans Serif", str(FONT_HEIGHT), "0")["size"][0]
        check(w.ints(zero)[1] == TEXT_HEIGHT,
              f"'0' in the window's font at {FONT_HEIGHT} px is {zero} (width, height): the "
              f"table below is worked out for a text height of {TEXT_HEIGHT}")
        game = s.start_game(args.game)
        facts = s.main_window(game)
        outer = w.ints(facts["window"][0])
        check(outer[2:] == OUTER_SIZE, f"the window's outer size is {outer[2:]} at {DPI} dpi, "
                                       f"want {OUTER_SIZE} as stored")
        got = [g[:4] for g in w.gauges(facts)]
        want = [dense for _, dense in GAUGES]
        check(got == want, f"the gauges at {DPI} dpi stand at {got}, want {want}")

        # Maximised, the grown scene shows whole, unscrolled.
        s.wine(s.probe_exe, "show", "max")
        facts = h.wait_for(lambda: (lambda f: f if f["state"] == ["maximised"] else None)(
            s.probe("main")), 10, what="the window maximised")
        win = s.client(facts)
        check([g[:4] for g in w.gauges(facts)] == want,
              f"the maximised window shows the scene scrolled: {w.gauges(facts)}")
        shot = h.wait_for(lambda: s.grab(s.xlib().root, win)[0], 5, what="a picture")
        face = shot.px(20, 48)
        for text, _, (x0, y0) in LABELS:
            check_label(s, shot, face, text, x0, y0)

        pics.BACKGROUND_AT = BACKGROUND[1]
        bx, by, bw, bh = BEAM[1]
        pics.BEAM_HEIGHT = bh
        hits = pics.monster.find(shot)
        check(len(hits) == 1 and hits[0][1] == MONSTER_TOP[1],
              f"the monster shows at {hits}, want Top {MONSTER_TOP[1]}")
        state = {"figure": FIGURE[1], "beam": (bx, by, bw), "monster": hits[0]}
        # Below the labels' and gauges' row and above the score's.
        top, bottom = GAUGES[0][1][1] + GAUGES[0][1][3], LABELS[2][2][1]
        bad = pics.mismatches(shot, (0, top, win[2], bottom - top), state, face)
        check(not bad, f"{len(bad)} scene pixels differ from the pictures drawn unstretched "
                       f"at their scaled places, first {bad[:5]}{h.keep_picture(shot, 'dense')}")
        print(f"at {DPI} dpi: gauges {want}, labels and pictures at their scaled places, "
              f"pictures unstretched, outer size {outer[2:]}")
        check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")


if __name__ == "__main__":
    w.main(test)
