# Writes the page's service worker (OUTPUT) from its template (TEMPLATE), naming its cache after
# the contents of the page's files (FILES, comma-separated, in FOLDER): a new build gives a new
# name.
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
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
