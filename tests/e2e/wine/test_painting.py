#!/usr/bin/env python3
"""How the Windows build under Wine paints, seen in the pixels: the place an element left
shows again what lies beneath it; the gauges stay above the pictures where a picture walks
under one; the window's own colour is the 3-D face colour the system reports, also after
the user has picked another.

The figure steps right and down at the start, the monster far off: every pixel of its old
and new places and of the beam's (which a key pins to the muzzle) is what the pictures
compose to. Then it walks up until it stands under the lives gauge, whose pixels must stay
the gauge's, as a picture of it taken before shows them.
"""

import time

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check

LIVES_GAUGE = (40, 16, 41, 17)
TOP_UNDER_GAUGE = 10
# A colour no system has for its face by default.
OTHER_FACE = (200, 120, 40)


def face_of(facts):
    """GetSysColor's 0x00BBGGRR as the screen's red, green and blue bytes."""
    v = int(facts["face"][0], 16)
    return bytes((v & 0xFF, v >> 8 & 0xFF, v >> 16 & 0xFF))


def window_colour_shows(shot, face):
    """Where the scene has nothing to draw, the window's colour: left of the background
    picture, and between the top row's gauges."""
    spots = [(x, y) for x in (2, 10, 18) for y in (200, 300, 450)] + [(150, 20), (600, 10)]
    return [(x, y) for x, y in spots if shot.px(x, y) != face]


def check_left_places(s, win, pics, replay, face):
    start = h.final_state(replay, [])
    codes = ["key 39", "key 40"]
    want = h.final_state(replay, codes)
    s.keys("Right", "Down")
    fx, fy = start["figure"]
    lx, ly, lw = start["beam"]
    # The old and the new places of the figure and of the beam.
    rect = (min(fx, lx) - 2, min(fy, ly) - 2, 76 + 20 + 4, 121 + 20 + 4)
    problem = [None]

    def repainted():
        shot, monster = h.monster_at(s, win, pics)
        bad = pics.mismatches(shot, rect, dict(want, monster=monster), face)
        problem[0] = (bad, shot)
        return not bad
    try:
        h.wait_for(repainted, 10, interval=0.2, what="the figure's old place repainted")
    except h.TestFailure:
        bad, shot = problem[0]
        raise h.TestFailure(f"after Right and Down {len(bad)} pixels of the places the figure "
                            f"and the beam left or took differ from the pictures composed "
                            f"there, first {bad[:5]}{h.keep_picture(shot, 'left')}")
    print(f"figure {start['figure']} -> {want['figure']}, beam {start['beam']} -> "
          f"{want['beam']}: old places show the background again")
    return codes


def check_gauge_above(s, win, pics, replay, codes):
    gx, gy, gw, gh = LIVES_GAUGE
    before = s.shot(win).crop(gx, gy, gw, gh)
    steps = (h.final_state(replay, codes)["figure"][1] - TOP_UNDER_GAUGE) // 10
    codes = codes + ["key 38"] * steps
    want = h.final_state(replay, codes)
    fx, fy = want["figure"]
    check(fy == TOP_UNDER_GAUGE and want["lives"] == 4, f"the rules driver walks otherwise: {want}")
    under = [(x, y) for x, y, _ in pics.figure.opaque
             if gx <= fx + x < gx + gw and gy <= fy + y < gy + gh]
    check(len(under) > 100, f"only {len(under)} of the figure's pixels lie under the gauge")
    s.keys(*["Up"] * steps, delay_ms=20)
    # The figure's pixels below the top row's gauges and labels, but for the muzzle the
    # beam covers, show it has arrived.
    mx, my, mw, mh = h.MUZZLE
    below = [(x, y, c) for x, y, c in pics.figure.opaque
             if fy + y >= gy + gh + 8 and not (mx <= x < mx + mw and my <= y < my + mh)]

    def arrived():
        shot = s.shot(win)
        return all(shot.px(fx + x, fy + y) == c for x, y, c in below)
    h.wait_for(arrived, 10, interval=0.2, what=f"the figure at {want['figure']}")
    time.sleep(0.5)  # the gauge's repaint, if any, has long happened by now
    shot = s.shot(win)
    now = shot.crop(gx, gy, gw, gh)
    differ = sum(1 for i in range(0, len(now), 3) if now[i:i + 3] != before[i:i + 3])
    lives = w.gauges(s.probe("main"))[0][6]
    check(lives == 4, f"the monster came into reach on the walk up: {lives} lives left")
    check(not differ, f"{differ} pixels of the lives gauge changed with the figure under it: "
                      f"the picture is drawn above the gauge{h.keep_picture(shot, 'gauge')}")
    print(f"figure at {want['figure']}: {len(under)} of its pixels under the lives gauge, "
          f"which shows as before")


def check_face(s, win, facts):
    face = face_of(facts)
    bad = window_colour_shows(s.shot(win), face)
    check(not bad, f"the window's colour at {bad} is not the 3-D face colour #{face.hex()} "
                   f"the system reports")
    print(f"window colour: #{face.hex()}, as GetSysColor(COLOR_3DFACE) reports")


def with_other_face(s, game_exe, first):
    """The game started once more after the user picked another face colour (for the
    session: Wine's server forgets it, and the game running already keeps the colour it
    started with, so it stays open meanwhile to keep the server)."""
    s.wine(s.probe_exe, "face", *map(str, OTHER_FACE))
    game = s.start_game(game_exe, name="again")
    h.wait_for(lambda: len(s.windows("Form1")) == 2, 60, what="the second game's window")
    facts = h.wait_for(lambda: (lambda f: f if f["foreground"] == ["1"] else None)(
        s.probe("main")), 20, what="the second game's window in front")
    check(face_of(facts) == bytes(OTHER_FACE),
          f"the system reports #{face_of(facts).hex()} for the face colour picked")
    win = s.client(facts)
    try:
        h.wait_for(lambda: not window_colour_shows(s.shot(win), bytes(OTHER_FACE)), 10,
                   interval=0.2, what="the window in the face colour picked")
    except h.TestFailure:
        check_face(s, win, facts)
    print(f"window colour after the user picked #{bytes(OTHER_FACE).hex()}: the same")
    for g in (game, first):
        s.keys("alt+F4")
        h.wait_exit(g, 20, "Alt+F4")


def test(args):
    pics = h.Pictures(args.assets)
    with w.WineSession(args.prefix, args.probe) as s:
        game = s.start_game(args.game)
        facts = s.main_window(game)
        win = s.client(facts)
        replay = w.replay_program(s, args.replay, args.replay_exe)
        face = face_of(facts)
        s.focus()
        codes = check_left_places(s, win, pics, replay, face)
        check_gauge_above(s, win, pics, replay, codes)
        check_face(s, win, facts)
        check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")
        with_other_face(s, args.game, game)


if __name__ == "__main__":
    w.main(test)
