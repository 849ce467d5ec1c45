#!/usr/bin/env python3
"""Four contacts lose the game: the lost box shows, blocks the main window's keys while the
timers go on, and Enter (or Esc, or the space bar: the case to run) ends the program with
status 0. In the case "modified_Return", Enter with Shift, Ctrl or Alt held leaves the box
up first, and plain Enter then ends the program.

The figure is parked at Top 320, below the throw-back band, and the monster is left to walk
into reach. Only the space bar is pressed in contact: it widens the beam before the tests,
so with the monster between front - 80 and front - 17 the beam's tip (front + 64) is past the
strike zone and no hit sends the monster away, while the front is inside it. Tab and
Shift+Tab are pressed in contact too: they must cost nothing, so the fourth space bar, not
the third, must be the one that loses.
"""

import time

from mjtest import harness as h
from mjtest import lost
from mjtest.harness import check

SCREEN = (1600, 1200)  # the box, centred on the screen, then stays clear of the scene
DISMISS_KEYS = ("Return", "Escape", "space", "modified_Return")
# Pressed before the dismissing key in the case of the same name: none may dismiss the box.
HELD_ENTERS = {"modified_Return": ("shift+Return", "ctrl+Return", "alt+Return")}


def test(args):
    dismiss = args.case or "Return"
    check(dismiss in DISMISS_KEYS, f"no such case {dismiss}")
    pics = h.Pictures(args.assets)
    with h.Session(screen=SCREEN) as s:
        game = s.start_game(args.game)
        win = s.wait_window("Form1", game, timeout=10)
        s.focus(win)
        scene = lost.Scene(s, win, pics, stamped=True)
        shot, monster = scene.look()
        x0, y0, w, hgt = lost.LIVES_GAUGE
        chunk = shot.px(x0 + w // 2, y0 + hgt // 2)
        full = lost.lives_fill(shot, chunk)
        check(full > 0.9, f"the lives gauge is not full at start ({full:.2f})")

        # Park the figure well ahead of the walking monster: every key on the way, and the
        # Shift pressed down at the end, must be neither a hit (tip front + 7 with the
        # stored beam) nor a contact.
        steps = max(0, min((lost.FIGURE_LEFT_MAX - 10) // 10, (monster - 60 - 86) // 10))
        if steps:
            s.keys(*["Right"] * steps, delay_ms=15)
        s.run("xdotool", "keydown", "shift")
        left = 10 + 10 * steps
        front = left + 76
        parked = h.final_state(args.replay, ["key 39"] * steps + ["key 16"])
        check(parked["figure"] == (left, 320) and parked["lives"] == 4,
              f"the rules driver disagrees on parking: {parked}")
        h.wait_for(lambda: scene.figure(scene.look()[0]) == (left, 320), 5,
                   what=f"the figure at {left},320")
        check(lost.lives_fill(scene.look()[0], chunk) > 0.9 * full, "parking the figure cost a life")
        print(f"figure parked at {left},320; monster at {scene.seen[-1]}")

        at = scene.wait_reach(front, lead=lost.XTEST_LEAD)
        # The same keys through the rules driver, with the monster where it was seen.
        ticks = (440 - at) // 5 if scene.walking_left() else (440 - 35) // 5 + (at - 35) // 5
        model = h.final_state(args.replay, ["key 39"] * steps + ["key 16"]
                              + ["tick2"] * ticks + ["key 32"] * 3)
        check(model["monster"][0] == at and model["lives"] == 1 and model["score"] == 0,
              f"the rules driver does not count three contacts without a hit: {model}")

        # Shift is held: this Tab is Shift+Tab. Then plain Tab, then three contacts, all
        # through the test's own X connection, so they arrive within a moment of the one
        # they were timed for.
        s.xlib().press([("tap", "Tab"), ("up", "Shift_L"), ("tap", "Tab"), ("tap", "space"),
                        ("tap", "space"), ("tap", "space")])

        # Lives 1 shows as a quarter of the gauge; Tab or Shift+Tab costing a life too would
        # have left none.
        def one_life_left():
            shot, left = scene.look()
            return abs(lost.lives_fill(shot, chunk) - full / 4) < 0.1 * full and (shot, left)
        try:
            shot, after = h.wait_for(one_life_left, 5, what="the lives gauge at one life")
        except h.TestFailure as e:
            if s.windows("monsterjagd"):
                raise h.TestFailure("the lost box shows after three contacts: Tab or "
                                    "Shift+Tab cost a life")
            # A hit sends the monster to Left 700, mostly out of sight: only a Tab that
            # reached the rules could hit here, with the beam's tip at front + 7.
            raise h.TestFailure(f"after Shift+Tab, Tab and three contacts: {e}; lives gauge "
                                f"at {lost.lives_fill(s.shot(win), chunk) / full:.2f} of full, want "
                                f"1/4 (one life left)")
        check(not s.windows("monsterjagd"),
              "the lost box shows after three contacts: Tab or Shift+Tab cost a life")
        check(abs(after - at) <= 60, f"the monster jumped from {at} to {after}: a hit counted")
        check(scene.figure(shot) == (left, 320), "contacts at Top 320 must not throw back")
        print(f"three contacts with the monster at {at}..{after}: one life left")

        at = scene.wait_reach(front, lead=lost.XTEST_LEAD)
        s.xlib().press([("tap", "space")])
        box = s.wait_window("monsterjagd", timeout=10)
        bx, by, bw, bh = s.geometry(box)
        centre = (bx + bw / 2, by + bh / 2)
        check(abs(centre[0] - SCREEN[0] / 2) <= 1 and abs(centre[1] - SCREEN[1] / 2) <= 1,
              f"the lost box ({bw}x{bh} at {bx},{by}) is not centred on the screen")
        check(game.poll() is None, "the game ended before the box was dismissed")
        h.wait_for(lambda: s.run("xdotool", "getwindowfocus", check_status=False).strip()
                   == str(box), 5, what="the lost box to take the keyboard focus")
        print(f"lost box {bw}x{bh} at {bx},{by}; monster was at {at}")
        # Looks that the rest of the run does not depend on are gathered and told at the end.
        problems = []
        offset, (x0, x1) = lost.button_offset(s.shot(box))
        if dismiss == "Return" and abs(offset) > 2:
            problems.append(f"the lost box's button (x {x0}..{x1} of {bw}) is not centred "
                            f"below the text: {offset:+.0f} px off")

        # While the box shows, no key reaches the main window, but timers and repaints go
        # on: the monster walks, the figure stays. First with the focus where the box put it,
        # then with the main window given the focus from outside.
        for how in ("box", "main window"):
            if how == "main window":
                s.run("xdotool", "windowfocus", "--sync", str(win))
            lost.keys_stay_out_under_box(s, scene, left, lambda: s.windows("monsterjagd") == [box],
                                    how)

        s.run("xdotool", "windowfocus", "--sync", str(box))
        for held in HELD_ENTERS.get(dismiss, ()):
            s.keys(held)
            time.sleep(0.5)
            check(game.poll() is None and s.windows("monsterjagd") == [box],
                  f"{held} dismissed the lost box")
            print(f"{held} left the lost box up")
        if dismiss in HELD_ENTERS:
            dismiss = "Return"
        s.keys(dismiss)
        status = h.wait_exit(game, 10, f"{dismiss} on the lost box")
        check(status == 0, f"the game ended with status {status}: {h.tail(game)}")
        print(f"{dismiss} dismissed the box and the game ended with status 0")
        check(not problems, "; ".join(problems))


if __name__ == "__main__":
    h.main(test)
