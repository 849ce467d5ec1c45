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
Keys that come on a busy machine after the monster has left reach count nothing: they are
sent again on its next pass (mjtest.wine_lost).
"""

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check
from mjtest import wine_lost as lost

LOST = "-------------Verloren-----------"
FIGURE = lost.FIGURE
WS_CAPTION, WS_SYSMENU, WS_THICKFRAME = 0x00C00000, 0x00080000, 0x00040000
WS_MINIMIZEBOX, WS_MAXIMIZEBOX = 0x00020000, 0x00010000
DISMISS = {"Return": "Return", "Escape": "Escape", "space": "space"}


lives = lost.lives


def test(args):
    pics = h.Pictures(args.assets)
    title = w.title_of(args.game)
    with w.WineSession(args.prefix, args.probe) as s:
        game = s.start_game(args.game)
        facts = s.main_window(game)
        win = s.client(facts)
        replay = w.replay_program(s, args.replay, args.replay_exe)

        lost.walk_to_figure(s, win, pics, replay)
        check(lives(s) == 4, "walking to the start cost a life")

        # Tab first, then the space bar, then Shift+Tab: two lives, the two Tabs none.
        # Keys that come after the monster has left reach count nothing: the next pass.
        lost.in_contact(s, win, pics, ["Tab", "space", "shift+Tab"],
                        lambda before, after: after == before - 2)
        listed, screen = lost.spend_lives(s, win, pics)
        check(len(listed) == 1, f"{len(listed)} boxes show")
        box = listed[0]
        ok, label = w.check_box(box, screen, title, LOST, icon=False)
        bx, _ = w.centre(box["rect"])
        okx, _ = w.centre(ok["rect"])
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
        def walked_on():
            check(game.poll() is None, "a key under the box (Right, Left, Up, or Enter or Esc "
                  "with Shift or Ctrl held) dismissed it: the game ended")
            return h.monster_at(s, win, pics)[1][0] != before
        h.wait_for(walked_on, 5, what="the monster to walk on under the box")
        still, _ = w.boxes(s)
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
