#!/usr/bin/env python3
"""The Windows build under Wine: the window "Form1" at its outer place and size as Windows
reports them, its task bar entry carrying the application's title, the gauges as the
system's progress bars; the scene drawn pixel for pixel as the Linux build draws it (the
same composition of the same pictures, the transparent white left out) and the labels in
the window's font; then the same keys as the Linux end-to-end test, each checked against
the rules driver (Tab and Shift+Tab reaching nothing); the scroll bars' line and page
steps and their hiding in a larger window; and Alt+F4 ending the game with status 0.
"""

import os

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check
from mjtest import keys

OUTER = (185, 113, 731, 641)
# The stored layout's gauges: bounds, range and start position.
GAUGES = [(40, 16, 41, 17, 0, 4, 4), (264, 16, 150, 17, 0, 10, 10),
          (96, 680, 905, 17, 0, 100, 0)]
LABELS = [("Leben", 40, 0), ("Munition", 264, 0), ("Score", 96, 664)]
WS_OVERLAPPEDWINDOW = 0x00CF0000
WS_CLIPCHILDREN = 0x02000000
WS_HSCROLL, WS_VSCROLL = 0x00100000, 0x00200000
RANGES = (1001, 697)
LINE = 8


def gauge_places(facts):
    return [g[:4] for g in w.gauges(facts)]


def check_start(s, facts, game):
    check(w.ints(facts["window"][0]) == OUTER,
          f"Form1's outer rectangle is {facts['window'][0]}, want 731x641 at 185,113")
    style = int(facts["style"][0], 16)
    check(style & WS_OVERLAPPEDWINDOW == WS_OVERLAPPEDWINDOW,
          f"Form1's frame is not resizable with system menu and both boxes: {style:#x}")
    check(style & WS_CLIPCHILDREN, "Form1 paints over its children")
    check(facts["state"] == ["normal"], f"Form1 starts {facts['state']}")
    check(facts["foreground"] == ["1"], "Form1 is not the active window at start")
    want = w.title_of(game)
    check(facts.get("owner_title") == [want],
          f"the task bar entry carries {facts.get('owner_title')}, want {want!r}")
    check(facts.get("owner_toolwindow") == ["0"] and facts.get("owner_owner") == ["0"],
          "the application's window would get no task bar entry")
    got = [g[:7] for g in w.gauges(facts)]
    check(got == GAUGES, f"gauges {got}, want {GAUGES}")
    check(all(g[7] == 1 for g in w.gauges(facts)), "a gauge is hidden")
    check(style & WS_HSCROLL and style & WS_VSCROLL,
          "both scroll bars must show in the stored window size")


def check_labels(s, win, face):
    shot = s.shot(win)
    for text, x0, y0 in LABELS:
        if y0 >= win[3]:
            continue  # below the visible part until scrolled
        drawn = s.probe("text", "MS Sans Serif", "11", text)
        # On Windows MS Sans Serif at this size is a bitmap font: never smoothed.
        check(drawn.get("face") == ["MS Sans Serif"] and drawn.get("outline") == ["0"],
              f"the prefix gives {drawn.get('face')} (outline {drawn.get('outline')}) for MS "
              "Sans Serif, not Wine's bitmap font: are Wine's fonts in the prefix's Fonts "
              "folder (mjsupport/wine_prefix.py)?")
        rows = [r for r in drawn["row"]]
        bad = [(x, y) for y, row in enumerate(rows) for x, c in enumerate(row)
               if shot.px(x0 + x, y0 + y) != (b"\0\0\0" if c == "#" else face)]
        check(not bad, f"label {text!r} at {x0},{y0} differs from the text in the window's "
              f"font at {len(bad)} pixels, first {bad[:5]}{h.keep_picture(shot, 'label')}")
        print(f"label {text!r}: {drawn['size'][0]} drawn as the font draws it")


def check_scene(s, win, pics, face):
    """Every pixel of the scene's rows in the client area, against the pictures composed in
    the painting order, with the monster where it is found."""
    shot, monster = h.monster_at(s, win, pics)
    state = {"figure": (10, 320), "beam": (67, 344, 13), "monster": monster}
    bad = pics.mismatches(shot, (0, 48, win[2], win[3] - 48), state, face)
    check(not bad, f"{len(bad)} scene pixels differ from the pictures, first {bad[:5]}"
          f"{h.keep_picture(shot, 'scene')}")
    print(f"scene: {win[2]}x{win[3] - 48} pixels as composed, monster at {monster}")


def check_scrolling(s, game, pics):
    facts = s.probe("main")
    cx, cy, cw, ch = s.client(facts)
    bar = int(facts["bar_size"][0].split(",")[0])
    figure_before = h.wait_for(lambda: figure_at(s, (cx, cy, cw, ch), pics), 5,
                               what="the figure on screen")

    def moved_to(dx, dy, what):
        want = [(x - dx, y - dy, gw, gh) for x, y, gw, gh, *_ in GAUGES]
        h.wait_for(lambda: gauge_places(s.probe("main")) == want, 10,
                   what=f"{what}: the gauges at {want}")

    # The arrows at the bars' far ends: one line step each.
    s.click(cx + cw + bar // 2, cy + ch - bar // 2 - 1)
    moved_to(0, LINE, "a click on the down arrow scrolls 8 px")
    s.click(cx + cw - bar // 2 - 1, cy + ch + bar // 2)
    moved_to(LINE, LINE, "a click on the right arrow scrolls 8 px")
    figure = h.wait_for(lambda: figure_at(s, (cx, cy, cw, ch), pics), 5, what="the figure")
    check(figure == (figure_before[0] - LINE, figure_before[1] - LINE),
          f"the figure shows at {figure} after scrolling, want 8 px up and left of "
          f"{figure_before}")
    # Beside the box: a page, no further than the range allows, which puts the score
    # gauge's far edges (the ranges) at the client area's edges.
    s.click(cx + cw + bar // 2, cy + ch - bar - 3)
    s.click(cx + cw - bar - 3, cy + ch + bar // 2)
    far = (RANGES[0] - cw, RANGES[1] - ch)
    moved_to(far[0], far[1], "page clicks scroll to the end of the ranges")
    print(f"scrolled by 8 px a line, to {far} by pages")

    # A window larger than the scene needs no bars and shows it unscrolled.
    s.wine(s.probe_exe, "show", "max")

    def bars_gone():
        f = s.probe("main")
        style = int(f["style"][0], 16)
        return f if f["state"] == ["maximised"] and not style & (WS_HSCROLL | WS_VSCROLL) else None
    f = h.wait_for(bars_gone, 10, what="the bars to hide in the maximised window")
    check(gauge_places(f) == [g[:4] for g in GAUGES],
          f"the maximised window shows the scene scrolled: gauges at {gauge_places(f)}")
    s.wine(s.probe_exe, "show", "restore")
    h.wait_for(lambda: s.probe("main")["state"] == ["normal"], 10, what="the window restored")
    check(game.poll() is None, f"the game ended while scrolling: {h.tail(game)}")
    print("bars hide in the maximised window, the scene unscrolled")


def check_system_keys(s, game):
    """Alt+Space opens the window's system menu after the rules saw the keys; Esc closes it."""
    check(s.probe("menus")["menus"] == ["0"], "a menu is open before Alt+Space")
    s.keys("alt+space")
    h.wait_for(lambda: s.probe("menus")["menus"] == ["1"], 10,
               what="Alt+Space to open the system menu")
    s.keys("Escape", "Escape")
    h.wait_for(lambda: s.probe("menus")["menus"] == ["0"], 10, what="Esc to close the menu")
    check(game.poll() is None, "the game ended on Alt+Space")
    print("Alt+Space: the system menu opened, Esc closed it")


def check_minimise(s):
    """Minimising the window minimises the program's task bar entry; restoring the entry shows
    the window again as it was."""
    s.wine(s.probe_exe, "show", "min")
    f = h.wait_for(lambda: (lambda f: f if f["visible"] == ["0"] else None)(s.probe("main")),
                   10, what="the window to go with the minimised entry")
    check(f.get("owner_state") == ["minimised"], f"the entry is {f.get('owner_state')}")
    s.wine(s.probe_exe, "show", "restore-entry")
    f = h.wait_for(lambda: (lambda f: f if f["visible"] == ["1"] else None)(s.probe("main")),
                   10, what="the window to show with the restored entry")
    check(f["state"] == ["normal"] and w.ints(f["window"][0]) == OUTER,
          f"restored as {f['state']} at {f['window']}")
    print("minimised with its task bar entry, and restored with it")


def figure_at(s, win, pics):
    return h.locate(pics.figure, s.shot(win), [h.MUZZLE])


def test(args):
    pics = h.Pictures(args.assets)
    with w.WineSession(args.prefix, args.probe) as s:
        game = s.start_game(args.game)
        facts = s.main_window(game)
        check_start(s, facts, args.game)
        win = s.client(facts)
        face = s.shot(win).px(20, 40)
        check_labels(s, win, face)
        check_scene(s, win, pics, face)
        replay = w.replay_program(s, args.replay, args.replay_exe)
        keys.play(s, win, pics, replay)
        check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")
        check_scrolling(s, game, pics)
        check_system_keys(s, game)
        check_minimise(s)
        s.keys("alt+F4")
        status = h.wait_exit(game, 20, "Alt+F4")
        check(status == 0, f"the game ended with status {status} on Alt+F4, want 0")
        print("Alt+F4: the game ended with status 0")


if __name__ == "__main__":
    w.main(test)
