# web/stamp_worker.cmake: writes the site's service worker for the files of one build.
#   cmake -DSITE=DIR -DTEMPLATE=web/sw.js -P web/stamp_worker.cmake
# Lists every file of the site (but the worker itself) and names the build by a hash of their
# names and contents, so that any change of any file gives a new worker, which the browser then
# installs in place of the old one. The types the page holds the game's files to
# (DIR/file_types.js) go in whole, so that the worker holds them to the same. Writes DIR/sw.js.
file(GLOB_RECURSE files RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(summary "")
set(names "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND summary "${name} ${hash}\n")
  list(APPEND names "'${name}'")
endforeach()
string(SHA256 version "${summary}")
string(SUBSTRING ${version} 0 16 VERSION)
list(JOIN names ", " joined)
set(FILES "[${joined}]")
file(READ ${SITE}/file_types.js FILE_TYPES)
string(STRIP "${FILE_TYPES}" FILE_TYPES)
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
