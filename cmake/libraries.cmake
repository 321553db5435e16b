# The three static libraries, one per folder, with their sources by name. The
# project and the fuzz build both take them from here; KLOVET_ROOT is the
# source tree's top. A new source file is added to its folder's list.
#
# The host layer's calls live in one file per host and concern,
# FOLDER/NAME-posix.cpp beside FOLDER/NAME-win32.cpp; the host chosen
# here takes its own.
if(WIN32)
  set(KLOVET_HOST win32)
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
    dos/dos_time.cpp
    host/failure.cpp
    console/failure_report.cpp
    dos/free_counts.cpp
    names/hash_multiset.cpp
    host/host_error.cpp
    console/palette.cpp
    console/screen.cpp
    console/terminal.cpp
    files/work_file.cpp)
if(WIN32)
  # What the Windows host files share.
  list(APPEND KLOVET_PLATFORM_SOURCES host/host-win32.cpp)
else()
  # What the POSIX host files share.
  list(APPEND KLOVET_PLATFORM_SOURCES files/name_removal-posix.cpp)
endif()
set(KLOVET_PLATFORM_HOST_CONCERNS
    host/break_keys
    files/channels
    names/directory
    names/directory_listing
    dos/dos_drive_services
    dos/dos_file_services
    dos/dos_handle_services
    names/dos_name
    console/failure_report
    host/helper_thread
    host/host_error
    files/io_worker
    host/process
    files/swap
    console/terminal
    console/tone
    files/work_file
    host/write_all)
foreach(concern ${KLOVET_PLATFORM_HOST_CONCERNS})
  list(APPEND KLOVET_PLATFORM_SOURCES ${concern}-${KLOVET_HOST}.cpp)
endforeach()
# The copy of owner, ACL and extended attributes: on POSIX it needs libacl
# and libattr, and only the tool links it, so the procedure library does not
# need them.
set(KLOVET_ATTRIBUTE_SOURCES files/file_attributes-${KLOVET_HOST}.cpp)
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
    strip/line_reader.cpp
    strip/options.cpp
    strip/pictures.cpp
    strip/piece_workers.cpp
    strip/plain_lines.cpp
    strip/read_only_run.cpp
    strip/run.cpp
    strip/saved_format.cpp
    strip/status_display.cpp
    strip/typed_name.cpp)
# The program's entry, outside the libraries.
set(KLOVET_MAIN_SOURCE ${KLOVET_ROOT}/strip/main.cpp)

foreach(list KLOVET_PLATFORM_SOURCES KLOVET_ATTRIBUTE_SOURCES KLOVET_DOSPROC_SOURCES
             KLOVET_STRIP_SOURCES)
  list(TRANSFORM ${list} PREPEND ${KLOVET_ROOT}/)
endforeach()

find_package(Threads REQUIRED)
add_library(platform STATIC ${KLOVET_PLATFORM_SOURCES})
target_include_directories(platform PUBLIC $<BUILD_INTERFACE:${KLOVET_ROOT}>)
target_link_libraries(platform PUBLIC Threads::Threads)
if(WIN32)
  target_link_libraries(platform PUBLIC shell32)
endif()

# libacl and libattr, found through pkg-config on a Linux host; where one is
# missing, the configure step stops and names the Debian packages to install.
if(NOT WIN32)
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
  add_library(file_attributes STATIC ${KLOVET_ATTRIBUTE_SOURCES})
  target_link_libraries(file_attributes PUBLIC platform PRIVATE PkgConfig::KLOVET_ACL
                                                                PkgConfig::KLOVET_ATTR)
else()
  # On Windows the swap's ReplaceFileW carries them over: nothing to link.
  add_library(file_attributes STATIC ${KLOVET_ATTRIBUTE_SOURCES})
  target_link_libraries(file_attributes PUBLIC platform)
endif()

add_library(dosproc STATIC ${KLOVET_DOSPROC_SOURCES})
target_link_libraries(dosproc PUBLIC platform)

add_library(strip STATIC ${KLOVET_STRIP_SOURCES})
target_link_libraries(strip PUBLIC dosproc platform file_attributes)
