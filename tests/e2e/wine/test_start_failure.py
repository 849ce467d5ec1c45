#!/usr/bin/env python3
"""A Windows start that fails says why: the game built without its pictures shows the
system's error box, titled with the application's title, with the error icon, the reason as
a sentence and one OK button, and writes the same reason on its standard error; the
harness waiting for Form1 tells the box's words, and once the box is dismissed the game
ends with status 1 and the harness tells what the game wrote.
"""

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check

# The first picture the window loads.
REASON = "cannot load the picture background.bmp."


def refused(s, game):
    """What the harness says when Form1 does not show."""
    try:
        s.main_window(game, timeout=120)
    except h.TestFailure as e:
        return str(e)
    raise h.TestFailure("Form1 showed, from a build without its pictures")


def test(args):
    title = w.title_of(args.game)
    with w.WineSession(args.prefix, args.probe) as s:
        game = s.start_game(args.game)
        said = refused(s, game)
        check(REASON in said, f"waiting for Form1, the harness does not tell the box's reason "
              f"{REASON!r}: {said}")
        print(f"the harness, while the box shows: {said}")

        listed, screen = w.boxes(s)
        check(len(listed) == 1, f"{len(listed)} boxes show")
        w.check_box(listed[0], screen, title, REASON, icon=True)
        check(game.poll() is None, "the game ended under its own error box")
        print(f"error box: {REASON!r} titled {title!r}, with the error icon")

        s.keys("Return")
        status = h.wait_exit(game, 30, "the game after its error box")
        check(status == 1, f"the game that could not start ended with status {status}")
        wrote = h.tail(game)
        check(f"{title}: {REASON}" in wrote,
              f"the game's standard error does not say why: {wrote!r}")
        said = refused(s, game)
        check("status 1" in said and REASON in said,
              f"the harness does not tell why the game ended: {said}")
        print(f"the harness, once it ended: {said}")


if __name__ == "__main__":
    w.main(test)
