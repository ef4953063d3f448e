# Installs the build into a fresh prefix and checks that the program, its
# desktop entry and its icons land where a desktop looks for them.
# cmake -DBUILD_DIR=<build> -DPREFIX=<empty folder> -P CheckInstall.cmake
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${rc}):\n${out}${err}")
endif()
foreach(f bin/korvel
          share/applications/korvel.desktop
          share/icons/hicolor/scalable/apps/korvel.svg
          share/icons/hicolor/48x48/apps/korvel.png
          share/icons/hicolor/256x256/apps/korvel.png)
  if(NOT EXISTS "${PREFIX}/${f}")
    message(FATAL_ERROR "not installed: ${f}\n${out}")
  endif()
endforeach()
execute_process(COMMAND test -x "${PREFIX}/bin/korvel" RESULT_VARIABLE notExecutable)
if(notExecutable)
  message(FATAL_ERROR "bin/korvel is not executable")
endif()
file(STRINGS "${PREFIX}/share/applications/korvel.desktop" entry)
foreach(line "Exec=korvel" "Icon=korvel")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "the installed desktop entry lacks ${line}")
  endif()
endforeach()
message(STATUS "installed under ${PREFIX}")
