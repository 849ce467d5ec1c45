"""Wine as the Windows build's tests and its benchmark run it: a prefix of their own, quiet."""

# The size of the virtual desktop, set when the prefix is made (wine_prefix.py).
DESKTOP = (1280, 1024)


def wine_env(env, prefix):
    env = dict(env)
    env["WINEPREFIX"] = prefix
    env["WINEDEBUG"] = "-all"
    # No installer dialogs for .NET or the HTML engine: the game needs neither.
    env["WINEDLLOVERRIDES"] = "mscoree,mshtml="
    return env
