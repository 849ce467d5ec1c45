#!/usr/bin/env python3
"""The Windows build on a system that runs out of timers (the test build whose SetTimer
fails after the patrol's): the space bar's shot cannot get its timer, so the key-down ends
at once with the timer error, shown in the system's error box titled with the application's
title, with the error icon, the rules driver's error text and one OK button; under it the
monster walks on, and once it is dismissed the game goes on as the rules driver says (the
beam stuck at the width it had), and Alt+F4 still ends it with status 0.
"""

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check


def test(args):
    pics = h.Pictures(args.assets)
    title = w.title_of(args.game)
    with w.WineSession(args.prefix, args.probe) as s:
        game = s.start_game(args.game)
        facts = s.main_window(game)
        win = s.client(facts)
        replay = w.replay_program(s, args.replay, args.replay_exe)

        said = h.replay(replay, ["notimers", "key 32"])
        errors = [line[len("error "):] for line in said if isinstance(line, str)
                  and line.startswith("error ")]
        check(len(errors) == 1, f"the rules driver reports no single error: {said}")
        want = said[-1]

        s.keys("space")
        listed, screen = h.wait_for(lambda: (lambda b: b if b[0] else None)(w.boxes(s)), 15,
                                    what="the error box")
        check(len(listed) == 1, f"{len(listed)} boxes show")
        w.check_box(listed[0], screen, title, errors[0], icon=True)
        print(f"error box: {errors[0]!r} titled {title!r}, with the error icon")

        _, (before, _) = h.monster_at(s, win, pics)
        h.wait_for(lambda: h.monster_at(s, win, pics)[1][0] != before, 5,
                   what="the monster to walk on under the error box")
        shot = s.shot(win)
        mismatches = pics.mismatches(shot, (want["figure"][0] - 2, want["figure"][1] - 2,
                                            76 + 70 + 4, 121 + 4),
                                     {k: v for k, v in want.items() if k != "monster"},
                                     shot.px(20, 40))
        check(not mismatches, f"the scene under the error box is not the rules driver's "
              f"{want['figure']} {want['beam']}: {len(mismatches)} pixels differ")

        s.keys("Return")
        h.wait_for(lambda: not w.boxes(s)[0], 10, what="Enter to dismiss the error box")
        # The game goes on: a key moves the figure and pins the stuck beam.
        after = h.final_state(replay, ["notimers", "key 32", "key 39"])
        watcher_state = {k: v for k, v in after.items() if k != "monster"}

        def shows():
            shot = s.shot(win)
            return not pics.mismatches(shot, (after["figure"][0] - 12, after["figure"][1] - 2,
                                              76 + 70 + 24, 121 + 4), watcher_state,
                                       shot.px(20, 40))
        s.keys("Right")
        h.wait_for(shows, 10, what=f"the figure at {after['figure']}, beam {after['beam']}")
        check(game.poll() is None, f"the game ended after the error: {h.tail(game)}")
        print(f"after the error: figure {after['figure']} beam {after['beam']}, as the rules "
              "driver has it")

        s.keys("alt+F4")
        status = h.wait_exit(game, 20, "Alt+F4")
        check(status == 0, f"the game ended with status {status}, want 0")
        print("Alt+F4: status 0")


if __name__ == "__main__":
    w.main(test)
