#!/usr/bin/env python3
"""The game on a Wayland desktop, on each of its two paths: through XWayland where the
desktop offers it (the game's choice then, as an X11 client can place its window), and
natively through Qt's Wayland client where it does not. On each, as the game starts by
default, with no QT_QPA_PLATFORM: the window comes up on the expected path; the scene shows
its pictures and gauges; real key presses move the figure and fire exactly as the rules
driver says for the same key codes (the X11 test's steps, unchanged); four contacts bring
the lost box, which keeps keys from the main window while the monster walks on; Enter on it
ends the game with status 0. On a desktop with both, QT_QPA_PLATFORM still has the last word.
Natively, the window carries the AppStream id as its app id, and the lost box's toplevel
names the game's as its parent (the requests as WAYLAND_DEBUG shows them), so a desktop
can put the box over the game.

sway tiles every window that does not ask to float, and an X11 window asking for a place
does not; so the test's sway floats "Form1", which then keeps its own size, and puts it in
the top-left corner. sway places floating windows itself whatever place they ask for: the
game's request (185,113) is checked where it is made, in the X11 window's size hints, not
on the screen.
"""

import re

from mjtest import harness as h
from mjtest import lost
from mjtest import keys
from mjtest import wlharness as wl
from mjtest.harness import check

# The desktop entry's name and the icon's: a desktop finds them by the window's app id.
APP_ID = "io.github.monsterjagd.monsterjagd"
CLIENT = (731, 641)  # the stored outer size; sway's frame lies outside it and is not told
# sway would tile the game's window, and centres a floating one: the test floats it and puts
# it in the corner, so the lost box (which sway centres) stays clear of the scene.
SCREEN = (1600, 1200)
PLACE = ['for_window [title="^Form1$"] floating enable, move position 0 0']

# case: XWayland on, the shell sway must report for the game started with no
# QT_QPA_PLATFORM, and a player's choice that must win over the game's own
PATHS = {
    "xwayland": (True, "xwayland", ({"QT_QPA_PLATFORM": "wayland"}, "xdg_shell")),
    "native": (False, "xdg_shell", None),
}


def started(s, game_path, env=None, name="game"):
    game = s.start_game(game_path, env=env, name=name)
    win = s.wait_window("Form1", game, timeout=15)
    return game, win


def closes(s, game, win, what):
    s.close(win)
    status = h.wait_exit(game, 10, what)
    check(status == 0, f"{what}: the game ended with status {status}: {h.tail(game)}")


# A client's request as WAYLAND_DEBUG=client logs it (libwayland writes objects as
# interface@id, newer ones as interface#id).
REQUEST = re.compile(r"-> xdg_toplevel[@#](\d+)\.(set_title|set_parent|destroy)\((.*)\)\s*$")
OBJECT = re.compile(r"xdg_toplevel[@#](\d+)")


def toplevels(log):
    """Every xdg_toplevel a client made, in order: its title and the toplevel it named as
    its parent (None for none). An id is used again once its toplevel is destroyed."""
    made, live = [], {}
    for line in log.splitlines():
        m = REQUEST.search(line)
        if not m:
            continue
        ident, request, argument = m.groups()
        top = live.get(ident)
        if top is None:
            top = live[ident] = {"title": None, "parent": None}
            made.append(top)
        if request == "set_title":
            top["title"] = argument.strip().strip('"')
        elif request == "set_parent":
            parent = OBJECT.search(argument)
            top["parent"] = live.get(parent.group(1)) if parent else None
        else:
            del live[ident]
    return made


def box_names_game(log):
    """The lost box's toplevel has the game's as its parent."""
    tops = toplevels(log)
    boxes = [t for t in tops if t["title"] == "monsterjagd"]
    check(boxes, f"no toplevel titled 'monsterjagd' in the game's requests: {tops}")
    for box in boxes:
        parent = box["parent"]
        check(parent is not None and parent["title"] == "Form1",
              f"the lost box's toplevel names {parent and parent['title']!r} as its parent, "
              f"want the game's 'Form1'")
    print("the lost box's xdg_toplevel has Form1's as its parent")


def lose(s, game, win, pics, replay):
    """Four contacts, the lost box, keys held from the main window, Enter ends the game."""
    scene = lost.Scene(s, win, pics)
    shot, monster = scene.look()
    x0, y0, w, hgt = lost.LIVES_GAUGE
    chunk = shot.px(x0 + w // 2, y0 + hgt // 2)
    full = lost.lives_fill(shot, chunk)
    check(full > 0.9, f"the lives gauge is not full at start ({full:.2f})")

    # Parked well ahead of the walking monster, so no key on the way hits or touches it.
    steps = max(0, min((lost.FIGURE_LEFT_MAX - 10) // 10, (monster - 60 - 86) // 10))
    s.focus(win)
    if steps:
        s.keys(*["Right"] * steps, delay_ms=15)
    left = 10 + 10 * steps
    front = left + 76
    h.wait_for(lambda: scene.figure(scene.look()[0]) == (left, 320), 5,
               what=f"the figure at {left},320")
    check(lost.lives_fill(scene.look()[0], chunk) > 0.9 * full, "parking the figure cost a life")

    at = scene.wait_reach(front)
    ticks = (440 - at) // 5 if scene.walking_left() else (440 - 35) // 5 + (at - 35) // 5
    model = h.final_state(replay, ["key 39"] * steps + ["tick2"] * ticks + ["key 32"] * 3)
    check(model["monster"][0] == at and model["lives"] == 1 and model["score"] == 0,
          f"the rules driver does not count three contacts without a hit: {model}")
    s.keys("space", "space", "space")

    def one_life_left():
        shot, left_now = scene.look()
        return abs(lost.lives_fill(shot, chunk) - full / 4) < 0.1 * full and (shot, left_now)
    shot, after = h.wait_for(one_life_left, 5, what="the lives gauge at one life")
    check(not s.windows("monsterjagd"), "the lost box shows after three contacts")
    check(abs(after - at) <= 60, f"the monster jumped from {at} to {after}: a hit counted")
    check(scene.figure(shot) == (left, 320), "contacts at Top 320 must not throw back")
    print(f"three contacts with the monster at {at}..{after}: one life left")

    scene.wait_reach(front)
    s.keys("space")
    box = s.wait_window("monsterjagd", timeout=10)
    check(box["pid"] == win["pid"] and box["shell"] == win["shell"],
          f"the lost box is not the game's own window on its path: {box}")
    check(game.poll() is None, "the game ended before the box was dismissed")
    h.wait_for(lambda: any(v["id"] == box["id"] and v["focused"] for v in s.views()), 5,
               what="the lost box to take the keyboard focus")
    offset, (bx0, bx1) = lost.button_offset(s.shot(box))
    check(abs(offset) <= 2, f"the lost box's button (x {bx0}..{bx1}) is not centred: "
          f"{offset:+.0f} px off")
    print(f"lost box {box['client'][2]}x{box['client'][3]}, focused, button centred")
    s.keep_screen(f"wayland-{s.case}-lost.png")

    # The box keeps the keys from the main window; the timers go on.
    lost.keys_stay_out_under_box(s, scene, left, lambda: len(s.windows("monsterjagd")) == 1)

    s.keys("Return")
    status = h.wait_exit(game, 10, "Return on the lost box")
    check(status == 0, f"the game ended with status {status}: {h.tail(game)}")
    print("Return dismissed the box and the game ended with status 0")


def test(args):
    check(args.case in PATHS, f"no such case {args.case}")
    xwayland, shell, override = PATHS[args.case]
    pics = h.Pictures(args.assets)
    with wl.WaylandSession(xwayland=xwayland, screen=SCREEN, config=PLACE) as s:
        s.case = args.case
        if override is not None:
            env, want = override
            game, win = started(s, args.game, env=env, name="chosen")
            check(win["shell"] == want, f"with {env} the game came up as {win['shell']}, "
                  f"want {want}")
            closes(s, game, win, f"closing the window started with {env}")
            print(f"{env}: the player's choice wins ({want}); closed with status 0")

        game, win = started(s, args.game)
        check(win["shell"] == shell, f"the game came up as {win['shell']}, want {shell}")
        check(win["floating"], "the test's sway did not float Form1")
        check(win["client"][2:] == CLIENT,
              f"client area {win['client'][2:]}, want {CLIENT} (the frame is sway's)")
        print(f"Form1 as {shell}: client {win['client']}, sway's frame {win['frame']}")
        if not xwayland:
            check(win["app_id"] == APP_ID, f"the window's app id is {win['app_id']!r}, "
                  f"want {APP_ID}")
            print(f"app id {win['app_id']}")
        if xwayland:
            hints = s.size_hints("Form1")
            check("user specified location: 185, 113" in hints,
                  f"the X11 window does not ask for 185,113: {hints}")
            print(f"the window asks X11 for 185,113; sway put its frame at {win['frame'][:2]}")

        s.keep_screen(f"wayland-{args.case}-start.png")
        keys.play(s, win, pics, args.replay)
        check(game.poll() is None, f"the game ended by itself: {h.tail(game)}")
        closes(s, game, win, "closing the window by the desktop")
        print("closed by the desktop: status 0")

        # Natively the game's requests to the compositor are logged, to see whose the box is.
        game, win = started(s, args.game, name="lost",
                            env=None if xwayland else {"WAYLAND_DEBUG": "client"})
        lose(s, game, win, pics, args.replay)
        if not xwayland:
            with open(game.log_path, encoding="utf-8", errors="replace") as f:
                box_names_game(f.read())


if __name__ == "__main__":
    h.main(test)
