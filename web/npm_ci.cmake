# Installs the page's packages exactly as web/package-lock.json pins them, into the build
# folder. From the npm cache when it holds them (an offline build works once the cache is
# filled); no package's install script runs.
# Usage: cmake -DNPM=npm -DSRC=web -DDIR=build/web/npm -DSTAMP=file -P npm_ci.cmake
file(MAKE_DIRECTORY ${DIR})
file(COPY ${SRC}/package.json ${SRC}/package-lock.json DESTINATION ${DIR})
execute_process(COMMAND ${NPM} ci --ignore-scripts --prefer-offline --no-audit --no-fund --loglevel=error
                WORKING_DIRECTORY ${DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "npm ci failed for the page's packages (web/package-lock.json). They come from the npm "
                      "registry, or from the npm cache: on a machine without the registry, run 'npm ci' in web/ "
                      "once where it is reachable, or copy ~/.npm/_cacache over.")
endif()
file(TOUCH ${STAMP})
