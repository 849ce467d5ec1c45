#!/usr/bin/env python3
"""The Windows build under Wine: the main window and the program's task bar entry keep one
state, whatever changed it. Minimised by the frame's button, by another program's
ShowWindow on the window itself, or by one on the entry (a click on the task bar's active
entry), the window goes and the entry is minimised, never left as a bare caption of its
own; restored by ShowWindow on the entry, by SwitchToThisWindow on it (what Wine's task
switching does) or by ShowWindow on the window, the window shows again as it was (normal
at its stored place, or maximised), active, and the entry is restored with it.
"""

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check

OUTER = (185, 113, 731, 641)
SW_MINIMIZE, SW_RESTORE = "6", "9"

# How the game is minimised, how it is restored, and the state it had before.
PATHS = [
    ("ShowWindow(Form1, SW_MINIMIZE)", ("state", "main", SW_MINIMIZE),
     "ShowWindow(entry, SW_RESTORE)", ("state", "entry", SW_RESTORE), "normal"),
    ("ShowWindow(entry, SW_MINIMIZE)", ("state", "entry", SW_MINIMIZE),
     "SwitchToThisWindow(entry)", ("state", "entry", "switch"), "normal"),
    ("the frame's minimise button", ("show", "min"),
     "ShowWindow(Form1, SW_RESTORE)", ("state", "main", SW_RESTORE), "normal"),
    ("ShowWindow(Form1, SW_MINIMIZE)", ("state", "main", SW_MINIMIZE),
     "SwitchToThisWindow(entry)", ("state", "entry", "switch"), "maximised"),
]


def test(args):
    with w.WineSession(args.prefix, args.probe) as s:
        game = s.start_game(args.game)
        s.main_window(game)
        for how_min, minimise, how_restore, restore, before in PATHS:
            if before == "maximised":
                s.wine(s.probe_exe, "show", "max")
                h.wait_for(lambda: s.probe("main")["state"] == ["maximised"], 10,
                           what="the window maximised")

            s.wine(s.probe_exe, *minimise)

            def gone():
                check(game.poll() is None, f"the game ended: {h.tail(game)}")
                f = s.probe("main")
                return f if f["visible"] == ["0"] and f.get("owner_state") == ["minimised"] \
                    else None
            try:
                h.wait_for(gone, 10, what="the window to go with its minimised entry")
            except h.TestFailure:
                f = s.probe("main")
                raise h.TestFailure(
                    f"minimised by {how_min}: the window is visible {f['visible']}, "
                    f"{f['state']} at {f['window']}, the entry {f.get('owner_state')}")
            check(s.probe("main").get("owner_visible") == ["1"], "the entry is not shown")

            s.wine(s.probe_exe, *restore)

            def back():
                f = s.probe("main")
                return f if f["visible"] == ["1"] and f["state"] == [before] and \
                    f.get("owner_state") == ["normal"] and f["foreground"] == ["1"] else None
            try:
                f = h.wait_for(back, 10, what="the window to show again with its entry")
            except h.TestFailure:
                f = s.probe("main")
                raise h.TestFailure(
                    f"minimised by {how_min}, restored by {how_restore}: the window is "
                    f"visible {f['visible']}, {f['state']} (want {before}), active "
                    f"{f['foreground']}, the entry {f.get('owner_state')}")
            if before == "normal":
                check(w.ints(f["window"][0]) == OUTER, f"restored at {f['window'][0]}")
            else:
                s.wine(s.probe_exe, "show", "restore")
                h.wait_for(lambda: s.probe("main")["state"] == ["normal"], 10,
                           what="the window back to normal")
            print(f"minimised by {how_min}, restored by {how_restore}: {before} again")

        s.keys("alt+F4")
        status = h.wait_exit(game, 20, "Alt+F4")
        check(status == 0, f"the game ended with status {status}, want 0")


if __name__ == "__main__":
    w.main(test)
