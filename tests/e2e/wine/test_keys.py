#!/usr/bin/env python3
"""The Windows build under Wine hands the rules the system's key-downs too: Alt alone (18),
F10, Alt with a letter, Ctrl+Tab, and every auto-repeat of a held arrow; and Alt+F4 runs
the rules for Alt and for F4 before it closes the window. Each key-down is told from the
scene it leaves on screen and from the gauges, against the rules driver fed the same keys.

A key-down that changes nothing would prove nothing, so the scene is set up for each to
count: the figure waits at Left -40, left of the monster's reach, while the monster walks to
its patrol's end; key-downs as it passes Left 40 stop the patrol there. One step right then
hits (the tip of the 13 px beam in the strike zone, the front short of it), which sends
the monster to 700, where it stands still from then on. Holding the right arrow walks the
figure towards it, one step per auto-repeat, and single steps bring it to Left 630, where
the beam's tip reaches the monster's strike zone and the front does not: from there every
key-down that reaches the rules counts one hit (the score gauge rises by one), whatever
the key. One step further every key-down also counts a contact, which is how Alt+F4 shows
that the rules ran for both its keys: Alt takes a life, F4 the last one, and the lost box
comes up before the window goes. The window is maximised for it all, so that the whole
scene shows.
"""

import time

from mjtest import wine_harness as w
from mjtest.wine_harness import h
from mjtest.harness import check

START = (10, 320)
WAIT_AT = -40        # left of the monster's reach when it stands at the patrol's end
STOP_LEFT = 40       # a key-down with the monster here ends its patrol
RESET_LEFT = 700     # where a hit sends it
HIT_ONLY = 630       # the figure's Left where the beam's tip reaches it and the front not
REPEATS = 3          # the auto-repeat walk goes at least this many steps beyond the press
# A held key repeats every REPEAT_MS: slowly enough that a key-up coming seconds late on a
# busy machine still leaves the figure short of HIT_ONLY.
REPEAT_DELAY_MS, REPEAT_MS = 500, 100
LOST = "-------------Verloren-----------"

# Each case: what is sent (xdotool's words), the key codes that must reach the rules.
CASES = [
    ("F10", ["key", "F10"], [121]),
    ("Alt alone", ["key", "alt"], [18]),
    ("Alt with a letter", ["keydown", "alt", "key", "x", "keyup", "alt"], [18, 88]),
    ("Ctrl+Tab", ["keydown", "ctrl", "key", "Tab", "keyup", "ctrl"], [17, 9]),
]


class Scene:
    """The keys sent so far as the rules driver's commands, and the screen checked against
    what it makes of them."""

    def __init__(self, s, win, pics, replay):
        self.s, self.win, self.pics, self.replay = s, win, pics, replay
        self.codes = []
        self.face = self.shot().px(20, 40)

    def shot(self):
        # Of the screen: the maximised window's own X window reaches past the screen's edges.
        return h.wait_for(lambda: self.s.grab(self.s.xlib().root, self.win)[0], 5,
                          what="a picture of the screen")

    def press(self, *argv):
        self.s.focus()
        self.s.run("xdotool", *argv)

    def leave_menu(self):
        """F10 and Alt alone put the window's menu into its modal loop, as on Windows; Esc
        ends it there, never reaching the window."""
        if self.s.probe("menumode")["menumode"] == ["1"]:
            self.press("key", "Escape")
            h.wait_for(lambda: self.s.probe("menumode")["menumode"] == ["0"], 10,
                       what="Esc to end the menu's loop")
            return True
        return False

    def mismatch(self, want, still):
        """What differs from the rules driver's scene: the gauges' positions and, around the
        figure and the beam, every pixel; the monster exactly where it stands once it stands
        still, else where it shows."""
        facts = self.s.probe("main")
        got = [g[6] for g in w.gauges(facts)]
        wanted = [want["lives"], want["ammo"], want["score"]]
        if got != wanted:
            return f"lives, ammunition, score {got}, want {wanted}"
        shot = self.shot()
        hits = self.pics.monster.find(shot)
        if len(hits) != 1:
            return f"the monster shows at {hits}"
        if still and hits[0] != want["monster"]:
            return f"the monster shows at {hits[0]}, want {want['monster']}"
        fx, fy = want["figure"]
        rect = (fx - 12, fy - 12, 76 + 70 + 24, 121 + 24)
        bad = self.pics.mismatches(shot, rect, dict(want, monster=hits[0]), self.face)
        if bad:
            found = self.pics.figure.find(shot, [h.MUZZLE])
            return (f"{len(bad)} pixels differ around the figure, first {bad[:3]}; figure "
                    f"found at {found}{h.keep_picture(shot, 'keys')}")
        return None

    def expect(self, what, still=True, timeout=10):
        want = h.final_state(self.replay, self.codes)
        problem = [None]

        def fits():
            problem[0] = self.mismatch(want, still)
            return problem[0] is None
        try:
            h.wait_for(fits, timeout, interval=0.2, what=what)
        except h.TestFailure:
            raise h.TestFailure(f"{what}: {problem[0]}; the rules driver has figure "
                                f"{want['figure']} beam {want['beam']} monster "
                                f"{want['monster']} lives {want['lives']} ammo "
                                f"{want['ammo']} score {want['score']}")
        return want

    def monster(self):
        for _ in range(4):  # a picture may catch a repaint half done
            hits = self.pics.monster.find(self.shot())
            if len(hits) == 1:
                return hits[0][0]
        raise h.TestFailure(f"the monster shows at {hits}")

    def figure(self):
        return h.locate(self.pics.figure, self.shot(), [h.MUZZLE])


def ticks_to(replay, codes, left):
    """The commands with as many patrol ticks added as bring the monster to Left first."""
    states = h.replay(replay, codes + ["tick2"] * 200)
    at = [i for i, st in enumerate(states[len(codes):]) if st["monster"][0] == left]
    check(at, f"the rules driver's patrol never reaches {left}")
    return codes + ["tick2"] * at[0]


def stop_patrol(sc):
    """Key-downs while the monster passes Left 40 stop its patrol there: with the figure at
    -40 they count nothing else."""
    steps = (START[0] - WAIT_AT) // 10
    sc.press("key", "--delay", "30", *["Left"] * steps)
    sc.codes += ["key 37"] * steps
    sc.expect(f"the figure walked to {WAIT_AT}", still=False)
    for _ in range(3):
        seen = [None]

        def coming():
            left = sc.monster()
            was, seen[0] = seen[0], left
            return was is not None and left < was and left <= STOP_LEFT + 15
        h.wait_for(coming, 90, interval=0.1,
                   what="the monster to walk left near its patrol's end")
        sc.press("key", "--delay", "50", *["shift"] * 40)
        first = sc.monster()
        time.sleep(1.0)
        if first == STOP_LEFT and sc.monster() == STOP_LEFT:
            sc.codes = ticks_to(sc.replay, sc.codes, STOP_LEFT) + ["key 16"]
            want = sc.expect("the patrol stopped at 40")
            check(want["timer2"] == "off", f"the rules driver walks on: {want}")
            print(f"patrol stopped at {STOP_LEFT}, figure at {WAIT_AT}")
            return
        print(f"the keys missed the monster at {STOP_LEFT} (it shows at {sc.monster()}); "
              f"next round")
    raise h.TestFailure("three rounds of key-downs at the patrol's end and the patrol "
                        "never stopped")


def walk_held(sc):
    """The right arrow held: the system repeats it, and each repeat moves the figure."""
    start = h.final_state(sc.replay, sc.codes)["figure"][0]
    walk_to = start + 10 * (1 + REPEATS)
    sc.s.key_repeat(REPEAT_DELAY_MS, REPEAT_MS)
    sc.press("keydown", "Right")
    try:
        h.wait_for(lambda: (sc.figure() or (start,))[0] >= walk_to, 15, interval=0.05,
                   what=f"the held right arrow to walk the figure from {start} to {walk_to}")
    finally:
        sc.press("keyup", "Right")
    seen = [None]

    def settled():
        before = sc.figure()
        time.sleep(0.3)
        seen[0] = sc.figure()
        return before is not None and before == seen[0]
    h.wait_for(settled, 10, what="the figure to stand once the arrow is up")
    left = seen[0][0]
    check(left < HIT_ONLY, f"the held arrow walked the figure to {left}, past {HIT_ONLY}")
    steps = (left - start) // 10
    sc.codes += ["key 39"] * steps
    sc.expect(f"{steps} auto-repeated right arrows")
    print(f"held right arrow: {steps} key-downs, the figure from {start} to {left}")
    return left


def alt_f4(sc, game):
    """Alt+F4 from no key held, with the rules about to take the last two lives."""
    sc.press("key", "Right")
    sc.codes.append("key 39")
    sc.expect("a step into contact")
    sc.press("key", "shift")
    sc.codes.append("key 16")
    want = sc.expect("a key-down in contact")
    check(want["lives"] == 2, f"the rules driver leaves {want['lives']} lives before Alt+F4")
    sc.press("keydown", "alt")
    try:
        sc.codes.append("key 18")
        sc.expect("Alt, the first key of Alt+F4, reaches the rules while the window stands")
        sc.press("key", "F4")
        sc.codes.append("key 115")
        check("lost" in h.replay(sc.replay, sc.codes), "the rules driver does not lose on F4")
        listed = h.wait_for(lambda: w.boxes(sc.s)[0] or game.poll() is not None, 15,
                            what="the lost box after Alt+F4")
        check(listed is not True and game.poll() is None,
              f"Alt+F4 closed the window without the rules running for F4: the game ended "
              f"with status {game.poll()} and no lost box")
        texts = [c["text"] for box in listed for c in box["controls"]]
        check(len(listed) == 1 and LOST in texts, f"not the lost box: {listed}")
        lives = w.gauges(sc.s.probe("main"))[0][6]
        check(lives == 0, f"the lost box shows with {lives} lives left")
    finally:
        sc.press("keyup", "alt")
    print("Alt+F4: Alt took a life, F4 the last, and the lost box showed before the close")
    sc.s.keys("Return")
    status = h.wait_exit(game, 20, "Return on the lost box after Alt+F4")
    check(status == 0, f"the game ended with status {status}, want 0")


def test(args):
    pics = h.Pictures(args.assets)
    with w.WineSession(args.prefix, args.probe) as s:
        game = s.start_game(args.game)
        s.main_window(game)
        # Maximised, the window shows the whole scene: the monster at 700 too.
        s.wine(s.probe_exe, "show", "max")
        facts = h.wait_for(lambda: (lambda f: f if f["state"] == ["maximised"] else None)(
            s.probe("main")), 10, what="the window maximised")
        win = s.client(facts)
        sc = Scene(s, win, pics, w.replay_program(s, args.replay, args.replay_exe))
        sc.expect("the start scene", still=False)

        stop_patrol(sc)
        sc.press("key", "Right")
        sc.codes.append("key 39")
        want = sc.expect("a step right hits the monster")
        check(want["monster"] == (RESET_LEFT, 120) and want["score"] == 1,
              f"the rules driver does not hit: {want}")

        left = walk_held(sc)
        steps = (HIT_ONLY - left) // 10
        sc.press("key", "--delay", "100", *["Right"] * steps)
        sc.codes += ["key 39"] * steps
        want = sc.expect(f"single steps to {HIT_ONLY}")
        check(want["score"] == 2 and want["lives"] == 4,
              f"the rules driver does not hit at {HIT_ONLY} alone: {want}")

        for name, argv, codes in CASES:
            score = want["score"]
            sc.press(*argv)
            sc.codes += [f"key {c}" for c in codes]
            want = sc.expect(f"{name}: {len(codes)} key-down(s) reaching the rules")
            check(want["score"] == score + len(codes), f"the rules driver counts {want}")
            menu = sc.leave_menu()
            sc.expect(f"{name}: the menu's loop and Esc leaving it")
            print(f"{name}: {codes} reached the rules, score {want['score']}"
                  + (", then the menu's loop, left by Esc" if menu else ""))

        check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")
        alt_f4(sc, game)


if __name__ == "__main__":
    w.main(test)
