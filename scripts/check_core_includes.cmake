# Refuses a core file that includes what only the GUI library may see.
#
#   cmake -DROOT=<source folder> -DCORE_FILES=<file listing the core files>
#         -DWIDGETS_DIR=<Qt Widgets include folder> [-DSTAMP=<file>]
#         -P check_core_includes.cmake
#
# CORE_FILES lists one path a line, relative to ROOT. A core file may not
# include
#   - a Qt Widgets header, however spelled: <QtWidgets/QMessageBox>,
#     <QtWidgets>, <QMessageBox>, "qmessagebox.h" (every name found in
#     WIDGETS_DIR, in any case);
#   - a file of modules/ui, modules/listing or of a gui/ folder;
#   - any other file of the project that is not itself a core file (a
#     screen's window, a view of ui/, the main window).
# A quoted include is looked up beside the including file first, then from
# ROOT, as the compiler does; an angle include from ROOT. Both places are
# judged, so "../ui/Sorry.h" and <modules/ui/Sorry.h> are caught alike.
# Prints every refused include as file:line and fails; writes STAMP when
# every file passes.
cmake_minimum_required(VERSION 3.25)

foreach(var ROOT CORE_FILES WIDGETS_DIR)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_core_includes: ${var} is not set")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${WIDGETS_DIR}")
  message(FATAL_ERROR "check_core_includes: no Qt Widgets include folder at ${WIDGETS_DIR}")
endif()

file(GLOB widget_headers RELATIVE "${WIDGETS_DIR}" "${WIDGETS_DIR}/*")
list(APPEND widget_headers QtWidgets)
string(TOLOWER "${widget_headers}" widget_headers)

file(STRINGS "${CORE_FILES}" core_files)
# A path of the project as the core rule sees it: relative to ROOT, or
# empty when it lies outside.
function(project_path absolute out)
  cmake_path(NORMAL_PATH absolute OUTPUT_VARIABLE absolute)
  cmake_path(IS_PREFIX ROOT "${absolute}" NORMALIZE inside)
  if(inside)
    cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY "${ROOT}" OUTPUT_VARIABLE relative)
    set(${out} "${relative}" PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# Why `target` (relative to ROOT) may not be included by a core file, or "".
function(refusal target out)
  set(why "")
  if(target MATCHES "^modules/(ui|listing)/")
    set(why "GUI folder")
  elseif(target MATCHES "(^|/)gui/")
    set(why "gui/ folder")
  elseif(EXISTS "${ROOT}/${target}" AND NOT IS_DIRECTORY "${ROOT}/${target}"
         AND NOT target IN_LIST core_files AND target MATCHES "\\.(h|hpp|cpp)$")
    set(why "file of the GUI library")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

set(refused "")
foreach(file IN LISTS core_files)
  if(NOT EXISTS "${ROOT}/${file}")
    continue()
  endif()
  get_filename_component(dir "${ROOT}/${file}" DIRECTORY)
  # One list entry a line: the characters a CMake list would act on are
  # no part of an include worth judging.
  file(READ "${ROOT}/${file}" text)
  string(REGEX REPLACE "[][;\\]" "_" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
      continue()
    endif()
    set(quoted "${CMAKE_MATCH_1}")
    set(name "${CMAKE_MATCH_2}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" lower)
    set(why "")
    if(lower IN_LIST widget_headers OR lower MATCHES "^qtwidgets(/|$)")
      set(why "Qt Widgets header")
    else()
      set(places "${ROOT}/${name}")
      if(quoted STREQUAL "\"")
        list(PREPEND places "${dir}/${name}")
      endif()
      foreach(place IN LISTS places)
        project_path("${place}" target)
        if(NOT target STREQUAL "")
          refusal("${target}" why)
          if(NOT why STREQUAL "")
            break()
          endif()
        endif()
      endforeach()
    endif()
    if(NOT why STREQUAL "")
      list(APPEND refused "  ${file}:${number}: ${name} (${why})")
    endif()
  endforeach()
endforeach()

if(refused)
  list(JOIN refused "\n" text)
  message(FATAL_ERROR "Le cœur (zyvcore) inclut ce que seule la GUI peut voir :\n${text}\n")
endif()
if(DEFINED STAMP)
  file(TOUCH "${STAMP}")
endif()
