# The web build (emscripten): klovet.js with klovet.wasm, the command line
# under node on the real file system, and klovet-web.js with klovet-web.wasm,
# the module the page's worker runs on an in-memory file system. Both are
# linked from the same libraries and host files.
# cmake/web-fixes.js: fstat of the open file itself (see there).
set(KLOVET_WEB_FIXES ${KLOVET_ROOT}/cmake/web-fixes.js)
target_link_options(klovet PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1
                    -sWASM_ASYNC_COMPILATION=0 --js-library ${KLOVET_WEB_FIXES})
set_target_properties(klovet PROPERTIES LINK_DEPENDS ${KLOVET_WEB_FIXES})

add_executable(klovet-web ${KLOVET_MAIN_SOURCE})
klovet_own_target(klovet-web)
target_link_libraries(klovet-web PRIVATE klovet_strip)
target_link_options(klovet-web PRIVATE -sMODULARIZE=1 -sEXPORT_NAME=createKlovet
                    -sENVIRONMENT=web,worker -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
                    -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=4GB
                    -sEXPORTED_RUNTIME_METHODS=callMain,FS)
