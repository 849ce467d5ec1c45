#!/usr/bin/env python3
"""The Windows build under Wine, lost: the lost box refuses Alt+Enter and Alt+Esc (it stays,
the game runs on; Alt+Space after them opens the box's own system menu, so they were
handled before it), and a click on the box's close box dismisses it like OK: the game then
ends with status 0.
"""

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check
from mjtest.wine_lost import lose


def test(args):
    pics = h.Pictures(args.assets)
    title = w.title_of(args.game)
    with w.WineSession(args.prefix, args.probe) as s:
        game = s.start_game(args.game)
        win = s.client(s.main_window(game))
        replay = w.replay_program(s, args.replay, args.replay_exe)
        lose(s, game, win, pics, replay)
        h.wait_for(lambda: s.probe("menus")["menus"] == ["0"], 10, what="no menu open")

        s.keys("alt+Return", "alt+Escape", "alt+space")
        # The keys come in order: once Alt+Space's menu is open the others were handled.
        def menu_open():
            check(game.poll() is None, "Alt+Enter or Alt+Esc on the lost box ended the game")
            return s.probe("menus")["menus"] == ["1"]
        h.wait_for(menu_open, 10, what="Alt+Space to open the box's system menu")
        listed, _ = w.boxes(s)
        check([b["title"] for b in listed] == [title],
              f"Alt+Enter or Alt+Esc dismissed the lost box: boxes {listed}")
        s.keys("Escape")
        h.wait_for(lambda: s.probe("menus")["menus"] == ["0"], 10, what="Esc to close the menu")
        check(game.poll() is None and w.boxes(s)[0],
              "Esc on the box's system menu dismissed the box as well")
        print("Alt+Enter and Alt+Esc refused; Alt+Space opened the box's menu")

        said = s.probe("box-close")
        check("close" in said, f"the lost box has no close box: {said}")
        x, y = w.ints(said["close"][0])
        s.click(x, y)
        status = h.wait_exit(game, 20, f"a click on the lost box's close box at {x},{y}")
        check(status == 0, f"the game ended with status {status}, want 0")
        print(f"the close box at {x},{y}: the box went and the game ended with status 0")


if __name__ == "__main__":
    w.main(test)
