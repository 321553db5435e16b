# The static libraries with their sources by name: klovet_host (the host
# seam, names, files, console and the DOS machine), klovet_dosproc (the
# procedure library), and the tool's klovet_attributes and klovet_strip. The
# project, a project that takes it in with add_subdirectory() and the fuzz
# build all take them from here; KLOVET_ROOT is the source tree's top. A new
# source file is added to its folder's list.
#
# The host layer's calls live in one file per host and concern,
# FOLDER/NAME-posix.cpp beside FOLDER/NAME-win32.cpp; the host chosen
# here takes its own. The web host (emscripten) takes FOLDER/NAME-web.cpp
# where the concern's folder has one, else the POSIX file, which
# emscripten's POSIX layer serves.
if(WIN32)
  set(KLOVET_HOST win32)
elseif(EMSCRIPTEN)
  set(KLOVET_HOST web)
else()
  set(KLOVET_HOST posix)
endif()
set(KLOVET_PLATFORM_SOURCES
    files/channels.cpp
    console/cp437.cpp
    names/directory.cpp
    dos/dos_core_services.cpp
    dos/dos_drive_services.cpp
    dos/dos_handle_services.cpp
    dos/dos_machine.cpp
    names/dos_name.cpp
    names/directory_entries.cpp
    dos/dos_time.cpp
    host/failure.cpp
    console/failure_report.cpp
    dos/free_counts.cpp
    names/hash_multiset.cpp
    host/host_error.cpp
    console/palette.cpp
    console/screen.cpp
    console/terminal.cpp
    files/text_channels.cpp
    files/work_file.cpp)
if(WIN32)
  # What the Windows host files share.
  list(APPEND KLOVET_PLATFORM_SOURCES host/host-win32.cpp)
else()
  # What the POSIX host files share (the web host's too): the removal of a
  # name and the terminal's ANSI renderer.
  list(APPEND KLOVET_PLATFORM_SOURCES files/name_removal-posix.cpp console/terminal_ansi.cpp)
endif()
set(KLOVET_PLATFORM_HOST_CONCERNS
    files/binary_file
    host/break_keys
    files/channels
    names/directory
    names/directory_entries
    names/directory_listing
    dos/dos_drive_services
    dos/dos_file_services
    dos/dos_handle_services
    names/dos_name
    console/failure_report
    console/message_output
    host/helper_thread
    host/host_error
    files/io_worker
    host/process
    files/swap
    console/terminal
    console/tone
    files/work_file
    host/write_all)
if(NOT WIN32)
  list(APPEND KLOVET_PLATFORM_HOST_CONCERNS files/rename)
endif()
# Returns in out the file of concern (FOLDER/NAME) for the host chosen.
function(klovet_host_file concern out)
  set(file ${concern}-${KLOVET_HOST}.cpp)
  if(KLOVET_HOST STREQUAL "web" AND NOT EXISTS ${KLOVET_ROOT}/${file})
    set(file ${concern}-posix.cpp)
  endif()
  set(${out} ${file} PARENT_SCOPE)
endfunction()
foreach(concern ${KLOVET_PLATFORM_HOST_CONCERNS})
  klovet_host_file(${concern} file)
  list(APPEND KLOVET_PLATFORM_SOURCES ${file})
endforeach()
# The copy of owner, ACL and extended attributes: on POSIX it needs libacl
# and libattr, and only the tool links it, so the procedure library does not
# need them.
klovet_host_file(files/file_attributes KLOVET_ATTRIBUTE_SOURCES)
set(KLOVET_DOSPROC_SOURCES
    dosproc/copy_file.cpp
    dosproc/drives.cpp
    dosproc/registers.cpp
    dosproc/request.cpp
    dosproc/segment_bytes.cpp)
set(KLOVET_STRIP_SOURCES
    strip/backup_name.cpp
    strip/batch_report.cpp
    strip/byte_classes.cpp
    strip/comment_filter.cpp
    strip/file_argument.cpp
    strip/file_list.cpp
    strip/line_reader.cpp
    strip/number_forms.cpp
    strip/options.cpp
    strip/plain_lines.cpp
    strip/read_only_run.cpp
    strip/run.cpp
    strip/saved_format.cpp
    strip/unified_diff.cpp
    strip/status_display.cpp)
klovet_host_file(strip/host_command_line KLOVET_STRIP_HOST_SOURCE)
list(APPEND KLOVET_STRIP_SOURCES ${KLOVET_STRIP_HOST_SOURCE})
# The program's entry, outside the libraries.
set(KLOVET_MAIN_SOURCE ${KLOVET_ROOT}/strip/main.cpp)

foreach(list KLOVET_PLATFORM_SOURCES KLOVET_ATTRIBUTE_SOURCES KLOVET_DOSPROC_SOURCES
             KLOVET_STRIP_SOURCES)
  list(TRANSFORM ${list} PREPEND ${KLOVET_ROOT}/)
endforeach()

if(NOT EMSCRIPTEN)
  find_package(Threads REQUIRED)
endif()

# The headers another project uses, relative to the source tree; installed
# under include/klovet/, each in its folder, so that it writes
# #include "dosproc/drives.h" or #include <klovet/dosproc/drives.h>.
set(KLOVET_PUBLIC_HEADERS
    dosproc/copy_file.h
    dosproc/drives.h
    dosproc/registers.h
    dosproc/segment_bytes.h
    dos/register_record.h
    host/failure.h
    host/failure_number.h)

# The project's own targets, and only they, get its warnings and see every
# header of the source tree.
function(klovet_own_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow)
  target_include_directories(${target} PRIVATE ${KLOVET_ROOT})
endfunction()

# What a target that links klovet::dosproc or klovet::host sees in the build
# tree (after add_subdirectory()) is what it sees of an installed copy: the
# public headers only, by both names. Each is a one-line header here that
# includes the source tree's own, so either name reaches the one file.
set(KLOVET_BUILD_INCLUDE ${CMAKE_CURRENT_BINARY_DIR}/include)
foreach(header ${KLOVET_PUBLIC_HEADERS})
  string(CONCAT forward "// klovet's ${header}, from its source tree.\n"
                        "#include \"${KLOVET_ROOT}/${header}\"\n")
  file(CONFIGURE OUTPUT ${KLOVET_BUILD_INCLUDE}/klovet/${header} CONTENT "${forward}" @ONLY)
endforeach()

add_library(klovet_host STATIC ${KLOVET_PLATFORM_SOURCES})
klovet_own_target(klovet_host)
target_include_directories(klovet_host PUBLIC $<BUILD_INTERFACE:${KLOVET_BUILD_INCLUDE}>
                                              $<BUILD_INTERFACE:${KLOVET_BUILD_INCLUDE}/klovet>)
if(EMSCRIPTEN)
  # The web host's IoWorker does each job in its caller and leaves the
  # helper thread's fields of the shared header unused.
  set_source_files_properties(${KLOVET_ROOT}/files/io_worker-web.cpp PROPERTIES COMPILE_OPTIONS
                              -Wno-unused-private-field)
  # Fail() throws: the web host's code is built with exceptions.
  target_compile_options(klovet_host PUBLIC -fexceptions)
  target_link_options(klovet_host PUBLIC -fexceptions)
else()
  target_link_libraries(klovet_host PUBLIC Threads::Threads)
endif()
if(WIN32)
  target_link_libraries(klovet_host PUBLIC shell32)
endif()
if(MINGW)
  # A program linked with the libraries takes MinGW's runtime in statically,
  # as klovet.exe does, so that it starts with no DLL of MinGW beside it.
  target_link_options(klovet_host INTERFACE -static -static-libgcc -static-libstdc++)
endif()

add_library(klovet_dosproc STATIC ${KLOVET_DOSPROC_SOURCES})
klovet_own_target(klovet_dosproc)
target_link_libraries(klovet_dosproc PUBLIC klovet_host)

# Installed as libklovet-host.a and libklovet-dosproc.a; klovet::host and
# klovet::dosproc after find_package(klovet) and after add_subdirectory().
foreach(library host dosproc)
  set_target_properties(klovet_${library} PROPERTIES OUTPUT_NAME klovet-${library}
                                                     EXPORT_NAME ${library})
  add_library(klovet::${library} ALIAS klovet_${library})
endforeach()

# The tool's own libraries, left out where only the procedure library is
# built (KLOVET_TOOL off), which then needs neither libacl nor libattr.
if(NOT KLOVET_TOOL)
  return()
endif()

# libacl and libattr, found through pkg-config on a Linux host; where one is
# missing, the configure step stops and names the Debian packages to install.
if(EMSCRIPTEN)
  # The web host copies the permission bits alone: no libacl or libattr.
  add_library(klovet_attributes STATIC ${KLOVET_ATTRIBUTE_SOURCES})
  target_link_libraries(klovet_attributes PUBLIC klovet_host)
elseif(NOT WIN32)
  find_package(PkgConfig QUIET)
  set(KLOVET_MISSING_PACKAGES "")
  if(PkgConfig_FOUND)
    pkg_check_modules(KLOVET_ACL QUIET IMPORTED_TARGET libacl)
    pkg_check_modules(KLOVET_ATTR QUIET IMPORTED_TARGET libattr)
    if(NOT KLOVET_ACL_FOUND)
      list(APPEND KLOVET_MISSING_PACKAGES libacl1-dev)
    endif()
    if(NOT KLOVET_ATTR_FOUND)
      list(APPEND KLOVET_MISSING_PACKAGES libattr1-dev)
    endif()
  else()
    # Without pkg-config neither library can be looked for.
    list(APPEND KLOVET_MISSING_PACKAGES pkg-config libacl1-dev libattr1-dev)
  endif()
  if(KLOVET_MISSING_PACKAGES)
    list(JOIN KLOVET_MISSING_PACKAGES " " KLOVET_MISSING_TEXT)
    message(FATAL_ERROR
      "klovet needs libacl and libattr, found through pkg-config, to copy a file's "
      "owner, ACL and extended attributes. Install these Debian packages (as root) "
      "and configure again:\n  apt-get install ${KLOVET_MISSING_TEXT}")
  endif()
  add_library(klovet_attributes STATIC ${KLOVET_ATTRIBUTE_SOURCES})
  target_link_libraries(klovet_attributes PUBLIC klovet_host PRIVATE PkgConfig::KLOVET_ACL
                                                                    PkgConfig::KLOVET_ATTR)
else()
  # On Windows the swap's ReplaceFileW carries them over: nothing to link.
  add_library(klovet_attributes STATIC ${KLOVET_ATTRIBUTE_SOURCES})
  target_link_libraries(klovet_attributes PUBLIC klovet_host)
endif()
klovet_own_target(klovet_attributes)

add_library(klovet_strip STATIC ${KLOVET_STRIP_SOURCES})
klovet_own_target(klovet_strip)
# --version and the screen's credits row say the project's version.
if(NOT KLOVET_VERSION)
  message(FATAL_ERROR "KLOVET_VERSION is not set (the version of project(klovet))")
endif()
target_compile_definitions(klovet_strip PRIVATE KLOVET_VERSION="${KLOVET_VERSION}")
target_link_libraries(klovet_strip PUBLIC klovet_dosproc klovet_host klovet_attributes)
set_target_properties(klovet_attributes PROPERTIES OUTPUT_NAME klovet-attributes)
set_target_properties(klovet_strip PROPERTIES OUTPUT_NAME klovet-strip)
