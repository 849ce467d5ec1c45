#!/usr/bin/env python3
"""The Windows build under Wine, asked to close while one of its boxes shows, behind a window
of another program: through its task bar entry (the task bar's Close: WM_SYSCOMMAND
SC_CLOSE, or a WM_CLOSE) and through the main window itself (a WM_CLOSE: its system menu's
Close is the system's, which takes no command of a window disabled under a box). Nothing
closes, the box comes to the front, and the game then ends as the box has it.

--case lost: four contacts bring the lost box; after the close requests the box still
  shows over the main window, and Enter on it ends the game with status 0.
--case error: the test build that runs out of timers shows the error box on the space bar;
  after the close requests it still shows, Enter dismisses it and the game goes on, and a
  close request through the entry, now with no box showing, ends it with status 0.
"""

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check
from mjtest.wine_lost import lose

# Who is asked to close, and how.
REQUESTS = [("entry", "syscommand"), ("entry", "message"), ("main", "message")]
SW_MINIMIZE, SW_RESTORE = "6", "9"
WHO = {"entry": "the task bar entry", "main": "the main window"}


def close_under_box(s, game, title):
    for who, how in REQUESTS:
        asked = f"a close request ({how}) to {WHO[who]}"
        said = s.probe("close", who, how)
        check(said.get("covered") == ["1"], f"the probe's window did not cover the box: {said}")
        check(game.poll() is None, f"{asked} under the box ended the game "
                                   f"with status {game.returncode}")
        main = s.probe("main")
        check(main["found"] == ["1"], f"{asked} under the box destroyed Form1")
        check(said.get("box_front") == ["1"], f"{asked} under the box did not bring the box "
                                              f"to the front: {said}")
        listed, _ = w.boxes(s)
        check([b["title"] for b in listed] == [title], f"after {asked} the boxes showing are "
                                                      f"{listed}")
        check(main["enabled"] == ["0"], "the main window takes input under the box")
        print(f"{asked} under the box: nothing closed, the box came to the front")
    # The entry minimised under the box, as a click on the task bar's active entry does,
    # and restored: the box comes to the front with the main window, not the window under it.
    s.probe("state", "entry", SW_MINIMIZE)
    h.wait_for(lambda: s.probe("main")["owner_state"] == ["minimised"], 10,
               what="the entry minimised under the box")
    s.probe("state", "entry", SW_RESTORE)
    h.wait_for(lambda: (lambda b: len(b) == 1 and b[0]["foreground"])(w.boxes(s)[0]), 10,
               what="the box at the front once the entry is restored")
    main = s.probe("main")
    check(main["visible"] == ["1"] and main["owner_state"] == ["normal"],
          f"the main window did not come back with its entry: {main}")
    print("the entry minimised and restored under the box: the box came to the front")


def test(args):
    pics = h.Pictures(args.assets)
    title = w.title_of(args.game)
    with w.WineSession(args.prefix, args.probe) as s:
        game = s.start_game(args.game)
        facts = s.main_window(game)
        win = s.client(facts)
        if args.case == "lost":
            replay = w.replay_program(s, args.replay, args.replay_exe)
            lose(s, game, win, pics, replay)
            close_under_box(s, game, title)
            s.keys("Return")
            status = h.wait_exit(game, 20, "Enter on the lost box")
            check(status == 0, f"the game ended with status {status}, want 0")
            print("Enter on the lost box: the game ended with status 0")
        else:
            s.keys("space")
            h.wait_for(lambda: (lambda b: b if b[0] else None)(w.boxes(s)), 15,
                       what="the error box")
            close_under_box(s, game, title)
            s.keys("Return")
            h.wait_for(lambda: not w.boxes(s)[0], 10, what="Enter to dismiss the error box")
            check(game.poll() is None, f"the game ended with the error box: {h.tail(game)}")
            h.wait_for(lambda: s.probe("main")["enabled"] == ["1"], 10,
                       what="the main window enabled again")
            s.probe("close", "entry", "syscommand")
            status = h.wait_exit(game, 20, "the entry's Close with no box showing")
            check(status == 0, f"the game ended with status {status}, want 0")
            print("with no box showing the entry's Close ended the game with status 0")


if __name__ == "__main__":
    w.main(test)
