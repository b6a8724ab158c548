# The front-end build as one step of the C++ build (cmake -P): runs
# `npm run build` in web/ (unless RUN_NPM is off) and copies web/dist into
# this build folder's own copy, which is what gets embedded. Build folders
# share web/dist, so the build and the copy happen under one lock.
#
#   -DWEB_DIR=<web> -DDIST_COPY=<folder> -DSTAMP=<file> -DNPM=<npm> -DRUN_NPM=ON|OFF
cmake_minimum_required(VERSION 3.25)

set(dist "${WEB_DIR}/dist")
if(RUN_NPM)
  if(NOT EXISTS "${WEB_DIR}/node_modules")
    message(FATAL_ERROR
      "The web front end cannot be built: ${WEB_DIR}/node_modules is missing.\n"
      "Run scripts/setup (it runs `npm ci` in web/), or configure with "
      "-DHUSH_WEB_BUILD=OFF to embed web/dist as it stands.")
  endif()
  if(NOT NPM)
    message(FATAL_ERROR "The web front end cannot be built: npm was not found (run scripts/setup).")
  endif()
  file(LOCK "${WEB_DIR}/node_modules/.hush-web-build.lock" GUARD PROCESS TIMEOUT 900
       RESULT_VARIABLE locked)
  if(NOT locked EQUAL 0)
    message(FATAL_ERROR "The web front end cannot be built: ${locked}")
  endif()
  message(STATUS "Building the web front end (npm run build in ${WEB_DIR})")
  execute_process(COMMAND "${NPM}" run build WORKING_DIRECTORY "${WEB_DIR}" RESULT_VARIABLE built)
  if(NOT built EQUAL 0)
    message(FATAL_ERROR "`npm run build` in ${WEB_DIR} failed (${built}); see its output above.")
  endif()
endif()

if(NOT EXISTS "${dist}/index.html")
  message(FATAL_ERROR "${dist}/index.html is missing: the front end has not been built.")
endif()
file(REMOVE_RECURSE "${DIST_COPY}")
file(COPY "${dist}/" DESTINATION "${DIST_COPY}")
file(TOUCH "${STAMP}")
