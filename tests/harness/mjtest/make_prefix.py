#!/usr/bin/env python3
"""The Windows tests' prefix maker, by the name tests/e2e/wine asks for: the one the tests
and the benchmark share, support/mjsupport/wine_prefix.py."""

from mjsupport.wine_prefix import main

if __name__ == "__main__":
    main()
