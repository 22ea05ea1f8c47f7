# Writes the service worker with the name of its cache taken from the content of the site's
# files, and the list of the files it keeps.
string(REPLACE ";" "', '" FILE_LIST "${FILES}")
set(content "")
foreach(name IN LISTS FILES)
  file(SHA256 ${SITE}/${name} hash)
  string(APPEND content "${name} ${hash}\n")
endforeach()
string(SHA256 version "${content}")
string(SUBSTRING ${version} 0 16 VERSION)
set(FILE_LIST "'${FILE_LIST}'")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
