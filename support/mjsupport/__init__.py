"""What the tests and the benchmark both use, so that neither imports the other: the Wine
prefix they run the Windows build in, and the private X server and CPU clocks a
measurement reads. The tests find it on the PYTHONPATH CMake gives them
(tests/harness/e2e_tests.cmake), the benchmark beside itself (bench/run.py).
"""
