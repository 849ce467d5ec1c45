# What every program of the browser's build is compiled and linked with, in one place.
# The rules throw and catch (a refused layout, a replay's bad line). WebAssembly's own
# exceptions, not emscripten's JavaScript ones: those take every call that may throw out to
# a JavaScript trampoline and back, and carry the trampolines in the loader. Every browser
# the game plays in has them (Chromium 95, Firefox 100, Safari 15.2), and so has node.
# The tests and the tools end with a status that CTest reads, which node gives only when
# the runtime exits with main, and what they hold grows past the first memory.
add_compile_options(-fwasm-exceptions)
# emscripten 3.1.6's library has coroutines under their experimental name
# alone, which its compiler warns of in every coroutine (game/handling.h says why the
# rules have them): not a fault of ours.
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)

# The programs that run under node only, never in a page: node's own file system, so that a
# test reads the files it is given (the layout's checks read the stored layout's source) and
# what a program writes reaches its standard output and error byte for byte, as written.
# The game itself reads no file and is not linked so.
function(mj_web_node_program target)
  target_link_options(${target} PRIVATE -sNODERAWFS=1)
endfunction()
