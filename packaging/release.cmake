# Included at configure time: the release as the package's changelog states it. The version is the
# project's, written once in the top CMakeLists.txt; the changelog's newest entry must name it (the
# configure stops otherwise), and that entry's date is the release date the metainfo and the manual
# page show. Sets QUILLBOX_RELEASE_DATE (2026-12-17) and QUILLBOX_RELEASE_MONTH (December 2026).

file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog QUILLBOX_CHANGELOG_HEAD LIMIT_COUNT 1)
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/changelog QUILLBOX_CHANGELOG_SIGNED REGEX "^ -- ")
list(GET QUILLBOX_CHANGELOG_SIGNED 0 QUILLBOX_CHANGELOG_SIGNED)
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
if(NOT QUILLBOX_CHANGELOG_HEAD MATCHES "^quillbox \\(${version_pattern}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${PROJECT_VERSION}: "
                      "${QUILLBOX_CHANGELOG_HEAD}")
endif()
if(NOT QUILLBOX_CHANGELOG_SIGNED MATCHES ">  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog: no date in the newest entry's last line: ${QUILLBOX_CHANGELOG_SIGNED}")
endif()
set(day ${CMAKE_MATCH_1})
string(LENGTH ${day} length)
if(length EQUAL 1) # 7 or 07 in the changelog, 07 in the metainfo
  set(day 0${day})
endif()
set(year ${CMAKE_MATCH_3})
set(QUILLBOX_MONTHS Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(QUILLBOX_MONTH_NAMES January February March April May June July August September October
    November December)
list(FIND QUILLBOX_MONTHS ${CMAKE_MATCH_2} month)
if(month LESS 0)
  message(FATAL_ERROR "packaging/changelog: no month called ${CMAKE_MATCH_2}")
endif()
list(GET QUILLBOX_MONTH_NAMES ${month} QUILLBOX_RELEASE_MONTH)
set(QUILLBOX_RELEASE_MONTH "${QUILLBOX_RELEASE_MONTH} ${year}")
math(EXPR month "${month} + 1")
if(month LESS 10)
  set(month 0${month})
endif()
set(QUILLBOX_RELEASE_DATE ${year}-${month}-${day})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/changelog)
