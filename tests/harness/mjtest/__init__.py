"""What the Python tests share: the private X server, Wayland desktop or Wine prefix a test
drives the game in, the game's pictures, the rules driver, the model of the rules and the
steps more than one test takes. CMake puts the folder holding this package on each test's
PYTHONPATH (tests/harness/e2e_tests.cmake); nothing here is a test of its own.
"""
