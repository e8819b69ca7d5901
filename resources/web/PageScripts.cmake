# Writes the page's scripts that depend on the built game, in FOLDER: the start script (from
# START_TEMPLATE, with the page's boxes, BOXES_SCRIPT, at its head), which shows the load's
# progress by the module's size; and the service worker (from WORKER_TEMPLATE), whose cache is
# named after the contents of the page's files (FILES, comma-separated): a new build gives a new
# name. Either, or both, the start script first.
if(START_TEMPLATE)
    file(SIZE ${FOLDER}/Project1.wasm MODULE_SIZE)
    file(READ ${BOXES_SCRIPT} BOXES)
    configure_file(${START_TEMPLATE} ${FOLDER}/Project1.start.js @ONLY)
endif()
if(WORKER_TEMPLATE)
    string(REPLACE "," ";" FILES "${FILES}")
    set(hashes "")
    set(names "")
    foreach(name ${FILES})
        file(SHA256 ${FOLDER}/${name} hash)
        string(APPEND hashes "${hash}\n")
        list(APPEND names "\"${name}\"")
    endforeach()
    string(SHA256 PAGE_HASH "${hashes}")
    string(SUBSTRING ${PAGE_HASH} 0 16 PAGE_HASH)
    list(JOIN names ", " PAGE_FILES)
    configure_file(${WORKER_TEMPLATE} ${FOLDER}/Project1.sw.js @ONLY)
endif()
