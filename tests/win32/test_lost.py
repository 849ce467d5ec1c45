#!/usr/bin/env python3
"""The Windows build under Wine loses: four contacts bring the lost box, which must be the
game's own box as the system would draw a message box (no icon, one OK button that has the
focus and is the default, centred below the text, the box centred on the screen); the main
window takes no keys while it shows and the monster walks on; Enter with Shift or Ctrl held
leaves it up, plain Enter (or the case's key) ends the game with status 0.

The figure is walked to Left 250 at Top 320, below the throw-back band, and the monster is
left to walk into reach. In contact the beam must be wide, or a key would count a hit and
send the monster away: the space bar widens it before the tests, so with the monster between
front - 80 and front - 17 the beam's tip is past the strike zone while the front is inside
it. Tab goes first, then the space bar, then at once (while the shot lasts) Shift+Tab, of
which only the Shift reaches the rules: two lives. A Tab that reached the rules would cost
one more, or with the narrow beam send the monster away. Two more space bars lose at once.
"""

import time

import wine_harness as w
from wine_harness import h
from harness import check
from test_window import title_of

LOST = "-------------Verloren-----------"
FIGURE = (250, 320)
FRONT = FIGURE[0] + 76
SS_TYPEMASK, SS_ICON = 0x1F, 0x03
BS_TYPEMASK, BS_DEFPUSHBUTTON = 0x0F, 0x01
WS_CAPTION, WS_SYSMENU, WS_THICKFRAME = 0x00C00000, 0x00080000, 0x00040000
WS_MINIMIZEBOX, WS_MAXIMIZEBOX = 0x00020000, 0x00010000
DISMISS = {"Return": "Return", "Escape": "Escape", "space": "space"}


def lives(s):
    return w.gauges(s.probe("main"))[0][6]


def boxes(s):
    """The dialog boxes showing: title, rectangle, style and controls."""
    lines = s.wine(s.probe_exe, "boxes").splitlines()
    out, box, screen = [], None, None
    for line in lines:
        key, _, value = line.strip().partition("=")
        if key == "screen":
            screen = w.ints(value)
        elif key == "box":
            box = {"title": value, "controls": []}
        elif key == "box_rect":
            box["rect"] = w.ints(value)
        elif key == "box_style":
            box["style"] = int(value, 16)
        elif key == "control":
            cls, text, rect, style, focused = value.split("|")
            box["controls"].append({"class": cls.lower(), "text": text, "rect": w.ints(rect),
                                    "style": int(style, 16), "focused": focused == "1"})
        elif key == "end_box":
            out.append(box)
    return out, screen


def centre(rect):
    x, y, width, height = rect
    return (2 * x + width) / 2, (2 * y + height) / 2


def check_box(box, screen, title, text, icon):
    """A message box as the system lays one out: the text, one OK button (default, with the
    focus) centred below it, an icon or none; the box centred on the screen."""
    check(box["title"] == title, f"the box is titled {box['title']!r}, want {title!r}")
    statics = [c for c in box["controls"] if c["class"] == "static"]
    buttons = [c for c in box["controls"] if c["class"] == "button"]
    texts = [c for c in statics if c["style"] & SS_TYPEMASK != SS_ICON]
    icons = [c for c in statics if c["style"] & SS_TYPEMASK == SS_ICON]
    check([c["text"] for c in texts] == [text],
          f"the box says {[c['text'] for c in texts]}, want {text!r}")
    check(len(icons) == (1 if icon else 0),
          f"the box shows {len(icons)} icons, want {1 if icon else 0}")
    check([b["text"] for b in buttons] == ["OK"], f"the box's buttons: {buttons}")
    ok = buttons[0]
    check(ok["style"] & BS_TYPEMASK == BS_DEFPUSHBUTTON, "OK is not the default button")
    check(ok["focused"], "OK does not have the focus")
    label = texts[0]["rect"]
    check(ok["rect"][1] >= label[1] + label[3], "the button is not below the text")
    bx, by = centre(box["rect"])
    check(abs(bx - screen[0] / 2) <= 1 and abs(by - screen[1] / 2) <= 1,
          f"the box at {box['rect']} is not centred on the {screen} screen")
    return ok, label


def test(args):
    pics = h.Pictures(args.assets)
    title = title_of(args.game)
    with w.WineSession(args.prefix, args.probe) as s:
        game = s.start_game(args.game)
        facts = s.main_window(game)
        win = s.client(facts)
        replay = w.replay_program(s, args.replay, args.replay_exe)

        steps = (FIGURE[0] - 10) // 10
        s.keys(*["Right"] * steps, delay_ms=20)
        want = h.final_state(replay, ["key 39"] * steps)
        check(want["figure"] == FIGURE, f"the rules driver walks elsewhere: {want}")
        h.wait_for(lambda: h.locate(pics.figure, s.shot(win), [h.MUZZLE]) == FIGURE, 10,
                   what=f"the figure at {FIGURE}")
        check(lives(s) == 4, "walking to the start cost a life")

        # The monster walks left into reach: the first keys go when it is well inside.
        def in_reach():
            _, (left, _) = h.monster_at(s, win, pics)
            check(left >= FRONT - 80, f"the monster passed by (Left {left}) unseen")
            return left <= FRONT - 20
        h.wait_for(in_reach, 60, interval=0.05, what="the monster to walk into reach")
        s.keys("Tab", "space", "shift+Tab", delay_ms=10)
        try:
            h.wait_for(lambda: lives(s) == 2, 10, what="Tab, space, Shift+Tab in contact")
        except h.TestFailure:
            raise h.TestFailure(f"Tab, space and Shift+Tab in contact left {lives(s)} lives, "
                                f"want 2 (Tab costs none), the monster at "
                                f"{h.monster_at(s, win, pics)[1]}")
        s.keys("space", "space")

        try:
            listed, screen = h.wait_for(lambda: (lambda b: b if b[0] else None)(boxes(s)), 15,
                                        what="the lost box")
        except h.TestFailure:
            raise h.TestFailure(f"no lost box after two more space bars: {lives(s)} lives "
                                f"left, the monster at {h.monster_at(s, win, pics)[1]}")
        check(len(listed) == 1, f"{len(listed)} boxes show")
        box = listed[0]
        ok, label = check_box(box, screen, title, LOST, icon=False)
        bx, _ = centre(box["rect"])
        okx, _ = centre(ok["rect"])
        check(abs(okx - bx) <= 1, f"the button at {ok['rect']} is not centred in {box['rect']}")
        style = box["style"]
        check(style & WS_CAPTION == WS_CAPTION and style & WS_SYSMENU,
              "the box has no title bar with a close box")
        check(not style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX),
              f"the box's frame is more than a dialog frame: {style:#x}")
        check(label[2] <= screen[0] / 2, "the text is wider than half the screen")
        check(box["rect"][2] < screen[0] / 2 and box["rect"][3] < screen[1] / 4,
              f"the box {box['rect']} is not sized to its text")
        main = s.probe("main")
        check(main["enabled"] == ["0"], "the main window takes input under the box")
        check(w.gauges(main)[0][6] == 0, "the box shows with lives left")
        check(w.gauges(main)[2][6] == 0, "a contact counted a hit")
        check(h.locate(pics.figure, s.shot(win), [h.MUZZLE]) == FIGURE,
              "a contact below the throw-back band moved the figure")
        print(f"lost box: {box['rect']} on {screen}, text {label}, OK {ok['rect']}")

        # While it shows the monster walks on, and keys reach nothing behind it.
        _, (before, _) = h.monster_at(s, win, pics)
        s.keys("Right", "Left", "Up", "shift+Return", "ctrl+Return", "shift+Escape")
        h.wait_for(lambda: h.monster_at(s, win, pics)[1][0] != before, 5,
                   what="the monster to walk on under the box")
        still, _ = boxes(s)
        check(len(still) == 1, "Enter or Esc with Shift or Ctrl held dismissed the box")
        check(h.locate(pics.figure, s.shot(win), [h.MUZZLE]) == FIGURE,
              "a key under the box moved the figure")
        check(game.poll() is None, "the game ended under the box")
        print("under the box: the monster walks, keys and modified Enter/Esc do nothing")

        key = DISMISS[args.case or "Return"]
        # The box has the focus; the keys go to it as the player's would.
        s.keys(key)
        status = h.wait_exit(game, 20, f"{key} on the lost box")
        check(status == 0, f"the game ended with status {status}, want 0")
        print(f"{key}: the box went and the game ended with status 0")


if __name__ == "__main__":
    w.main(test)
